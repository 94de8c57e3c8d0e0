// Ray casts for game code and for vehicle wheels, and the raycast vehicles themselves.
#include <engine/physics/internal/World.h>

#include <algorithm>
#include <cmath>

#include <LinearMath/btAabbUtil2.h>

#include <engine/core/Object.h>

namespace sl::physics_detail {

namespace {

constexpr float kFarthest = 1.0e5f;  // m; an "infinite" ray ends here

btTransform ShapeTransform(const ColliderEntry& e) {
    if (e.object)
        return e.object->getWorldTransform();
    if (e.body && e.body->body)
        return e.body->body->getWorldTransform() * e.inBody;
    return btTransform::getIdentity();
}

// Rays that start inside a solid primitive do not hit it: a ray from inside a car finds the road.
bool ContainsPoint(const ColliderEntry& e, const btVector3& worldPoint) {
    const btCollisionShape* s = e.built.shape.get();
    if (!s)
        return false;
    btVector3 p = ShapeTransform(e).invXform(worldPoint);
    switch (s->getShapeType()) {
        case BOX_SHAPE_PROXYTYPE: {
            btVector3 h = static_cast<const btBoxShape*>(s)->getHalfExtentsWithMargin();
            return std::abs(p.x()) <= h.x() && std::abs(p.y()) <= h.y() && std::abs(p.z()) <= h.z();
        }
        case SPHERE_SHAPE_PROXYTYPE:
            return p.length() <= static_cast<const btSphereShape*>(s)->getRadius();
        case CAPSULE_SHAPE_PROXYTYPE: {
            auto* c = static_cast<const btCapsuleShape*>(s);
            int axis = c->getUpAxis();
            btVector3 q(0, 0, 0);  // nearest point of the capsule's core segment
            q[axis] = std::clamp(p[axis], -c->getHalfHeight(), c->getHalfHeight());
            return (p - q).length() <= c->getRadius();
        }
        default:
            return false;
    }
}

struct RayCallback final : btCollisionWorld::RayResultCallback {
    RayCallback(const World& w, const RaycastQuery& q, const btVector3& from)
        : world(w), query(q), origin(from) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (o->getUserIndex() == kKindBody) {
            return !query.ignore ||
                   static_cast<BodyEntry*>(o->getUserPointer())->rigidbody != query.ignore;
        }
        if (o->getUserIndex() != kKindCollider)
            return false;
        auto* e = static_cast<ColliderEntry*>(o->getUserPointer());
        if (e->isTrigger && !query.hitTriggers)
            return false;
        if (query.ignore && e->body && e->body->rigidbody == query.ignore)
            return false;
        return InMask(*e);
    }

    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r,
                             bool normalInWorldSpace) override {
        // Compound children come in any order; only a closer hit may replace the one we have.
        if (r.m_hitFraction > m_closestHitFraction)
            return m_closestHitFraction;
        int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        ColliderEntry* e = world.ColliderOf(r.m_collisionObject, child);
        if (!e || !InMask(*e) || ContainsPoint(*e, origin))
            return m_closestHitFraction;
        m_closestHitFraction = r.m_hitFraction;
        m_collisionObject = r.m_collisionObject;
        collider = e;
        normal = normalInWorldSpace
                     ? r.m_hitNormalLocal
                     : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        return r.m_hitFraction;
    }

    bool InMask(const ColliderEntry& e) const {
        int layer = e.collider->object().layer();
        return (query.layerMask >> layer) & 1u;
    }

    const World& world;
    const RaycastQuery& query;
    btVector3 origin;
    ColliderEntry* collider = nullptr;
    btVector3 normal{0, 0, 0};
};

// Where a ray from `from` to `to` (both in the box's own frame) enters a box centred on the
// origin: the fraction along the ray, under `before`, and the face's outward normal. The box is
// met `slack` larger on every side: a course lays its boxes face to face, and a ray straight
// down the seam between two (a car standing on the joint) must not slip between them when
// rounding puts its start a hair outside both. A ray that starts inside does not meet the box,
// as ContainsPoint says.
bool RayEntersBox(const btVector3& from, const btVector3& to, const btVector3& realHalf,
                  btScalar slack, btScalar before, btScalar& fraction, btVector3& normal) {
    const btVector3 d = to - from;
    const btVector3 half = realHalf + btVector3(slack, slack, slack);
    btScalar enter = 0, leave = before;
    int face = -1;
    btScalar faceSign = 0;
    for (int i = 0; i < 3; ++i) {
        if (std::abs(d[i]) < btScalar(1e-12)) {
            // Parallel to this pair of faces: inside their slab for the whole ray, or never.
            if (from[i] < -half[i] || from[i] > half[i])
                return false;
            continue;
        }
        const btScalar inverse = btScalar(1) / d[i];
        btScalar t0 = (-half[i] - from[i]) * inverse, t1 = (half[i] - from[i]) * inverse;
        btScalar sign = -1;  // going up this axis, the ray enters through the lower face
        if (t0 > t1) {
            std::swap(t0, t1);
            sign = 1;
        }
        if (t0 > enter) {
            enter = t0;
            face = i;
            faceSign = sign;
        }
        leave = std::min(leave, t1);
        if (enter > leave)
            return false;
    }
    if (face < 0 || !(enter < before))
        return false;  // starts inside, or meets it only at or after the closest hit so far
    fraction = enter;
    normal.setZero();
    normal[face] = faceSign;
    return true;
}

// A ray's two ends, as points and as the transforms Bullet's tests take.
struct RaySegment {
    RaySegment(const btVector3& f, const btVector3& t) : from(f), to(t) {
        fromTransform.setIdentity();
        fromTransform.setOrigin(from);
        toTransform.setIdentity();
        toTransform.setOrigin(to);
    }
    btVector3 from, to;
    btTransform fromTransform, toTransform;
};

// A compound's child met through Bullet's test: its hits are reported as that child's, as
// Bullet's own compound test does.
struct ChildHits final : btCollisionWorld::RayResultCallback {
    ChildHits(btCollisionWorld::RayResultCallback& outer, int child)
        : outer_(outer), child_(child) {
        m_closestHitFraction = outer.m_closestHitFraction;
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r,
                             bool normalInWorldSpace) override {
        btCollisionWorld::LocalShapeInfo info;
        info.m_shapePart = -1;
        info.m_triangleIndex = child_;
        if (!r.m_localShapeInfo)
            r.m_localShapeInfo = &info;
        const btScalar result = outer_.addSingleResult(r, normalInWorldSpace);
        m_closestHitFraction = outer_.m_closestHitFraction;
        return result;
    }

  private:
    btCollisionWorld::RayResultCallback& outer_;
    int child_;
};

// One shape of an object at `pose` (the object's own, or a compound's child `child`).
void MeetShape(btCollisionObject& o, const btCollisionShape& shape, const btTransform& pose,
               int child, const RaySegment& ray, btCollisionWorld::RayResultCallback& cb) {
    if (shape.getShapeType() != BOX_SHAPE_PROXYTYPE) {
        if (child < 0) {
            btCollisionWorld::rayTestSingle(ray.fromTransform, ray.toTransform, &o, &shape, pose,
                                            cb);
        } else {
            ChildHits hits(cb, child);
            btCollisionWorld::rayTestSingle(ray.fromTransform, ray.toTransform, &o, &shape, pose,
                                            hits);
        }
        return;
    }
    btScalar fraction = 0;
    btVector3 normal;
    const btVector3 half = static_cast<const btBoxShape&>(shape).getHalfExtentsWithMargin();
    // A tenth of a millimetre, or more far from the origin where floats are coarser.
    const btVector3& at = pose.getOrigin();
    const btScalar reach =
        std::max({std::abs(at.x()), std::abs(at.y()), std::abs(at.z()), std::abs(ray.from.x()),
                  std::abs(ray.from.y()), std::abs(ray.from.z())});
    const btScalar slack = btScalar(1e-4) + reach * btScalar(1e-6);
    if (!RayEntersBox(pose.invXform(ray.from), pose.invXform(ray.to), half, slack,
                      cb.m_closestHitFraction, fraction, normal)) {
        return;
    }
    btVector3 worldNormal = pose.getBasis() * normal;
    btCollisionWorld::LocalShapeInfo info;
    info.m_shapePart = -1;
    info.m_triangleIndex = child;
    btCollisionWorld::LocalRayResult result(&o, child >= 0 ? &info : nullptr, worldNormal,
                                            fraction);
    cb.addSingleResult(result, true);
}

// One object met by a ray, each hit handed to the ray's callback as Bullet's would be, so that
// its rules (what counts, the closest) apply to every shape. Boxes, the shape of nearly every
// static of a course and of a car's body, are met exactly here; other shapes go through
// Bullet's test for one shape (triangle meshes exactly, convex shapes by its iterative cast).
// A compound of a few children is met child by child; a larger one goes to Bullet whole, which
// walks the compound's own tree.
constexpr int kChildrenMetOneByOne = 16;

void MeetRay(btCollisionObject& o, const RaySegment& ray, btCollisionWorld::RayResultCallback& cb) {
    const btCollisionShape& shape = *o.getCollisionShape();
    const btTransform& pose = o.getWorldTransform();
    if (shape.getShapeType() == COMPOUND_SHAPE_PROXYTYPE) {
        const auto& compound = static_cast<const btCompoundShape&>(shape);
        const int children = compound.getNumChildShapes();
        if (children <= kChildrenMetOneByOne) {
            for (int i = 0; i < children && cb.m_closestHitFraction > btScalar(0); ++i) {
                MeetShape(o, *compound.getChildShape(i), pose * compound.getChildTransform(i), i,
                          ray, cb);
            }
            return;
        }
    }
    MeetShape(o, shape, pose, -1, ray, cb);
}

// A ray through the broad phase: each object whose bounds it crosses meets the ray.
class RayWalk final : public btBroadphaseRayCallback {
  public:
    RayWalk(const RaySegment& ray, btCollisionWorld::RayResultCallback& cb) : ray_(ray), cb_(cb) {
        btVector3 dir = (ray.to - ray.from).normalized();
        for (int i = 0; i < 3; ++i) {
            m_rayDirectionInverse[i] =
                dir[i] == btScalar(0) ? btScalar(BT_LARGE_FLOAT) : btScalar(1) / dir[i];
            m_signs[i] = m_rayDirectionInverse[i] < btScalar(0);
        }
        m_lambda_max = dir.dot(ray.to - ray.from);
    }

    bool process(const btBroadphaseProxy* proxy) override {
        if (cb_.m_closestHitFraction == btScalar(0))
            return false;  // nothing can be closer
        auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
        if (cb_.needsCollision(o->getBroadphaseHandle()))
            MeetRay(*o, ray_, cb_);
        return true;
    }

  private:
    const RaySegment& ray_;
    btCollisionWorld::RayResultCallback& cb_;
};

// The objects whose bounds overlap a box, as far as a ray's callback wants them.
class BoundsQuery final : public btBroadphaseAabbCallback {
  public:
    BoundsQuery(btCollisionWorld::RayResultCallback& filter, std::vector<btCollisionObject*>& out)
        : filter_(filter), out_(out) {}
    bool process(const btBroadphaseProxy* proxy) override {
        auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
        if (filter_.needsCollision(o->getBroadphaseHandle()))
            out_.push_back(o);
        return true;
    }

  private:
    btCollisionWorld::RayResultCallback& filter_;
    std::vector<btCollisionObject*>& out_;
};

}  // namespace

void World::CastRay(const btVector3& from, const btVector3& to,
                    btCollisionWorld::RayResultCallback& cb) const {
    RaySegment ray(from, to);
    RayWalk walk(ray, cb);
    broadphase_->rayTest(from, to, walk);
}

bool World::Raycast(const RaycastQuery& query, RaycastHit* hit) {
    float length = glm::length(query.direction);
    if (!(length > 1e-9f) || !std::isfinite(length) || !(query.maxDistance > 0.0f))
        return false;
    glm::vec3 dir = query.direction / length;
    float reach = std::min(query.maxDistance, kFarthest);
    btVector3 from = ToBt(query.origin), to = ToBt(query.origin + dir * reach);
    RayCallback cb(*this, query, from);
    CastRay(from, to, cb);
    if (!cb.collider)
        return false;
    if (hit) {
        btVector3 n = cb.normal.fuzzyZero() ? -ToBt(dir) : cb.normal.normalized();
        if (n.dot(ToBt(dir)) > 0)
            n = -n;  // the face seen from the ray's side
        hit->distance = cb.m_closestHitFraction * reach;
        hit->point = query.origin + dir * hit->distance;
        hit->normal = ToGlm(n);
        hit->collider = cb.collider->collider;
        hit->rigidbody = cb.collider->body ? cb.collider->body->rigidbody : nullptr;
    }
    return true;
}

void World::GatherWheelGround(VehicleEntry& v, const btVector3& from, const btVector3& to,
                              btCollisionWorld::RayResultCallback& filter) {
    // Every wheel's ray of this sub-step, as Bullet casts them after placing the wheels, and this
    // one in case it is not among them.
    btVector3 low = from, high = from;
    auto take = [&](const btVector3& p) {
        low.setMin(p);
        high.setMax(p);
    };
    take(to);
    for (int i = 0; i < v.vehicle->getNumWheels(); ++i) {
        const btWheelInfo& w = v.vehicle->getWheelInfo(i);
        const btVector3& start = w.m_raycastInfo.m_hardPointWS;
        take(start);
        take(start +
             w.m_raycastInfo.m_wheelDirectionWS * (w.getSuspensionRestLength() + w.m_wheelsRadius));
    }
    v.groundLow = low;
    v.groundHigh = high;
    v.groundSubStep = subStepSerial_;
    v.ground.clear();
    BoundsQuery query(filter, v.ground);
    broadphase_->aabbTest(low, high, query);
}

const btCollisionObject* World::CastWheelRay(VehicleEntry& v, const btVector3& from,
                                             const btVector3& to, btVector3& point,
                                             btVector3& normal, btScalar& fraction) {
    RaycastQuery q;
    q.origin = ToGlm(from);
    q.layerMask = v.owner->groundLayers;
    q.ignore = v.chassis;
    RayCallback cb(*this, q, from);
    // The solids near the wheels are found once a sub-step for all of them; a ray outside the
    // bounds they were found for (none that Bullet casts) finds its own.
    btVector3 low = from, high = from;
    low.setMin(to);
    high.setMax(to);
    const bool inside = low.x() >= v.groundLow.x() && low.y() >= v.groundLow.y() &&
                        low.z() >= v.groundLow.z() && high.x() <= v.groundHigh.x() &&
                        high.y() <= v.groundHigh.y() && high.z() <= v.groundHigh.z();
    if (v.groundSubStep != subStepSerial_ || !inside)
        GatherWheelGround(v, from, to, cb);
    RaySegment ray(from, to);
    for (btCollisionObject* o : v.ground) {
        if (cb.m_closestHitFraction == btScalar(0))
            break;
        const btBroadphaseProxy* proxy = o->getBroadphaseHandle();
        if (TestAabbAgainstAabb2(low, high, proxy->m_aabbMin, proxy->m_aabbMax))
            MeetRay(*o, ray, cb);
    }
    if (!cb.collider)
        return nullptr;
    fraction = cb.m_closestHitFraction;
    point = from.lerp(to, fraction);
    normal = cb.normal.fuzzyZero() ? (from - to).normalized() : cb.normal.normalized();
    if (normal.dot(to - from) > 0)
        normal = -normal;
    return cb.m_collisionObject;
}

// ---------------------------------------------------------------------------------------------
// Vehicles

void* VehicleRaycaster::castRay(const btVector3& from, const btVector3& to,
                                btVehicleRaycasterResult& result) {
    const btCollisionObject* hit =
        world_.CastWheelRay(vehicle_, from, to, result.m_hitPointInWorld, result.m_hitNormalInWorld,
                            result.m_distFraction);
    // Steeper than the vehicle allows (a wall): no ground for this wheel.
    if (hit && result.m_hitNormalInWorld.getY() <
                   std::cos(vehicle_.owner->maxGroundSlope * SIMD_RADS_PER_DEG))
        return nullptr;
    return const_cast<btCollisionObject*>(hit);
}

namespace {

Rigidbody* ChassisOf(const HandleTable& handles, const VehicleEntry& v) {
    return static_cast<Rigidbody*>(static_cast<Component*>(handles.Resolve(v.chassisHandle)));
}

void ApplyWheelSettings(btWheelInfo& w, const WheelSettings& s, const btVector3& connection) {
    w.m_chassisConnectionPointCS = connection;
    w.m_suspensionRestLength1 = std::max(s.suspensionRestLength, 0.0f);
    w.m_maxSuspensionTravelCm = std::max(s.maxSuspensionTravel, 0.0f) * 100.0f;
    w.m_wheelsRadius = std::max(s.radius, 0.01f);
    w.m_suspensionStiffness = s.suspensionStiffness;
    w.m_wheelsDampingCompression = s.dampingCompression;
    w.m_wheelsDampingRelaxation = s.dampingRelaxation;
    w.m_maxSuspensionForce = s.maxSuspensionForce;
    w.m_frictionSlip = s.frictionSlip;
    w.m_rollInfluence = s.rollInfluence;
    w.m_bIsFrontWheel = s.front;
}

}  // namespace

void World::DetachVehicle(VehicleEntry& v) {
    if (v.vehicle)
        dynamics_->removeAction(v.vehicle.get());
    v.vehicle.reset();
    v.attachedTo = nullptr;
}

void World::AttachVehicles() {
    for (VehicleEntry* vp : vehicles_) {
        VehicleEntry& v = *vp;
        Rigidbody* chassis = ChassisOf(engine_.handles(), v);
        v.chassis = chassis;
        BodyEntry* b =
            chassis && chassis->entry_ && chassis->entry_->inWorld && !chassis->entry_->kinematic
                ? chassis->entry_
                : nullptr;
        bool current = v.vehicle && v.attachedTo == b && b && v.attachedRebuild == b->rebuilds &&
                       v.vehicle->getNumWheels() == static_cast<int>(v.wheels.size());
        if (current) {
            if (v.wheelsDirty) {
                for (int i = 0; i < v.vehicle->getNumWheels(); ++i) {
                    btVector3 conn =
                        ToBt(b->objectScale * v.wheels[i].connectionPoint - b->comOffset);
                    ApplyWheelSettings(v.vehicle->getWheelInfo(i), v.wheels[i], conn);
                }
                v.wheelsDirty = false;
            }
            continue;
        }
        DetachVehicle(v);
        if (!b)
            continue;
        if (!v.raycaster)
            v.raycaster = std::make_unique<VehicleRaycaster>(*this, v);
        v.vehicle = std::make_unique<btRaycastVehicle>(v.tuning, b->body.get(), v.raycaster.get());
        v.vehicle->setCoordinateSystem(0, 1, 2);
        b->body->forceActivationState(DISABLE_DEACTIVATION);
        for (const WheelSettings& s : v.wheels) {
            btVector3 conn = ToBt(b->objectScale * s.connectionPoint - b->comOffset);
            btWheelInfo& w =
                v.vehicle->addWheel(conn, btVector3(0, -1, 0), btVector3(-1, 0, 0),
                                    s.suspensionRestLength, s.radius, v.tuning, s.front);
            ApplyWheelSettings(w, s, conn);
        }
        v.vehicle->resetSuspension();
        dynamics_->addAction(v.vehicle.get());
        v.attachedTo = b;
        v.attachedRebuild = b->rebuilds;
        v.wheelsDirty = false;
    }
}

void World::ApplyVehicleControls(VehicleEntry& v, float sub) {
    for (int i = 0; i < v.vehicle->getNumWheels(); ++i) {
        v.vehicle->applyEngineForce(v.engineForce[i], i);
        // Bullet's brake is an impulse per step.
        v.vehicle->setBrake(std::max(v.brake[i], 0.0f) * sub, i);
        v.vehicle->setSteeringValue(v.steering[i], i);
    }
}

void World::ReadVehicleStates(VehicleEntry& v) {
    btRaycastVehicle& rv = *v.vehicle;
    // Bullet's own speed is the whole velocity's length; a falling car is not a fast car.
    v.forwardSpeed =
        static_cast<float>(rv.getRigidBody()->getLinearVelocity().dot(rv.getForwardVector()));
    const btTransform& chassis = rv.getChassisWorldTransform();
    glm::quat chassisRot = ToGlm(chassis.getRotation());
    for (int i = 0; i < rv.getNumWheels(); ++i) {
        const btWheelInfo& w = rv.getWheelInfo(i);
        WheelState& s = v.states[i];
        s.grounded = w.m_raycastInfo.m_isInContact;
        s.contactPoint = ToGlm(w.m_raycastInfo.m_contactPointWS);
        s.contactNormal = ToGlm(w.m_raycastInfo.m_contactNormalWS);
        s.suspensionLength = w.m_raycastInfo.m_suspensionLength;
        s.compression = w.getSuspensionRestLength() - w.m_raycastInfo.m_suspensionLength;
        s.steering = w.m_steering;
        s.spin = w.m_rotation;
        s.skid = w.m_skidInfo;
        // The wheel's centre, down its suspension from its mount on the chassis as it stands
        // now (a fast body's sweep may have moved it after the vehicle's step). Bullet's whole
        // wheel transform is not needed: the rotation is made below.
        const btVector3 mount = chassis(w.m_chassisConnectionPointCS);
        const btVector3 down = chassis.getBasis() * w.m_wheelDirectionCS;
        s.position = ToGlm(mount + down * w.m_raycastInfo.m_suspensionLength);
        s.rotation = chassisRot * glm::angleAxis(s.steering, glm::vec3(0, 1, 0)) *
                     glm::angleAxis(s.spin, glm::vec3(1, 0, 0));
    }
}

}  // namespace sl::physics_detail
