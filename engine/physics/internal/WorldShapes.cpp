// Building Bullet shapes and bodies from colliders and rigidbodies.

// Deriving from btBoxShape emits its inline btBoxShape::getPlane here, where GCC sees a false
// "maybe uninitialized" in Bullet's own code.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <engine/physics/internal/World.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

#include <BulletCollision/CollisionShapes/btTriangleMesh.h>

#include <engine/core/Log.h>
#include <engine/core/Object.h>

namespace sl::physics_detail {

namespace {

// Lower limit for box half extents and for sphere and capsule radii, so a collider with zero size
// or zero scale still gets a shape with some volume: a box of size 0 becomes one of half extent
// 0.001.
constexpr float kMinExtent = 1e-3f;

float MaxAbs(float a, float b) {
    return std::max(std::abs(a), std::abs(b));
}

std::string NameOf(const Collider& c) {
    return "'" + c.object().Path() + "'";
}

// Shapes inside a body's compound report slightly larger bounds. Bullet drops a compound child's
// contact as soon as the child's bounds stop overlapping the other shape's, and bounds of resting
// surfaces only just touch: without the padding a body resting on the floor loses its contact
// for a sub-step whenever it lifts by a hair, sinks, and reports a new collision.
constexpr btScalar kChildBoundsPadding = 0.02f;

// Inherits the constructors of Shape and changes nothing but the reported bounds; the surface that
// contacts are computed from stays where it was. ApplyBodyParams has to take the same padding off
// again when it derives a size from the compound's bounds.
template <class Shape>
class Padded final : public Shape {
  public:
    using Shape::Shape;
    void getAabb(const btTransform& t, btVector3& lo, btVector3& hi) const override {
        Shape::getAabb(t, lo, hi);
        btVector3 pad(kChildBoundsPadding, kChildBoundsPadding, kChildBoundsPadding);
        lo -= pad;
        hi += pad;
    }
};

// Picks the padded or plain class at run time while the arguments go unchanged to the same
// constructor, so both variants have identical geometry.
template <class Shape, class... Args>
std::unique_ptr<btCollisionShape> Make(bool padded, Args&&... args) {
    if (padded)
        return std::make_unique<Padded<Shape>>(std::forward<Args>(args)...);
    return std::make_unique<Shape>(std::forward<Args>(args)...);
}

}  // namespace

// Turns a description into a Bullet shape with the scale baked in. Resetting out frees any shape
// it held, so an object using that shape must already be out of the world, as RebuildStatic and
// RebuildBody ensure. On false, out holds the description and scale but no usable shape.
bool World::BuildShape(const Collider& c, const ShapeDesc& d, const glm::vec3& scale,
                       bool movingBody, BuiltShape& out) {
    out = BuiltShape{};
    out.desc = d;
    out.scale = scale;
    // Mirrored scales only matter for meshes: the primitives are symmetric and use the absolute
    // scale, while mesh vertices below are multiplied by the signed one.
    glm::vec3 s = glm::abs(scale);
    switch (d.kind) {
        case ShapeKind::Box: {
            // Bullet wants half extents: size 2 at scale 3 gives 3.
            glm::vec3 half = glm::max(glm::abs(d.size) * s * 0.5f, glm::vec3(kMinExtent));
            out.shape = Make<btBoxShape>(movingBody, ToBt(half));
            return true;
        }
        case ShapeKind::Sphere: {
            // A sphere cannot be stretched, so the largest axis decides: radius 0.5 at scale (1,
            // 2, 1) gives 1.
            float r = std::max(std::abs(d.radius) * std::max({s.x, s.y, s.z}), kMinExtent);
            out.shape = Make<btSphereShape>(movingBody, r);
            return true;
        }
        case ShapeKind::Capsule: {
            int axis = std::clamp(d.axis, 0, 2);
            // The radius follows the larger scale of the two axes across the capsule; the scale
            // along it affects only the height.
            float across = axis == 0   ? MaxAbs(s.y, s.z)
                           : axis == 1 ? MaxAbs(s.x, s.z)
                                       : MaxAbs(s.x, s.y);
            float r = std::max(std::abs(d.radius) * across, kMinExtent);
            // The height spans the whole capsule, but Bullet takes just the length between the cap
            // centres. Height 2 with radius 0.5 leaves 1; height 0.8 would leave -0.2, which
            // becomes 0, and the capsule is then a sphere of radius 0.5.
            float cylinder = std::max(std::abs(d.height) * s[axis] - 2.0f * r, 0.0f);
            if (axis == 0)
                out.shape = Make<btCapsuleShapeX>(movingBody, r, cylinder);
            else if (axis == 1)
                out.shape = Make<btCapsuleShape>(movingBody, r, cylinder);
            else
                out.shape = Make<btCapsuleShapeZ>(movingBody, r, cylinder);
            return true;
        }
        case ShapeKind::Mesh: {
            const auto* vertices = d.vertices;
            const auto* indices = d.indices;
            if (!vertices || vertices->size() < 3) {
                LogWarning("PHYSICS: mesh collider " + NameOf(c) +
                           " has no triangles; it is left out");
                return false;
            }
            // Bullet's triangle-mesh shape is meant for static geometry only, so a mesh on a
            // moving body becomes its convex hull even if it did not ask to be convex. Hollows are
            // filled in by this, and the indices are not needed.
            if (movingBody || d.convex) {
                std::unique_ptr<btConvexHullShape> hull =
                    movingBody ? std::make_unique<Padded<btConvexHullShape>>()
                               : std::make_unique<btConvexHullShape>();
                // Passing false puts off the bounds update, which would otherwise run over all
                // points again for each one added; recalcLocalAabb does it once at the end.
                for (const glm::vec3& v : *vertices) hull->addPoint(ToBt(v * scale), false);
                hull->recalcLocalAabb();
                // Reduces the points to the corners of the hull, so later queries don't have to go
                // through interior vertices.
                hull->optimizeConvexHull();
                out.shape = std::move(hull);
                return true;
            }
            // 32-bit indices, so meshes with more than 65,536 vertices work, and three floats per
            // vertex.
            auto mesh = std::make_unique<btTriangleMesh>(true, false);
            size_t skipped = 0;
            // Tests all three indices before any vertex is read. A bad triangle is counted and
            // dropped alone, so the rest of the mesh still collides and one warning covers them
            // all.
            auto add = [&](uint32_t a, uint32_t b, uint32_t e) {
                if (a >= vertices->size() || b >= vertices->size() || e >= vertices->size()) {
                    ++skipped;
                    return;
                }
                // The final false skips the search for equal vertices, which would compare each
                // new vertex with those already stored and make large meshes slow to build.
                mesh->addTriangle(ToBt((*vertices)[a] * scale), ToBt((*vertices)[b] * scale),
                                  ToBt((*vertices)[e] * scale), false);
            };
            if (indices && !indices->empty()) {
                // An incomplete triple at the end is ignored: 7 indices give two triangles.
                // Writing i + 2 on the left also avoids the unsigned wrap that size() - 2 would
                // have on a short list.
                for (size_t i = 0; i + 2 < indices->size(); i += 3)
                    add((*indices)[i], (*indices)[i + 1], (*indices)[i + 2]);
            } else {
                // Without indices, each three consecutive vertices form one triangle.
                for (size_t i = 0; i + 2 < vertices->size(); i += 3) {
                    add(uint32_t(i), uint32_t(i + 1), uint32_t(i + 2));
                }
            }
            if (skipped) {
                LogWarning("PHYSICS: mesh collider " + NameOf(c) + ": " + std::to_string(skipped) +
                           " triangles name vertices that do not exist; they are left out");
            }
            // Reached when each index triple was out of range or the index list held fewer than
            // three entries.
            if (mesh->getNumTriangles() == 0) {
                LogWarning("PHYSICS: mesh collider " + NameOf(c) +
                           " has no triangles; it is left out");
                return false;
            }
            // The shape keeps a pointer to the triangle data instead of copying it, so the mesh is
            // stored beside it in out and must live as long. Moving the unique_ptr leaves the data
            // at the same address.
            out.shape = std::make_unique<btBvhTriangleMeshShape>(mesh.get(), true);
            out.mesh = std::move(mesh);
            return true;
        }
    }
    return false;
}

// ---------------------------------------------------------------------------------------------
// Static colliders: one collision object each, posed at the collider's centre.

void World::AddStatic(Collider& c) {
    // The entry is registered even if no shape can be built, so RebuildStatic can still bring it
    // in later. A built one only queues in joining_; InsertJoiningStatics puts it in the world.
    // Raw pointers to the entry stay valid when statics_ grows because the entry itself is on the
    // heap.
    std::unique_ptr<ColliderEntry> e = NewColliderEntry();
    e->collider = &c;
    e->handle = c.handleId();
    e->serial = nextSerial_++;
    c.entry_ = e.get();
    e->staticSlot = statics_.size();
    ColliderEntry& ref = *e;
    statics_.push_back(std::move(e));
    probesDirty_ = true;
    if (PrepareStatic(ref))
        joining_.push_back(&ref);
}

// Bullet's broadphase tree takes its leaves one at a time, each walking down to its nearest
// neighbour. A course's pieces arrive in the order they were laid, each next to the last: in
// that order the tree grows into a chain as long as the course, every insert (and every later
// move of a leaf into the tree of resting objects) walks all of it, and a 20,000-piece course
// took minutes to load. Put in a scattered order the tree stays about log2(n) deep and the
// same statics go in in linear-logarithmic time. The order is a fixed shuffle (the same on every
// run and platform), so the simulation stays reproducible.
void World::InsertJoiningStatics() {
    uint64_t state = 0x9e3779b97f4a7c15ull;
    auto next = [&state] {  // splitmix64
        uint64_t z = (state += 0x9e3779b97f4a7c15ull);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        return z ^ (z >> 31);
    };
    // Fisher-Yates shuffle: the last open slot swaps with a random one at or below it, then the
    // range shrinks by one. Three entries take two swaps, with i = 3 and i = 2.
    for (size_t i = joining_.size(); i > 1; --i) std::swap(joining_[i - 1], joining_[next() % i]);
    for (ColliderEntry* e : joining_) InsertStatic(*e);
    joining_.clear();
}

// Does nothing to an entry outside the world, so it can be called repeatedly. The object itself is
// kept for reuse; waking comes first, while its shape and pose still describe where it stood.
void World::RemoveStaticObject(ColliderEntry& e) {
    if (e.object && e.inWorld) {
        WakeBodiesTouching(*e.object);  // a sleeping box must fall when its floor goes
        dynamics_->removeCollisionObject(e.object.get());
    }
    e.inWorld = false;
}

// Compares bounding boxes, not contacts, so it may also wake a sleeper that is merely close by.
// The slack catches bodies resting with a small gap: boxes up to 0.05 apart on an axis still count
// as touching.
void World::WakeBodiesTouching(const btCollisionObject& o) {
    btVector3 lo, hi;
    o.getCollisionShape()->getAabb(o.getWorldTransform(), lo, hi);
    btVector3 slack(0.05f, 0.05f, 0.05f);
    for (auto& b : bodies_) {
        if (!b->body || !b->inWorld || b->body->isActive())
            continue;
        btVector3 blo, bhi;
        b->body->getAabb(blo, bhi);
        if (TestAabbAgainstAabb2(lo - slack, hi + slack, blo, bhi))
            b->body->activate(true);
    }
}

// Removal must come first, since PrepareStatic frees the shape that the object in the world is
// using. If the new shape cannot be built, the collider stays out of the world.
void World::RebuildStatic(ColliderEntry& e) {
    RemoveStaticObject(e);
    if (PrepareStatic(e))
        InsertStatic(e);
}

// Copies the collider's settings into the entry, then builds its shape and object without adding
// it to the world. Returns false with no object when there is no shape; InsertStatic may be called
// only after true.
bool World::PrepareStatic(ColliderEntry& e) {
    Collider& c = *e.collider;
    const Transform& t = c.object().transform();
    if (e.isTrigger != c.isTrigger)
        e.serial = nextSerial_++;  // a new kind of thing: entries start afresh
    e.center = c.center;
    e.isTrigger = c.isTrigger;
    e.friction = c.friction;
    e.bounciness = c.bounciness;
    e.seenVersion = t.version();
    bool built = BuildShape(c, c.Describe(), t.lossyScale(), false, e.built);
    if (!built) {
        e.object.reset();
        return false;
    }
    // An existing object is reused, so its address survives a rebuild.
    if (!e.object)
        e.object = std::make_unique<btCollisionObject>();
    btCollisionObject& o = *e.object;
    o.setCollisionShape(e.built.shape.get());
    int flags = btCollisionObject::CF_STATIC_OBJECT;
    // A trigger still takes part in overlap detection, but nothing is pushed by it.
    if (c.isTrigger)
        flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    o.setCollisionFlags(flags);
    o.setFriction(c.friction);
    o.setRestitution(c.bounciness);
    // The index and pointer lead from a Bullet object back to its entry, so the entry must not
    // move or die while the object is in use.
    o.setUserIndex(kKindCollider);
    o.setUserPointer(&e);
    o.setWorldTransform(ToBt(t.TransformPoint(c.center), t.rotation()));
    // Static objects never wake; with forced bound updates off they cost nothing per step.
    o.forceActivationState(ISLAND_SLEEPING);
    return true;
}

void World::InsertStatic(ColliderEntry& e) {
    int group = e.isTrigger ? kGroupStaticTrigger : kGroupStatic;
    dynamics_->addCollisionObject(e.object.get(), group, MaskOf(group));
    e.inWorld = true;
}

// ---------------------------------------------------------------------------------------------
// Bodies: a compound of the solid colliders in the centre-of-mass frame, and a riding collision
// object for each trigger collider.

void World::RemoveBodyFromWorld(BodyEntry& b) {
    // Takes out the body and its trigger objects but destroys none of them, so RebuildBody can
    // reuse them. The inWorld flags make it harmless for a body that was never added.
    if (b.body && b.inWorld)
        dynamics_->removeRigidBody(b.body.get());
    for (auto& m : b.members) {
        if (m->object && m->inWorld)
            dynamics_->removeCollisionObject(m->object.get());
        m->inWorld = false;
    }
    b.inWorld = false;
}

// Expects a body that is out of the world, with its shape and parameters already set. Members
// without an object are solids, which are inside the compound, or colliders with no shape.
void World::AddBodyToWorld(BodyEntry& b) {
    int group = b.kinematic ? kGroupKinematic : kGroupDynamic;
    dynamics_->addRigidBody(b.body.get(), group, MaskOf(group));
    for (auto& m : b.members) {
        if (!m->object)
            continue;
        dynamics_->addCollisionObject(m->object.get(), kGroupMovingTrigger,
                                      MaskOf(kGroupMovingTrigger));
        m->inWorld = true;
    }
    b.inWorld = true;
    Rigidbody& r = *b.rigidbody;
    if (!b.kinematic) {
        // Zero counts as nothing requested and leaves the current velocity alone.
        if (r.pendingVelocity_ != glm::vec3(0.0f))
            b.body->setLinearVelocity(ToBt(r.pendingVelocity_));
        if (r.pendingAngularVelocity_ != glm::vec3(0.0f))
            b.body->setAngularVelocity(ToBt(r.pendingAngularVelocity_));
    }
    // Cleared for kinematic bodies too, so a velocity asked for while kinematic is not applied if
    // the body later becomes dynamic.
    r.pendingVelocity_ = r.pendingAngularVelocity_ = glm::vec3(0.0f);
}

namespace {

// Puts a body's members in hierarchy order: the body's own colliders first, then its children's.
// A member no longer found below the body (moved away) stays at the end until it is resolved.
void OrderMembersByHierarchy(BodyEntry& b) {
    // The order has an effect: BuildMemberShapes takes the friction of the first solid member.
    std::vector<std::unique_ptr<ColliderEntry>> ordered;
    for (Collider* c : b.rigidbody->object().GetComponentsInChildren<Collider>()) {
        // Members already moved into the new list leave null slots behind, so the null test must
        // come before the access.
        auto it = std::find_if(b.members.begin(), b.members.end(),
                               [&](auto& m) { return m && m->collider == c; });
        if (it != b.members.end())
            ordered.push_back(std::move(*it));
    }
    for (auto& m : b.members) {
        if (m)
            ordered.push_back(std::move(m));
    }
    b.members = std::move(ordered);
}

}  // namespace

// Rebuilds shape, mass and pose from the current transforms and settings. The body leaves the
// world before anything is changed because BuildMemberShapes frees the shapes its old compound
// still points to, and it returns only once the new compound and parameters are in place.
void World::RebuildBody(BodyEntry& b) {
    Rigidbody& r = *b.rigidbody;
    const Transform& t = r.object().transform();

    btVector3 linear(0, 0, 0), angular(0, 0, 0);
    bool keepMotion = b.body && b.inWorld;
    if (keepMotion) {
        // Read now because the velocities are zeroed further down; they are put back at the end
        // unless the body has become kinematic.
        linear = b.body->getLinearVelocity();
        angular = b.body->getAngularVelocity();
    }
    RemoveBodyFromWorld(b);

    b.objectScale = t.lossyScale();
    b.centerOfMass = r.centerOfMass;
    b.kinematic = r.isKinematic;
    // Scaled but not rotated, so it stays valid as the body turns: scale 2 and centre (0, 1, 0)
    // give (0, 2, 0).
    b.comOffset = b.objectScale * r.centerOfMass;

    OrderMembersByHierarchy(b);
    auto compound = std::make_unique<btCompoundShape>(true);
    const BodySurface surface = BuildMemberShapes(b, *compound);
    MakeBodyWithShape(b, std::move(compound), surface);

    btRigidBody& body = *b.body;
    // Bullet places a body by its centre of mass, so the offset is rotated into world space and
    // added to the object's position.
    btTransform pose = ToBt(t.position() + t.rotation() * b.comOffset, t.rotation());
    body.setCenterOfMassTransform(pose);
    // Bullet derives a kinematic body's velocity from the step between its interpolation pose and
    // its current one; leaving the old pose here would turn the rebuild into a sudden fast motion.
    body.setInterpolationWorldTransform(pose);
    body.setLinearVelocity(btVector3(0, 0, 0));
    body.setAngularVelocity(btVector3(0, 0, 0));
    b.mass = -1.0f;  // apply everything afresh
    ApplyBodyParams(b, true);
    AddBodyToWorld(b);
    if (keepMotion && !b.kinematic) {
        body.setLinearVelocity(linear);
        body.setAngularVelocity(angular);
    }
    body.updateInertiaTensor();
    FollowTriggers(b);
    b.seenVersion = t.version();
    b.dirty = false;
    ++b.rebuilds;
}

// Refreshes each member's cached settings and pose, adds solids to the compound and gives triggers
// their own object. Returns one surface for the whole body, since a Bullet body has a single
// friction and restitution.
World::BodySurface World::BuildMemberShapes(BodyEntry& b, btCompoundShape& compound) {
    const Transform& t = b.rigidbody->object().transform();
    b.solids.clear();
    glm::quat inv = glm::inverse(t.rotation());
    BodySurface surface;
    for (auto& mp : b.members) {
        ColliderEntry& m = *mp;
        Collider& c = *m.collider;
        const Transform& mt = c.object().transform();
        if (m.isTrigger != c.isTrigger)
            m.serial = nextSerial_++;
        m.center = c.center;
        m.isTrigger = c.isTrigger;
        m.friction = c.friction;
        m.bounciness = c.bounciness;
        m.seenVersion = mt.version();
        m.relPosition = inv * (mt.position() - t.position());
        m.relRotation = inv * mt.rotation();
        // The collider's centre, turned into the body's axes and then measured from the centre of
        // mass. With an unrotated body at (10, 0, 0), a centre at (10, 2, 0) and comOffset (0, 1,
        // 0), the child sits at (0, 1, 0).
        glm::vec3 centre = inv * (mt.TransformPoint(c.center) - t.position());
        m.inBody = ToBt(centre - b.comOffset, m.relRotation);
        // Passing true asks for padded shapes and turns meshes into hulls. A failed member stays
        // in the list without an object and adds nothing to the compound.
        if (!BuildShape(c, c.Describe(), mt.lossyScale(), true, m.built)) {
            m.object.reset();
            continue;
        }
        if (c.isTrigger) {
            if (!m.object)
                m.object = std::make_unique<btCollisionObject>();
            btCollisionObject& o = *m.object;
            o.setCollisionShape(m.built.shape.get());
            // Kinematic because its pose is set from outside the solver, and without contact
            // response so that it only detects overlaps.
            o.setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT |
                                btCollisionObject::CF_NO_CONTACT_RESPONSE);
            o.setUserIndex(kKindCollider);
            o.setUserPointer(&m);
            o.forceActivationState(DISABLE_DEACTIVATION);
        } else {
            m.object.reset();
            // The compound stores a bare pointer; the member's built data owns the shape and has
            // to outlive its use there.
            compound.addChildShape(m.inBody, m.built.shape.get());
            // Pushed together with the child, so a child index in the compound is also the index
            // of its member in solids.
            b.solids.push_back(&m);
            // A negative friction marks that no solid has set it yet. Solids with friction 0.4
            // then 0.9 and bounciness 0.1 then 0.5 give the body 0.4 and 0.5.
            if (surface.friction < 0.0f)
                surface.friction = c.friction;
            surface.restitution = std::max(surface.restitution, c.bounciness);
        }
    }
    return surface;
}

void World::MakeBodyWithShape(BodyEntry& b, std::unique_ptr<btCompoundShape> compound,
                              const BodySurface& surface) {
    const Rigidbody& r = *b.rigidbody;
    // Bullet treats zero mass as immovable, which suits a kinematic body; the lower limit keeps a
    // dynamic one from becoming so by accident.
    float mass = b.kinematic ? 0.0f : std::max(r.mass, 1e-4f);
    btVector3 inertia(0, 0, 0);
    if (!b.kinematic) {
        // With no solids there are no bounds to compute inertia from, so a solid sphere's 0.4 · m
        // · r² stands in: mass 2 gives 0.2 on each axis.
        if (compound->getNumChildShapes() > 0)
            compound->calculateLocalInertia(mass, inertia);
        else
            inertia = btVector3(1, 1, 1) * (0.4f * mass * 0.25f);  // a 0.5 m ball
    }
    if (!b.body) {
        btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, compound.get(), inertia);
        b.body = std::make_unique<btRigidBody>(info);
    } else {
        b.body->setCollisionShape(compound.get());
        b.body->setMassProps(mass, inertia);
    }
    // The body already points to the new compound here, so the assignment can free the old one.
    b.compound = std::move(compound);
    b.retired.clear();

    btRigidBody& body = *b.body;
    body.setUserIndex(kKindBody);
    body.setUserPointer(&b);
    body.setFriction(surface.friction < 0.0f ? 0.6f : surface.friction);
    body.setRestitution(surface.restitution);
    // Setting a mass of zero makes Bullet flag the body as static, so that bit is cleared before
    // the kinematic one is added. Clearing both also lets a formerly kinematic body become
    // dynamic.
    int flags = body.getCollisionFlags() &
                ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
    if (b.kinematic)
        flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    body.setCollisionFlags(flags);
    // The forced call is needed because the ordinary setter refuses to leave DISABLE_DEACTIVATION,
    // which would keep a formerly kinematic body awake forever.
    body.forceActivationState(b.kinematic ? DISABLE_DEACTIVATION : ACTIVE_TAG);
}

// Compares the rigidbody's settings with the values last applied and passes on only the
// differences; force applies them regardless.
void World::ApplyBodyParams(BodyEntry& b, bool force) {
    if (!b.body)
        return;
    Rigidbody& r = *b.rigidbody;
    btRigidBody& body = *b.body;
    bool changed = false;
    if (!b.kinematic && (force || r.mass != b.mass)) {
        float mass = std::max(r.mass, 1e-4f);
        btVector3 inertia(1, 1, 1);
        if (b.compound && b.compound->getNumChildShapes() > 0)
            b.compound->calculateLocalInertia(mass, inertia);
        else
            inertia *= 0.4f * mass * 0.25f;
        body.setMassProps(mass, inertia);
        body.updateInertiaTensor();
        changed = true;
    }
    // Stores the requested mass, not the limited one, so a mass of 0 does not look like a change
    // on each call.
    b.mass = r.mass;
    // With drag 1, d is about 0.632, so a step of 0.02 keeps 0.368^0.02, about 98% of the
    // velocity, whatever the step rate. Negative drag counts as 0.
    if (force || r.drag != b.drag || r.angularDrag != b.angularDrag) {
        // Bullet scales velocity by (1 - d)^dt each step; this d gives exp(-drag · dt).
        body.setDamping(1.0f - std::exp(-std::max(r.drag, 0.0f)),
                        1.0f - std::exp(-std::max(r.angularDrag, 0.0f)));
        b.drag = r.drag;
        b.angularDrag = r.angularDrag;
        changed = true;
    }
    if (force || r.useGravity != b.gravity) {
        b.gravity = r.useGravity;
        int flags = body.getFlags();
        if (r.useGravity && !b.kinematic) {
            body.setFlags(flags & ~BT_DISABLE_WORLD_GRAVITY);
            body.setGravity(dynamics_->getGravity());
        } else {
            // The flag matters as well as the zero: adding a dynamic body to the world gives it
            // the world's gravity unless this flag is set.
            body.setFlags(flags | BT_DISABLE_WORLD_GRAVITY);
            body.setGravity(btVector3(0, 0, 0));
        }
        changed = true;
    }
    if (force || r.freeze != b.freeze) {
        b.freeze = r.freeze;
        // A factor of 0 cancels motion on that axis: freezing only position Y gives the linear
        // factor (1, 0, 1).
        auto f = [&](uint32_t bit) { return (r.freeze & bit) ? btScalar(0) : btScalar(1); };
        body.setLinearFactor(
            btVector3(f(kFreezePositionX), f(kFreezePositionY), f(kFreezePositionZ)));
        body.setAngularFactor(
            btVector3(f(kFreezeRotationX), f(kFreezeRotationY), f(kFreezeRotationZ)));
        changed = true;
    }
    if (force || r.continuousCollision != b.ccd) {
        b.ccd = r.continuousCollision;
        // Both stay 0 when continuous collision is off or the body has no solids.
        b.ccdRadius = b.ccdThreshold = 0;
        if (b.ccd && b.compound && b.compound->getNumChildShapes() > 0) {
            btVector3 lo, hi;
            b.compound->getAabb(btTransform::getIdentity(), lo, hi);
            // The compound's bounds include the child padding and its own margin, so both come off
            // to get back the real half size. Half extents of (0.5, 0.1, 0.3) then give a
            // threshold of 0.1 and a radius of 0.08.
            btVector3 half = (hi - lo) * 0.5f -
                             btVector3(1, 1, 1) * (kChildBoundsPadding + b.compound->getMargin());
            btScalar smallest = std::max(btScalar(0.01), std::min({half.x(), half.y(), half.z()}));
            b.ccdCentre = (hi + lo) * 0.5f;
            b.ccdRadius = smallest * 0.8f;
            b.ccdThreshold = smallest;
        }
    }
    // A sleeping body would not react to its new settings until something else woke it. A forced
    // call comes from RebuildBody, where MakeBodyWithShape has already set the activation state.
    if (changed && !force)
        WakeUp(b);
}

}  // namespace sl::physics_detail
