// Contact bookkeeping: which pairs touch after each sub-step, and the trigger and collision
// reports that follow from pairs that start touching.
#include <engine/physics/internal/World.h>

#include <algorithm>

#include <BulletCollision/CollisionDispatch/btManifoldResult.h>

#include <engine/core/Object.h>

namespace sl::physics_detail {

namespace {

BodyEntry* OwnerBody(const btCollisionObject* o) {
    if (o->getUserIndex() == kKindBody)
        return static_cast<BodyEntry*>(o->getUserPointer());
    if (o->getUserIndex() == kKindCollider)
        return static_cast<ColliderEntry*>(o->getUserPointer())->body;
    return nullptr;
}

// A body's riding triggers never meet the body itself.
class Dispatcher final : public btCollisionDispatcher {
  public:
    using btCollisionDispatcher::btCollisionDispatcher;
    bool needsCollision(const btCollisionObject* a, const btCollisionObject* b) override {
        BodyEntry* ba = OwnerBody(a);
        if (ba && ba == OwnerBody(b))
            return false;
        return btCollisionDispatcher::needsCollision(a, b);
    }
};

// Friction is the mean of the two surfaces' values and bounciness the larger one, so that a
// bouncy ball bounces on a dead floor and an icy patch is slippery under any tyre.
btScalar CombinedFriction(const btCollisionObject* a, const btCollisionObject* b) {
    return (a->getFriction() + b->getFriction()) * btScalar(0.5);
}
btScalar CombinedRestitution(const btCollisionObject* a, const btCollisionObject* b) {
    return std::max(a->getRestitution(), b->getRestitution());
}

uint64_t SerialOf(const btCollisionObject* o) {
    if (o->getUserIndex() == kKindBody)
        return static_cast<BodyEntry*>(o->getUserPointer())->serial;
    if (o->getUserIndex() == kKindCollider)
        return static_cast<ColliderEntry*>(o->getUserPointer())->serial;
    return 0;
}

// The scene object that stands for a collision object in collision reports: the body's object,
// or a static collider's own object.
HandleId ObjectHandleOf(const btCollisionObject* o) {
    if (o->getUserIndex() == kKindBody) {
        return static_cast<BodyEntry*>(o->getUserPointer())->rigidbody->object().handleId();
    }
    auto* e = static_cast<ColliderEntry*>(o->getUserPointer());
    if (e->body)
        return e->body->rigidbody->object().handleId();
    return e->collider->object().handleId();
}

struct Touch {
    PairKey key;
    bool trigger = false;
    const btCollisionObject* first = nullptr;   // trigger: the trigger
    const btCollisionObject* second = nullptr;  // trigger: the one entering
    int secondIndex = -1;                       // compound child of `second`
};

}  // namespace

std::unique_ptr<btCollisionDispatcher> MakeDispatcher(btCollisionConfiguration* config) {
    return std::make_unique<Dispatcher>(config);
}

void InstallMaterialCombiners() {
    gCalculateCombinedFrictionCallback = &CombinedFriction;
    gCalculateCombinedRestitutionCallback = &CombinedRestitution;
}

void World::CollectContacts() {
    // Kept from step to step (the physics runs on the main thread): no allocation once it has
    // held the most contacts of the course.
    static thread_local std::vector<Touch> found;
    found.clear();
    if (found.capacity() < kContactRoom)
        found.reserve(kContactRoom);
    int count = dispatcher_->getNumManifolds();
    for (int i = 0; i < count; ++i) {
        const btPersistentManifold* m = dispatcher_->getManifoldByIndexInternal(i);
        int points = m->getNumContacts();
        if (points == 0)
            continue;
        const btCollisionObject* o0 = m->getBody0();
        const btCollisionObject* o1 = m->getBody1();
        if (o0->getUserIndex() == 0 || o1->getUserIndex() == 0)
            continue;
        auto triggerOf = [](const btCollisionObject* o) {
            return o->getUserIndex() == kKindCollider &&
                   static_cast<ColliderEntry*>(o->getUserPointer())->isTrigger;
        };
        bool t0 = triggerOf(o0), t1 = triggerOf(o1);
        if (t0 && t1)
            continue;

        int deepest = 0;
        for (int p = 1; p < points; ++p) {
            if (m->getContactPoint(p).getDistance() < m->getContactPoint(deepest).getDistance())
                deepest = p;
        }
        const btManifoldPoint& pt = m->getContactPoint(deepest);

        Touch t;
        if (t0 || t1) {
            t.trigger = true;
            t.first = t0 ? o0 : o1;
            t.second = t0 ? o1 : o0;
            t.secondIndex = t0 ? pt.m_index1 : pt.m_index0;
            t.key = {SerialOf(t.first), SerialOf(t.second)};
        } else {
            uint64_t s0 = SerialOf(o0), s1 = SerialOf(o1);
            t.first = s0 < s1 ? o0 : o1;
            t.second = s0 < s1 ? o1 : o0;
            t.key = {std::min(s0, s1), std::max(s0, s1)};
        }
        // A pair starts touching at penetration and keeps touching while Bullet keeps its
        // manifold points, so resting contacts that hover around zero report once.
        bool was = std::binary_search(touching_.begin(), touching_.end(), t.key);
        if (pt.getDistance() <= 0 || was)
            found.push_back(t);
    }
    std::sort(found.begin(), found.end(),
              [](const Touch& a, const Touch& b) { return a.key < b.key; });
    found.erase(std::unique(found.begin(), found.end(),
                            [](const Touch& a, const Touch& b) { return a.key == b.key; }),
                found.end());

    scratch_.clear();
    for (const Touch& t : found) {
        scratch_.push_back(t.key);
        if (std::binary_search(touching_.begin(), touching_.end(), t.key))
            continue;
        if (t.trigger) {
            auto* trigger = static_cast<ColliderEntry*>(t.first->getUserPointer());
            ColliderEntry* entering = ColliderOf(t.second, t.secondIndex);
            if (!entering)
                continue;
            pending_.push_back(
                {true, trigger->collider->object().handleId(), entering->collider->handleId()});
        } else {
            HandleId a = ObjectHandleOf(t.first), b = ObjectHandleOf(t.second);
            pending_.push_back({false, a, b});
            pending_.push_back({false, b, a});
        }
    }
    touching_.swap(scratch_);
}

void World::DeliverEvents() {
    // Handlers may make new events (they wait for the next step); both lists keep their storage.
    std::vector<PendingEvent> events;
    events.swap(delivering_);
    events.clear();
    events.swap(pending_);
    stats_.triggerEvents = 0;
    stats_.collisionEvents = 0;
    static thread_local std::vector<HandleId> receivers;
    if (receivers.capacity() < 64)
        receivers.reserve(64);  // an object's components
    for (const PendingEvent& ev : events) {
        auto* receiver = static_cast<Object*>(engine_.handles().Resolve(ev.receiver));
        if (!receiver || receiver->destroyPending() || !receiver->activeInHierarchy())
            continue;
        receivers.clear();
        for (auto& c : receiver->components()) receivers.push_back(c->handleId());
        if (ev.trigger)
            ++stats_.triggerEvents;
        else
            ++stats_.collisionEvents;
        for (HandleId id : receivers) {
            auto* c = static_cast<Component*>(engine_.handles().Resolve(id));
            if (!c || c->destroyPending() || !c->isActiveAndEnabled())
                continue;
            if (ev.trigger) {
                auto* other = static_cast<Component*>(engine_.handles().Resolve(ev.other));
                if (!other || other->destroyPending())
                    break;
                c->OnTriggerEntered(*other);
            } else {
                auto* other = static_cast<Object*>(engine_.handles().Resolve(ev.other));
                if (!other || other->destroyPending())
                    break;
                c->OnCollisionEntered(*other);
            }
        }
    }
    events.clear();
    if (events.capacity() > delivering_.capacity())
        delivering_.swap(events);
}

}  // namespace sl::physics_detail
