/*
 * Keeps a Bullet world in step with the scene's colliders, rigidbodies and vehicles. Registering a
 * collider or rigidbody only records it and marks the structure dirty; SyncIn then makes entries,
 * rebuilds what changed and carries moved transforms to Bullet. Step runs SyncIn, then sub-steps
 * of forces, vehicle controls, Bullet itself, the fast-body sweep, triggers and contacts, and ends
 * by writing poses back in SyncOut. Entries are owned by bodies_ and statics_, while components
 * and Bullet objects hold raw pointers to them, so those links are cut before an entry goes.
 * Transform versions tell scene moves from the world's own writes.
 */
#include <engine/physics/internal/World.h>

#include <engine/physics/internal/BulletMemory.h>

#include <algorithm>
#include <cassert>
#include <cmath>

#include <engine/core/Engine.h>
#include <engine/core/Log.h>
#include <engine/core/Object.h>
#include <engine/physics/BoxCollider.h>
#include <engine/physics/CapsuleCollider.h>
#include <engine/physics/SphereCollider.h>

namespace sl::physics_detail {

std::unique_ptr<btCollisionDispatcher> MakeDispatcher(btCollisionConfiguration* config);
void InstallMaterialCombiners();

// The masks are symmetric, since Bullet by default pairs two objects only when each one's mask
// holds the other's group. A static solid gets 1 | 16 = 17, so it meets dynamic bodies and moving
// triggers, and both of those list kGroupStatic in turn. An unknown group gets 0 and meets
// nothing.
int MaskOf(int group) {
    switch (group) {
        case kGroupDynamic:
            return kGroupDynamic | kGroupStatic | kGroupKinematic | kGroupStaticTrigger |
                   kGroupMovingTrigger;
        case kGroupStatic:
            return kGroupDynamic | kGroupMovingTrigger;
        case kGroupKinematic:
            return kGroupDynamic | kGroupStaticTrigger | kGroupMovingTrigger;
        case kGroupStaticTrigger:
            return kGroupDynamic | kGroupKinematic;
        case kGroupMovingTrigger:
            return kGroupDynamic | kGroupKinematic | kGroupStatic;
        default:
            return 0;
    }
}

World::World(Engine& engine, const PhysicsSettings& settings)
    : engine_(engine), maxSubStep_(settings.maxSubStep) {
    InstallMaterialCombiners();
    bullet_memory::Install();
    bullet_memory::Reserve();
    config_ = std::make_unique<btDefaultCollisionConfiguration>();
    dispatcher_ = MakeDispatcher(config_.get());
    broadphase_ = std::make_unique<btDbvtBroadphase>();
    solver_ = std::make_unique<btSequentialImpulseConstraintSolver>();
    dynamics_ = std::make_unique<btDiscreteDynamicsWorld>(dispatcher_.get(), broadphase_.get(),
                                                          solver_.get(), config_.get());
    dynamics_->setGravity(ToBt(settings.gravity));
    dynamics_->getSolverInfo().m_numIterations = std::max(1, settings.solverIterations);
    // Static colliders do not move unless the scene moves them, and then SyncStatic updates
    // their bounds; refreshing all 500 of a course every sub-step would be wasted work.
    dynamics_->setForceUpdateAllAabbs(false);
    // Room for the pairs in touch and their reports on any course, made at load so that a new
    // contact in play takes no allocation.
    touching_.reserve(kContactRoom);
    scratch_.reserve(kContactRoom);
    pending_.reserve(2 * kContactRoom);
    delivering_.reserve(2 * kContactRoom);
}

// Takes everything apart while dynamics_ still exists: vehicles first, as they point at body
// entries, then the back pointers in components that may outlive this world, then Bullet's
// objects, which must be out of the dynamics world before bodies_ and statics_ free them.
World::~World() {
    for (VehicleEntry* v : vehicles_) {
        DetachVehicle(*v);
        v->world = nullptr;
    }
    vehicles_.clear();
    for (Collider* c : colliders_) {
        if (!c)
            continue;
        c->entry_ = nullptr;
        c->registered_ = false;
    }
    for (Rigidbody* r : rigidbodies_) {
        r->entry_ = nullptr;
        r->registered_ = false;
    }
    for (auto& b : bodies_) {
        RemoveBodyFromWorld(*b);
        for (auto& m : b->members) {
            if (m->object && m->inWorld)
                dynamics_->removeCollisionObject(m->object.get());
        }
    }
    for (auto& s : statics_) {
        if (s)
            RemoveStaticObject(*s);
    }
    bodies_.clear();
    statics_.clear();
}

// ---------------------------------------------------------------------------------------------
// Registration: components join and leave at once; the Bullet side follows at the next SyncIn.

void World::Register(Collider& c) {
    if (c.registered_)
        return;
    c.registered_ = true;
    c.worldSlot_ = colliders_.size();
    colliders_.push_back(&c);
    structureDirty_ = true;
}

void World::Unregister(Collider& c) {
    if (!c.registered_)
        return;
    DetachCollider(c);
    c.registered_ = false;
    colliders_[c.worldSlot_] = nullptr;
    ++colliderHoles_;
    structureDirty_ = true;
}

void World::Refresh(Collider& c) {
    if (!c.entry_)
        return;  // not built yet: it reads its fields when it is
    c.entry_->refresh = true;
    refreshPending_ = true;
}

void World::Register(Rigidbody& r) {
    if (r.registered_)
        return;
    r.registered_ = true;
    rigidbodies_.push_back(&r);
    structureDirty_ = true;
}

// Its colliders stay registered: with entry_ cleared, the next ResolveStructure gives them a body
// further up or makes them static. Vehicles let go and trigger objects leave the Bullet world
// before the entry is erased, because erasing frees the body, its shapes and those objects.
void World::Unregister(Rigidbody& r) {
    if (!r.registered_)
        return;
    r.registered_ = false;
    rigidbodies_.erase(std::remove(rigidbodies_.begin(), rigidbodies_.end(), &r),
                       rigidbodies_.end());
    BodyEntry* b = r.entry_;
    r.entry_ = nullptr;
    if (b) {
        // A body leaving the world forgets its motion; what it kept pending stays with it.
        for (VehicleEntry* v : vehicles_) {
            if (v->attachedTo == b)
                DetachVehicle(*v);
        }
        for (auto& m : b->members) {
            if (m->object && m->inWorld)
                dynamics_->removeCollisionObject(m->object.get());
            m->collider->entry_ = nullptr;
        }
        RemoveBodyFromWorld(*b);
        auto it =
            std::find_if(bodies_.begin(), bodies_.end(), [&](auto& p) { return p.get() == b; });
        if (it != bodies_.end())
            bodies_.erase(it);
    }
    r.pendingVelocity_ = glm::vec3(0.0f);
    r.pendingAngularVelocity_ = glm::vec3(0.0f);
    structureDirty_ = true;
}

void World::Register(VehicleEntry& v) {
    if (v.world == this)
        return;
    v.world = this;
    vehicles_.push_back(&v);
    // Room for the solids under a car on any course (a few slabs and walls, a bend): the list
    // is refilled every sub-step and should not grow in play.
    v.ground.reserve(64);
}

void World::Unregister(VehicleEntry& v) {
    if (v.world != this)
        return;
    DetachVehicle(v);
    vehicles_.erase(std::remove(vehicles_.begin(), vehicles_.end(), &v), vehicles_.end());
    v.world = nullptr;
}

// Cuts a collider from its entry without unregistering it, so ResolveStructure can also use it
// when a collider changes owner. A static's entry is cleared and perhaps kept as a spare; a body
// member's is destroyed and the body marked for a rebuild.
void World::DetachCollider(Collider& c) {
    ColliderEntry* e = c.entry_;
    if (!e)
        return;
    c.entry_ = nullptr;
    if (!e->body) {
        RemoveStaticObject(*e);
        // Still waiting for the broadphase (it left in the pass that built it)?
        joining_.erase(std::remove(joining_.begin(), joining_.end(), e), joining_.end());
        // Kept for the next collider to join while there is room (a scene's reserve), else freed.
        std::unique_ptr<ColliderEntry> parted = std::move(statics_[e->staticSlot]);
        *parted = ColliderEntry{};
        // The capacity set by ReserveColliderEntries is the limit, so this push does not
        // reallocate; without a reserve it is 0 and the entry is freed.
        if (spareEntries_.size() < spareEntries_.capacity())
            spareEntries_.push_back(std::move(parted));
        ++staticHoles_;
        probesDirty_ = true;
        return;
    }
    BodyEntry& b = *e->body;
    if (e->object && e->inWorld)
        dynamics_->removeCollisionObject(e->object.get());
    // The compound may still point at this shape until the body is rebuilt.
    b.retired.push_back(std::move(e->built));
    // The slot becomes null rather than closing up, because solids is indexed by compound child
    // number and the old compound stays in use until the rebuild.
    std::replace(b.solids.begin(), b.solids.end(), e, static_cast<ColliderEntry*>(nullptr));
    auto it =
        std::find_if(b.members.begin(), b.members.end(), [&](auto& p) { return p.get() == e; });
    if (it != b.members.end())
        b.members.erase(it);
    b.dirty = true;
}

// Starts at the collider's own object and climbs, so the nearest rigidbody wins. One that is being
// destroyed or has no entry is passed over in favour of one higher up; null makes the collider
// static.
BodyEntry* World::FindOwner(Collider& c) const {
    for (Object* o = &c.object(); o; o = o->parent()) {
        for (const auto& component : o->components()) {
            auto* r = dynamic_cast<Rigidbody*>(component.get());
            if (r && !r->destroyPending() && r->registered_ && r->entry_)
                return r->entry_;
        }
    }
    return nullptr;
}

std::unique_ptr<ColliderEntry> World::NewColliderEntry() {
    if (spareEntries_.empty())
        return std::make_unique<ColliderEntry>();
    std::unique_ptr<ColliderEntry> e = std::move(spareEntries_.back());
    spareEntries_.pop_back();
    return e;
}

void World::ReserveColliderEntries(size_t colliders) {
    statics_.reserve(statics_.size() + colliders);
    spareEntries_.reserve(colliders);
    while (spareEntries_.size() < colliders)
        spareEntries_.push_back(std::make_unique<ColliderEntry>());
}

// Packs in place, keeping order: kept does not pass the read position, so nothing unread is
// overwritten. [A, null, B] becomes [A, B], with B's worldSlot_ going from 2 to 1.
void World::CompactColliders() {
    if (colliderHoles_ == 0)
        return;
    size_t kept = 0;
    for (Collider* c : colliders_) {
        if (!c)
            continue;
        c->worldSlot_ = kept;
        colliders_[kept++] = c;
    }
    colliders_.resize(kept);
    colliderHoles_ = 0;
}

void World::CompactStatics() {
    if (staticHoles_ == 0)
        return;
    size_t kept = 0;
    // Only the owning pointers move; the entries keep their addresses, so raw pointers to them in
    // colliders and in Bullet's objects stay valid.
    for (auto& e : statics_) {
        if (!e)
            continue;
        e->staticSlot = kept;
        statics_[kept++] = std::move(e);
    }
    statics_.resize(kept);
    staticHoles_ = 0;
}

// Entries for rigidbodies are made first, because FindOwner accepts only a rigidbody that has one.
// Then each collider is matched to its owner, and dirty bodies are rebuilt last, once each, after
// their members have come or gone.
void World::ResolveStructure() {
    if (!structureDirty_)
        return;
    structureDirty_ = false;
    CompactColliders();
    for (Rigidbody* r : rigidbodies_) {
        if (r->entry_)
            continue;
        auto b = std::make_unique<BodyEntry>();
        b->rigidbody = r;
        b->handle = r->handleId();
        b->serial = nextSerial_++;
        r->entry_ = b.get();
        bodies_.push_back(std::move(b));
    }
    for (Collider* c : colliders_) {
        BodyEntry* owner = FindOwner(*c);
        // A null body equal to a null owner counts as a match too, so a collider that stays static
        // keeps its entry.
        if (c->entry_ && c->entry_->body == owner)
            continue;
        if (c->entry_)
            DetachCollider(*c);
        if (owner) {
            std::unique_ptr<ColliderEntry> e = NewColliderEntry();
            e->collider = c;
            e->handle = c->handleId();
            e->serial = nextSerial_++;
            e->body = owner;
            c->entry_ = e.get();
            owner->members.push_back(std::move(e));
            owner->dirty = true;
        } else {
            AddStatic(*c);
        }
    }
    InsertJoiningStatics();
    CompactStatics();
    for (auto& b : bodies_) {
        if (b->dirty)
            RebuildBody(*b);
    }
}

// ---------------------------------------------------------------------------------------------
// Scene -> world

// Polled for every collider every step, so it compares the fields in place (a course has
// hundreds of static colliders and this runs more often than anything else here).
bool World::ColliderChanged(ColliderEntry& e, bool checkScale) {
    const Collider& c = *e.collider;
    if (c.center != e.center || c.isTrigger != e.isTrigger || c.friction != e.friction ||
        c.bounciness != e.bounciness) {
        return true;
    }
    // desc is what the shape was built from, and its kind stands for the collider's class here:
    // the static_casts hold only while each class's Describe gives its own kind.
    const ShapeDesc& d = e.built.desc;
    bool same = true;
    switch (d.kind) {
        case ShapeKind::Box:
            same = static_cast<const BoxCollider&>(c).size == d.size;
            break;
        case ShapeKind::Sphere:
            same = static_cast<const SphereCollider&>(c).radius == d.radius;
            break;
        case ShapeKind::Capsule: {
            const auto& k = static_cast<const CapsuleCollider&>(c);
            same = k.radius == d.radius && k.height == d.height && k.direction == d.axis;
            break;
        }
        case ShapeKind::Mesh:
            same = c.Describe().SameAs(d);
            break;
    }
    if (!same)
        return true;
    return checkScale && c.object().transform().lossyScale() != e.built.scale;
}

// Changed fields or scale need a new shape; a plain move only shifts the existing object and its
// bounds. Bodies are woken at the new place as well as the old, since the object may have moved
// into them.
void World::SyncStatic(ColliderEntry& e) {
    const Collider& c = *e.collider;
    const Transform& t = c.object().transform();
    bool moved = t.version() != e.seenVersion;
    if (ColliderChanged(e, moved)) {
        RebuildStatic(e);
        return;
    }
    if (!moved)
        return;
    e.seenVersion = t.version();
    if (!e.object)
        return;
    if (e.inWorld)
        WakeBodiesTouching(*e.object);  // what rests on it must notice it going
    e.object->setWorldTransform(ToBt(t.TransformPoint(e.center), t.rotation()));
    if (e.inWorld) {
        dynamics_->updateSingleAabb(e.object.get());
        WakeBodiesTouching(*e.object);
    }
}

// Rebuilds when a shape, the scale, the centre of mass or the kinematic flag changed; otherwise it
// applies the parameters and follows a moved object. SyncOut stores the versions its own writes
// cause, so a different version here means that something else moved the transform.
void World::SyncBody(BodyEntry& b) {
    Rigidbody& r = *b.rigidbody;
    const Transform& t = r.object().transform();
    bool moved = t.version() != b.seenVersion;

    bool rebuild = b.dirty || (moved && t.lossyScale() != b.objectScale) ||
                   r.centerOfMass != b.centerOfMass || r.isKinematic != b.kinematic;
    for (auto& m : b.members) {
        if (rebuild)
            break;
        const Transform& mt = m->collider->object().transform();
        bool memberMoved = mt.version() != m->seenVersion;
        if (ColliderChanged(*m, memberMoved && &mt != &t)) {
            rebuild = true;
        } else if (memberMoved && &mt != &t) {
            // A child collider moves with the body; only a move relative to the body counts.
            glm::quat inv = glm::inverse(t.rotation());
            glm::vec3 relP = inv * (mt.position() - t.position());
            glm::quat relR = inv * mt.rotation();
            // The dot is taken as absolute because q and -q are the same rotation; its limit of 1
            // - 1e-6 is a turn of about 0.16 degrees. Smaller moves leave relPosition and
            // relRotation as they were, so slow drift adds up and still brings a rebuild.
            if (glm::length(relP - m->relPosition) > 1e-5f ||
                std::abs(glm::dot(relR, m->relRotation)) < 1.0f - 1e-6f) {
                rebuild = true;
            }
            m->seenVersion = mt.version();
        }
    }
    if (rebuild) {
        RebuildBody(b);
        return;
    }
    ApplyBodyParams(b, false);
    if (moved && b.body) {
        // Game code moved the object: the body goes there, keeping its velocity.
        btTransform to = ToBt(t.position() + t.rotation() * b.comOffset, t.rotation());
        b.body->setCenterOfMassTransform(to);
        b.body->setInterpolationWorldTransform(to);
        b.seenVersion = t.version();
        WakeUp(b);
        FollowTriggers(b);
    }
}

void World::SyncIn() {
    ResolveStructure();
    // After this no holes are left, so the loops below use the entries without a null check.
    CompactStatics();
    // Static colliders: one look at each transform's version, from a packed list; their fields
    // are read again when they move or are refreshed (a course has hundreds of them).
    if (probesDirty_) {
        probes_.clear();
        for (auto& e : statics_)
            probes_.push_back({&e->collider->object().transform(), e->seenVersion, e.get()});
        probesDirty_ = false;
    }
    for (StaticProbe& p : probes_) {
        if (p.transform->version() == p.seen)
            continue;
        SyncStatic(*p.entry);
        p.seen = p.entry->seenVersion;
    }
    if (refreshPending_) {
        refreshPending_ = false;
        for (auto& e : statics_) {
            if (!e->refresh)
                continue;
            e->refresh = false;
            if (ColliderChanged(*e, true))
                RebuildStatic(*e);
        }
        probesDirty_ = true;
    }
    for (auto& b : bodies_) SyncBody(*b);
}

// ---------------------------------------------------------------------------------------------
// The step

void World::ApplySubStepForces(BodyEntry& b, float sub, int index, int count) {
    // Called for every sub-step, as Bullet clears a body's forces once it has stepped; what was
    // asked for thus acts over the whole step.
    Rigidbody& r = *b.rigidbody;
    btRigidBody& body = *b.body;
    if (b.kinematic) {
        if (b.moving) {
            btTransform at;
            // With four sub-steps f runs 0.25, 0.5, 0.75, 1, so a kinematic body covers its move
            // evenly and ends at moveTo.
            btScalar f = btScalar(index + 1) / btScalar(count);
            at.setOrigin(b.moveFrom.getOrigin().lerp(b.moveTo.getOrigin(), f));
            at.setRotation(b.moveFrom.getRotation().slerp(b.moveTo.getRotation(), f));
            body.setWorldTransform(at);
        }
        return;
    }
    (void)sub;
    glm::vec3 force = r.force_ + r.acceleration_ * r.mass;
    if (force != glm::vec3(0.0f))
        body.applyCentralForce(ToBt(force));
    glm::vec3 torque = r.torque_;
    if (r.angularAcceleration_ != glm::vec3(0.0f)) {
        // Torque is inertia times angular acceleration. Bullet keeps the inverse inertia in world
        // space, so that is inverted back; a body that cannot turn about some axis has a zero
        // determinant and no such inverse.
        btMatrix3x3 invI = body.getInvInertiaTensorWorld();
        btScalar det = invI.determinant();
        if (std::abs(det) > 1e-12)
            torque += ToGlm(invI.inverse() * ToBt(r.angularAcceleration_));
    }
    if (torque != glm::vec3(0.0f))
        body.applyTorque(ToBt(torque));
    // Applying a force does not wake a body in Bullet, and a sleeping one would not respond to it.
    if (force != glm::vec3(0.0f) || torque != glm::vec3(0.0f))
        body.activate();
}

void World::Step(float seconds) {
    SyncIn();
    AttachVehicles();

    // The 1e-4 keeps rounding from adding a sub-step: with maxSubStep_ at 0.01, a ratio of 2.00001
    // still gives 2, while 0.025 s gives 3 of about 0.0083 s. At least one runs even for 0 s.
    int count = std::max(1, static_cast<int>(std::ceil(seconds / maxSubStep_ - 1e-4f)));
    float sub = seconds / static_cast<float>(count);

    // Moves asked for with MovePosition / MoveRotation.
    for (auto& bp : bodies_) {
        BodyEntry& b = *bp;
        Rigidbody& r = *b.rigidbody;
        if (!b.body || !b.inWorld || (!r.hasMovePosition_ && !r.hasMoveRotation_))
            continue;
        btTransform now = b.body->getWorldTransform();
        glm::quat rot =
            r.hasMoveRotation_ ? glm::normalize(r.moveRotation_) : ToGlm(now.getRotation());
        // With only a rotation asked for, the object's origin is worked back from the centre of
        // mass, so the turn is about that origin. With comOffset (0, 1, 0) and an unrotated object
        // at 0, a quarter turn about z takes the centre of mass from (0, 1, 0) to (-1, 0, 0).
        glm::vec3 objectPos = r.hasMovePosition_
                                  ? r.movePosition_
                                  : ToGlm(now.getOrigin()) - ToGlm(now.getRotation()) * b.comOffset;
        btTransform to = ToBt(objectPos + rot * b.comOffset, rot);
        if (b.kinematic) {
            b.moving = true;
            b.moveFrom = now;
            b.moveTo = to;
        } else {
            b.body->setCenterOfMassTransform(to);
            b.body->setInterpolationWorldTransform(to);
            b.body->activate();
        }
    }

    // Where each body begins this step (after teleports and moves), for drawing between steps.
    for (auto& bp : bodies_) {
        BodyEntry& b = *bp;
        if (!b.body || !b.inWorld)
            continue;
        const btTransform& w = b.body->getWorldTransform();
        SteppedMotion& m = b.rigidbody->object().transform().steppedMotion();
        m.fromRotation = ToGlm(w.getRotation());
        m.fromPosition = ToGlm(w.getOrigin()) - m.fromRotation * b.comOffset;
    }

    stepStarts_.resize(bodies_.size());
    for (int i = 0; i < count; ++i) {
        for (size_t k = 0; k < bodies_.size(); ++k) {
            BodyEntry& b = *bodies_[k];
            if (!b.body || !b.inWorld)
                continue;
            ApplySubStepForces(b, sub, i, count);
            if (b.ccdRadius > 0)
                stepStarts_[k] = b.body->getWorldTransform();
        }
        for (VehicleEntry* v : vehicles_) {
            if (v->vehicle)
                ApplyVehicleControls(*v, sub);
        }
        // Advanced before Bullet steps, so that wheel ground gathered in the last sub-step no
        // longer counts as current.
        ++subStepSerial_;
        // A maximum of 0 sub-steps makes Bullet take one step of exactly sub seconds, without
        // splitting the time itself.
        dynamics_->stepSimulation(sub, 0, sub);
        for (size_t k = 0; k < bodies_.size(); ++k) {
            BodyEntry& b = *bodies_[k];
            if (!b.body || !b.inWorld)
                continue;
            // The sweep may pull the body back, so triggers follow and contacts are collected only
            // after it.
            if (b.ccdRadius > 0 && !b.kinematic)
                SweepFastBody(b, stepStarts_[k]);
            FollowTriggers(b);
        }
        CollectContacts();
        ++stats_.subSteps;
    }

    // Requests last for one Step, shared by its sub-steps; left standing, they would act again in
    // the next.
    for (auto& bp : bodies_) {
        Rigidbody& r = *bp->rigidbody;
        r.force_ = r.torque_ = r.acceleration_ = r.angularAcceleration_ = glm::vec3(0.0f);
        r.hasMovePosition_ = r.hasMoveRotation_ = false;
        bp->moving = false;
    }
    SyncOut();
    for (VehicleEntry* v : vehicles_) {
        if (v->vehicle)
            ReadVehicleStates(*v);
    }
    ++stats_.steps;
    stats_.lastStepSeconds = seconds;
}

namespace {

// What a fast body's sphere can run into: solids other than itself that it moves towards.
struct SweepCallback final : btCollisionWorld::ClosestConvexResultCallback {
    SweepCallback(const btCollisionObject* me, const btVector3& from, const btVector3& to)
        : ClosestConvexResultCallback(from, to), self(me) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (o == self || !o->hasContactResponse())
            return false;
        return ClosestConvexResultCallback::needsCollision(proxy);
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r,
                             bool normalInWorldSpace) override {
        btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                         : r.m_hitCollisionObject->getWorldTransform().getBasis() *
                                               r.m_hitNormalLocal;
        // A surface whose normal is at right angles to the path, such as a floor the body slides
        // along, gives 0 and is not recorded: returning without the base call leaves the closest
        // hit as it was.
        if (n.dot(m_convexToWorld - m_convexFromWorld) >= 0)
            return 1;  // moving away or along it
        return ClosestConvexResultCallback::addSingleResult(r, normalInWorldSpace);
    }
    const btCollisionObject* self;
};

}  // namespace

// Bullet has already moved the body for this sub-step. This sweeps a sphere along the path just
// taken, from start to the present pose, and pulls the body back if something was in the way.
// Moves shorter than ccdThreshold are left to ordinary contacts.
void World::SweepFastBody(BodyEntry& b, const btTransform& start) {
    btRigidBody& body = *b.body;
    btVector3 from = start * b.ccdCentre;
    btVector3 to = body.getWorldTransform() * b.ccdCentre;
    if ((to - from).length2() < b.ccdThreshold * b.ccdThreshold)
        return;
    btSphereShape sphere(b.ccdRadius);
    SweepCallback cb(&body, from, to);
    // The body's own group and mask make the sweep meet what the body itself would pair with, less
    // what SweepCallback drops.
    cb.m_collisionFilterGroup = body.getBroadphaseProxy()->m_collisionFilterGroup;
    cb.m_collisionFilterMask = body.getBroadphaseProxy()->m_collisionFilterMask;
    btTransform a(btQuaternion::getIdentity(), from), z(btQuaternion::getIdentity(), to);
    dynamics_->convexSweepTest(&sphere, a, z, cb);
    if (!cb.hasHit())
        return;
    // Stop where the sphere met the surface; the next sub-step's contact does the rest.
    btVector3 stop = from.lerp(to, cb.m_closestHitFraction);
    btTransform w = body.getWorldTransform();
    // Takes back the part of the path beyond the hit: going from x = 0 to 10 with a hit at 0.3,
    // stop is 3 and the body moves back 7. Its rotation and velocity are kept.
    w.setOrigin(w.getOrigin() + (stop - to));
    body.setWorldTransform(w);
    body.setInterpolationWorldTransform(w);
    dynamics_->updateSingleAabb(&body);
}

void World::SyncOut() {
    for (auto& bp : bodies_) {
        BodyEntry& b = *bp;
        if (!b.body || !b.inWorld)
            continue;
        // Sleeping bodies are not written, which leaves their transforms' versions still;
        // kinematic ones are written whether active or not.
        if (!b.kinematic && !b.body->isActive())
            continue;
        const btTransform& w = b.body->getWorldTransform();
        glm::quat rot = ToGlm(w.getRotation());
        glm::vec3 pos = ToGlm(w.getOrigin()) - rot * b.comOffset;
        b.rigidbody->object().transform().SetPositionAndRotation(pos, rot);
    }
    // Versions only after every write: a body's move also moves the versions of bodies below it.
    for (auto& bp : bodies_) {
        BodyEntry& b = *bp;
        Transform& t = b.rigidbody->object().transform();
        // Recorded so that the next SyncIn does not take these writes for moves made by game code.
        b.seenVersion = t.version();
        for (auto& m : b.members) m->seenVersion = m->collider->object().transform().version();
        if (!b.body || !b.inWorld)
            continue;
        // The step's end for drawing; a body that did not move ends where it began.
        SteppedMotion& motion = t.steppedMotion();
        bool wrote = b.kinematic || b.body->isActive();
        motion.toPosition = wrote ? t.position() : motion.fromPosition;
        motion.toRotation = wrote ? t.rotation() : motion.fromRotation;
        motion.step = b.rigidbody->engine().time().physicsStepCount();
        motion.version = t.version();
    }
}

// Members with a Bullet object of their own do not move with the body's compound, so they are
// placed here from inBody, their pose in its centre-of-mass frame. Their bounds are updated too,
// or the broadphase would go on testing the old place.
void World::FollowTriggers(BodyEntry& b) {
    if (!b.body)
        return;
    const btTransform& w = b.body->getWorldTransform();
    for (auto& m : b.members) {
        if (!m->object || !m->inWorld)
            continue;
        m->object->setWorldTransform(w * m->inBody);
        dynamics_->updateSingleAabb(m->object.get());
    }
}

void World::WakeUp(BodyEntry& b) {
    // Passing true forces activation on kinematic bodies too, which Bullet otherwise leaves as
    // they are.
    if (b.body)
        b.body->activate(true);
}

glm::vec3 World::ComWorld(const BodyEntry& b) {
    return b.body ? ToGlm(b.body->getCenterOfMassPosition()) : glm::vec3(0.0f);
}

// Bullet hands its new gravity only to bodies that are awake, so sleeping ones are set here and
// then woken to feel it.
void World::SetGravity(const glm::vec3& g) {
    dynamics_->setGravity(ToBt(g));
    for (auto& b : bodies_) {
        if (!b->body)
            continue;
        if (b->gravity && !b->kinematic)
            b->body->setGravity(ToBt(g));
        WakeUp(*b);
    }
}

glm::vec3 World::gravity() const {
    return ToGlm(dynamics_->getGravity());
}

PhysicsStats World::stats() const {
    PhysicsStats s = stats_;
    s.bodies = 0;
    for (auto& b : bodies_) s.bodies += b->inWorld ? 1 : 0;
    s.staticColliders = static_cast<int>(statics_.size() - staticHoles_);
    return s;
}

// Null for a static collider as well as for an unknown object: a static's entry has no body.
BodyEntry* World::BodyOf(const btCollisionObject* object) const {
    if (!object)
        return nullptr;
    if (object->getUserIndex() == kKindBody)
        return static_cast<BodyEntry*>(object->getUserPointer());
    if (object->getUserIndex() == kKindCollider)
        return static_cast<ColliderEntry*>(object->getUserPointer())->body;
    return nullptr;
}

// childIndex picks the compound child that was hit. When it is out of range, such as -1, or its
// collider has left since the last rebuild, the first solid still there stands in; for a body,
// null means that none is left.
ColliderEntry* World::ColliderOf(const btCollisionObject* object, int childIndex) const {
    if (!object)
        return nullptr;
    if (object->getUserIndex() == kKindCollider)
        return static_cast<ColliderEntry*>(object->getUserPointer());
    if (object->getUserIndex() != kKindBody)
        return nullptr;
    auto* b = static_cast<BodyEntry*>(object->getUserPointer());
    if (childIndex >= 0 && childIndex < static_cast<int>(b->solids.size()) &&
        b->solids[childIndex]) {
        return b->solids[childIndex];
    }
    for (ColliderEntry* e : b->solids) {
        if (e)
            return e;
    }
    return nullptr;
}

}  // namespace sl::physics_detail
