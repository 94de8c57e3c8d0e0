#pragma once
// Internal to engine/physics: the Bullet world behind PhysicsSystem. Only this module's .cpp
// files include it; nothing here may leak into a public header.
#include <cstdint>
#include <memory>
#include <vector>

#include <BulletDynamics/Vehicle/btRaycastVehicle.h>
#include <btBulletDynamicsCommon.h>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <engine/core/Engine.h>
#include <engine/core/Handle.h>
#include <engine/physics/Collider.h>
#include <engine/physics/PhysicsSystem.h>
#include <engine/physics/RaycastVehicle.h>
#include <engine/physics/Rigidbody.h>

namespace sl::physics_detail {

inline btVector3 ToBt(const glm::vec3& v) {
    return {v.x, v.y, v.z};
}
inline glm::vec3 ToGlm(const btVector3& v) {
    return {float(v.x()), float(v.y()), float(v.z())};
}
inline btQuaternion ToBt(const glm::quat& q) {
    return {q.x, q.y, q.z, q.w};
}
inline glm::quat ToGlm(const btQuaternion& q) {
    return {float(q.w()), float(q.x()), float(q.y()), float(q.z())};
}
inline btTransform ToBt(const glm::vec3& p, const glm::quat& q) {
    return btTransform(ToBt(q), ToBt(p));
}

// Broad-phase groups. Static solids never pair with static solids or kinematic solids (neither
// would move the other), triggers never pair with triggers.
enum Group : int {
    kGroupDynamic = 1,
    kGroupStatic = 2,
    kGroupKinematic = 4,
    kGroupStaticTrigger = 8,
    kGroupMovingTrigger = 16,
};
int MaskOf(int group);

// What a Bullet collision object stands for (its user index says which of the two).
enum ObjectKind : int { kKindBody = 1, kKindCollider = 2 };

struct BodyEntry;

struct BuiltShape {
    std::unique_ptr<btCollisionShape> shape;
    std::unique_ptr<btStridingMeshInterface> mesh;  // triangles of a static mesh shape
    ShapeDesc desc;
    glm::vec3 scale{1.0f};
};

struct ColliderEntry {
    Collider* collider = nullptr;
    HandleId handle{};
    uint64_t serial = 0;
    BodyEntry* body = nullptr;  // null: static

    BuiltShape built;
    // Values the shape was built from, compared every step.
    glm::vec3 center{0.0f};
    bool isTrigger = false;
    float friction = 0.0f;
    float bounciness = 0.0f;
    uint64_t seenVersion = ~uint64_t{0};
    bool refresh = false;  // Collider::Refresh was called

    // Static colliders and triggers riding on a body have a collision object of their own.
    std::unique_ptr<btCollisionObject> object;
    bool inWorld = false;
    size_t staticSlot = 0;  // index in the world's list of statics (static colliders)
    // Pose in the body's centre-of-mass frame (body members).
    btTransform inBody = btTransform::getIdentity();
    glm::vec3 relPosition{0.0f};  // relative to the body object, to notice moves of children
    glm::quat relRotation{1.0f, 0.0f, 0.0f, 0.0f};
};

struct BodyEntry {
    Rigidbody* rigidbody = nullptr;
    HandleId handle{};
    uint64_t serial = 0;
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btRigidBody> body;
    bool inWorld = false;
    bool dirty = true;
    uint64_t rebuilds = 0;

    std::vector<std::unique_ptr<ColliderEntry>> members;
    std::vector<ColliderEntry*> solids;  // compound child order
    std::vector<BuiltShape> retired;     // shapes the compound may still point at until a rebuild

    glm::vec3 comOffset{0.0f};  // centre of mass from the object origin, object frame, scaled
    glm::vec3 objectScale{1.0f};
    uint64_t seenVersion = ~uint64_t{0};

    // Parameters last applied.
    float mass = -1.0f;
    bool kinematic = false;
    bool gravity = true;
    float drag = -1.0f;
    float angularDrag = -1.0f;
    uint32_t freeze = ~0u;
    bool ccd = false;
    glm::vec3 centerOfMass{0.0f};
    // Our own sweep for fast bodies (Bullet's skips compound shapes): a sphere well inside the
    // solids, at `ccdCentre` in the centre-of-mass frame.
    btScalar ccdRadius = 0;
    btScalar ccdThreshold = 0;
    btVector3 ccdCentre{0, 0, 0};

    // A kinematic move in progress during a step.
    bool moving = false;
    btTransform moveFrom = btTransform::getIdentity();
    btTransform moveTo = btTransform::getIdentity();
};

class World;
struct VehicleEntry;

// Wheel rays: the chassis itself and trigger volumes are never ground.
class VehicleRaycaster final : public btVehicleRaycaster {
  public:
    VehicleRaycaster(World& world, VehicleEntry& vehicle) : world_(world), vehicle_(vehicle) {}
    void* castRay(const btVector3& from, const btVector3& to,
                  btVehicleRaycasterResult& result) override;

  private:
    World& world_;
    VehicleEntry& vehicle_;
};

struct VehicleEntry {
    RaycastVehicle* owner = nullptr;
    Rigidbody* chassis = nullptr;
    HandleId chassisHandle{};
    World* world = nullptr;

    std::vector<WheelSettings> wheels;
    std::vector<float> engineForce, brake, steering;
    std::vector<WheelState> states;
    bool wheelsDirty = true;
    float forwardSpeed = 0.0f;

    std::unique_ptr<VehicleRaycaster> raycaster;
    std::unique_ptr<btRaycastVehicle> vehicle;
    BodyEntry* attachedTo = nullptr;
    uint64_t attachedRebuild = 0;
    btRaycastVehicle::btVehicleTuning tuning;

    // What the wheel rays may meet this sub-step (World::subStepSerial_), found in one broadphase
    // query over the bounds of all of them; valid for that sub-step only.
    uint64_t groundSubStep = ~uint64_t{0};
    btVector3 groundLow{0, 0, 0}, groundHigh{0, 0, 0};
    std::vector<btCollisionObject*> ground;
};

struct PairKey {
    uint64_t a = 0, b = 0;
    friend bool operator<(const PairKey& x, const PairKey& y) {
        return x.a != y.a ? x.a < y.a : x.b < y.b;
    }
    friend bool operator==(const PairKey& x, const PairKey& y) = default;
};

// A static collider's transform, watched every step without touching the collider.
struct StaticProbe {
    const Transform* transform = nullptr;
    uint64_t seen = 0;
    ColliderEntry* entry = nullptr;
};

struct PendingEvent {
    bool trigger = false;
    HandleId receiver{};  // trigger: the trigger's object; collision: one side's object
    HandleId other{};     // trigger: the entering collider; collision: the other object
};

class World {
  public:
    World(Engine& engine, const PhysicsSettings& settings);
    ~World();

    void Register(Collider& c);
    void Unregister(Collider& c);
    void Refresh(Collider& c);
    // Entries made ahead for `colliders` colliders not in the world yet (a loaded scene's hidden
    // ones), so that one switched on in play joins without allocating.
    void ReserveColliderEntries(size_t colliders);
    void Register(Rigidbody& r);
    void Unregister(Rigidbody& r);
    void Register(VehicleEntry& v);
    void Unregister(VehicleEntry& v);

    // Scene -> world; also run before queries so that they see this frame's moves.
    void SyncIn();
    void Step(float seconds);
    void DeliverEvents();
    bool Raycast(const RaycastQuery& query, RaycastHit* hit);
    // The objects a ray from `from` to `to` crosses, each met by `cb` (closest-hit rules are the
    // callback's); boxes are met exactly.
    void CastRay(const btVector3& from, const btVector3& to,
                 btCollisionWorld::RayResultCallback& cb) const;
    // Closest hit for one of a vehicle's wheel rays; null when nothing.
    const btCollisionObject* CastWheelRay(VehicleEntry& v, const btVector3& from,
                                          const btVector3& to, btVector3& point, btVector3& normal,
                                          btScalar& fraction);

    void SetGravity(const glm::vec3& g);
    glm::vec3 gravity() const;
    void SetMaxSubStep(float s) { maxSubStep_ = s; }
    PhysicsStats stats() const;

    // Rigidbody operations on a body in the world.
    static glm::vec3 ComWorld(const BodyEntry& b);
    void WakeUp(BodyEntry& b);

    // Which collider a collision object (and compound child index) stands for.
    ColliderEntry* ColliderOf(const btCollisionObject* object, int childIndex) const;
    BodyEntry* BodyOf(const btCollisionObject* object) const;

    btDiscreteDynamicsWorld& dynamics() { return *dynamics_; }

  private:
    void ResolveStructure();
    BodyEntry* FindOwner(Collider& c) const;
    // A cleared entry: one a collider left behind, else a new one.
    std::unique_ptr<ColliderEntry> NewColliderEntry();
    void DetachCollider(Collider& c);
    void AddStatic(Collider& c);
    void RebuildStatic(ColliderEntry& e);
    // A static's collision object from its collider's fields; false when it has no shape.
    bool PrepareStatic(ColliderEntry& e);
    void InsertStatic(ColliderEntry& e);
    void InsertJoiningStatics();
    void RemoveStaticObject(ColliderEntry& e);
    // Drop the holes that leaving colliders and statics left in their lists (order kept).
    void CompactColliders();
    void CompactStatics();
    void WakeBodiesTouching(const btCollisionObject& o);
    // A body made afresh from its rigidbody and colliders, keeping its motion: members ordered,
    // their shapes built into one compound, the Bullet body made or reshaped, then placed.
    void RebuildBody(BodyEntry& b);
    // What the solid members give the body's surface: the first one's friction (-1: none), the
    // largest bounciness.
    struct BodySurface {
        float friction = -1.0f;
        float restitution = 0.0f;
    };
    // Each member's shape: solids into `compound`, triggers as objects of their own.
    BodySurface BuildMemberShapes(BodyEntry& b, btCompoundShape& compound);
    // The body's mass, inertia and flags for its new compound shape.
    void MakeBodyWithShape(BodyEntry& b, std::unique_ptr<btCompoundShape> compound,
                           const BodySurface& surface);
    void RemoveBodyFromWorld(BodyEntry& b);
    void AddBodyToWorld(BodyEntry& b);
    void ApplyBodyParams(BodyEntry& b, bool force);
    bool ColliderChanged(ColliderEntry& e, bool checkScale);
    void SyncStatic(ColliderEntry& e);
    void SyncBody(BodyEntry& b);
    void SyncOut();
    void FollowTriggers(BodyEntry& b);
    void ApplySubStepForces(BodyEntry& b, float sub, int index, int count);
    void AttachVehicles();
    void DetachVehicle(VehicleEntry& v);
    void ApplyVehicleControls(VehicleEntry& v, float sub);
    void ReadVehicleStates(VehicleEntry& v);
    // The solids a vehicle's wheel rays of this sub-step may meet, into v.ground.
    void GatherWheelGround(VehicleEntry& v, const btVector3& from, const btVector3& to,
                           btCollisionWorld::RayResultCallback& filter);
    void CollectContacts();
    void SweepFastBody(BodyEntry& b, const btTransform& start);
    bool BuildShape(const Collider& c, const ShapeDesc& desc, const glm::vec3& scale,
                    bool movingBody, BuiltShape& out);

    Engine& engine_;
    float maxSubStep_;
    uint64_t nextSerial_ = 1;
    uint64_t subStepSerial_ = 0;  // counts Bullet's steps, for what is gathered once a step
    bool structureDirty_ = false;

    std::unique_ptr<btDefaultCollisionConfiguration> config_;
    std::unique_ptr<btCollisionDispatcher> dispatcher_;
    std::unique_ptr<btBroadphaseInterface> broadphase_;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver_;
    std::unique_ptr<btDiscreteDynamicsWorld> dynamics_;

    // Registered colliders, in order; one that leaves leaves a null until the next compaction, so
    // that a scene's thousands of colliders leave in linear time.
    std::vector<Collider*> colliders_;
    size_t colliderHoles_ = 0;
    std::vector<Rigidbody*> rigidbodies_;
    std::vector<std::unique_ptr<ColliderEntry>> statics_;  // with null holes, as colliders_
    size_t staticHoles_ = 0;
    std::vector<ColliderEntry*> joining_;  // statics built this pass, not yet in the broadphase
    // Cleared entries for the next colliders to join: made ahead for a scene's hidden colliders,
    // and those parted statics leave while there is room.
    std::vector<std::unique_ptr<ColliderEntry>> spareEntries_;
    std::vector<StaticProbe> probes_;
    bool probesDirty_ = true;
    bool refreshPending_ = false;
    std::vector<std::unique_ptr<BodyEntry>> bodies_;
    std::vector<VehicleEntry*> vehicles_;

    // Pairs in contact at once that fit without growing the lists (they grow past it if need be).
    static constexpr size_t kContactRoom = 128;
    std::vector<PairKey> touching_;  // sorted; pairs in contact after the last sub-step
    std::vector<PairKey> scratch_;
    std::vector<PendingEvent> pending_;
    std::vector<PendingEvent> delivering_;  // pending_'s events while they are handed out
    std::vector<btTransform> stepStarts_;   // per body, for the sweep
    PhysicsStats stats_;
};

}  // namespace sl::physics_detail
