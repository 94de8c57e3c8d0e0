/*
 * Gives game code access to a simulated body whether or not it is in the world at the moment.
 * Calls go straight to the Bullet body while it is live; otherwise velocities are kept in pending
 * fields and poses come from the object's transform. Continuous forces and move targets are only
 * stored here, for the world to apply at the next step, while impulses and velocity changes act at
 * once. Enabling and disabling register and unregister the body with the system, if the engine has
 * one.
 */
#include <engine/physics/Rigidbody.h>

#include <engine/core/Engine.h>
#include <engine/core/Object.h>
#include <engine/core/TypeRegistry.h>
#include <engine/physics/PhysicsSystem.h>
#include <engine/physics/internal/World.h>

namespace sl {

using physics_detail::ToBt;
using physics_detail::ToGlm;

namespace {
// Returns the Bullet body only if it exists and is in the world. An entry alone is not enough, so
// callers test this result rather than entry_.
btRigidBody* Live(physics_detail::BodyEntry* e) {
    return e && e->body && e->inWorld ? e->body.get() : nullptr;
}
}  // namespace

Rigidbody::~Rigidbody() {
    // The system may already be gone when the component is destroyed, hence the lookup before
    // unregistering.
    if (registered_) {
        if (PhysicsSystem* s = engine().Get<PhysicsSystem>())
            s->world().Unregister(*this);
    }
}

void Rigidbody::OnEnable() {
    if (PhysicsSystem* s = engine().Get<PhysicsSystem>())
        s->world().Register(*this);
}

void Rigidbody::OnDisable() {
    if (PhysicsSystem* s = engine().Get<PhysicsSystem>())
        s->world().Unregister(*this);
    object().transform().ForgetSteppedMotion();  // drawn where it is from now on
}

glm::vec3 Rigidbody::velocity() const {
    if (btRigidBody* b = Live(entry_))
        return ToGlm(b->getLinearVelocity());
    return pendingVelocity_;
}

void Rigidbody::SetVelocity(const glm::vec3& v) {
    if (btRigidBody* b = Live(entry_)) {
        // A velocity set on a live kinematic body is dropped, because its motion comes from
        // MovePosition and MoveRotation.
        if (entry_->kinematic)
            return;
        b->setLinearVelocity(ToBt(v));
        // Bullet does not move a sleeping body, so without waking it the new velocity would show
        // no effect.
        b->activate();
    } else {
        pendingVelocity_ = v;
    }
}

glm::vec3 Rigidbody::angularVelocity() const {
    if (btRigidBody* b = Live(entry_))
        return ToGlm(b->getAngularVelocity());
    return pendingAngularVelocity_;
}

void Rigidbody::SetAngularVelocity(const glm::vec3& w) {
    if (btRigidBody* b = Live(entry_)) {
        if (entry_->kinematic)
            return;
        b->setAngularVelocity(ToBt(w));
        b->activate();
    } else {
        pendingAngularVelocity_ = w;
    }
}

glm::vec3 Rigidbody::GetPointVelocity(const glm::vec3& worldPoint) const {
    // Bullet wants the point as an offset from the centre of mass in world axes, despite the name
    // of the call.
    if (btRigidBody* b = Live(entry_))
        return ToGlm(b->getVelocityInLocalPoint(ToBt(worldPoint) - b->getCenterOfMassPosition()));
    // The same rule by hand, v + w × r: a spin of 2 rad/s about +Y at 3 m along +X adds (0, 0, -6)
    // m/s.
    return pendingVelocity_ + glm::cross(pendingAngularVelocity_, worldPoint - worldCenterOfMass());
}

void Rigidbody::AddForce(const glm::vec3& force, ForceMode mode) {
    btRigidBody* b = Live(entry_);
    // Either sign of being kinematic is enough to refuse. The entry holds what the world last
    // applied, and the field may have changed since.
    bool dynamic = !(b && entry_->kinematic) && !isKinematic;
    if (!dynamic)
        return;
    switch (mode) {
        case ForceMode::Force:
            // Forces add up until the world applies them: calls with 100 N and 50 N along one axis
            // make 150 N.
            force_ += force;
            break;
        case ForceMode::Acceleration:
            acceleration_ += force;
            break;
        case ForceMode::Impulse:
            if (b) {
                b->applyCentralImpulse(ToBt(force));
                b->activate();
            } else {
                // Turns the impulse into a speed: 10 N·s on 2 kg adds 5 m/s. The mass floor avoids
                // a division by zero.
                pendingVelocity_ += force / std::max(mass, 1e-4f);
            }
            break;
        case ForceMode::VelocityChange:
            if (b) {
                b->setLinearVelocity(b->getLinearVelocity() + ToBt(force));
                b->activate();
            } else {
                pendingVelocity_ += force;
            }
            break;
    }
}

void Rigidbody::AddTorque(const glm::vec3& torque, ForceMode mode) {
    btRigidBody* b = Live(entry_);
    bool dynamic = !(b && entry_->kinematic) && !isKinematic;
    if (!dynamic)
        return;
    switch (mode) {
        case ForceMode::Force:
            // Torque is summed separately from angular acceleration, because only the former
            // depends on the body's inertia.
            torque_ += torque;
            break;
        case ForceMode::Acceleration:
            angularAcceleration_ += torque;
            break;
        case ForceMode::Impulse:
            if (b) {
                b->applyTorqueImpulse(ToBt(torque));
                b->activate();
            }
            break;
        case ForceMode::VelocityChange:
            if (b) {
                b->setAngularVelocity(b->getAngularVelocity() + ToBt(torque));
                b->activate();
            } else {
                pendingAngularVelocity_ += torque;
            }
            break;
    }
}

void Rigidbody::AddForceAtPosition(const glm::vec3& force, const glm::vec3& worldPoint,
                                   ForceMode mode) {
    btRigidBody* b = Live(entry_);
    if ((b && entry_->kinematic) || isKinematic)
        return;
    // The lever arm runs from the centre of mass, not the object's origin, so a push through the
    // centre causes no spin.
    glm::vec3 arm = worldPoint - worldCenterOfMass();
    switch (mode) {
        case ForceMode::Force:
            force_ += force;
            torque_ += glm::cross(arm, force);
            break;
        case ForceMode::Acceleration:
            acceleration_ += force;
            // torque_ is in N·m, so the acceleration is first made a force. With 1000 kg, 2 m/s²
            // at a right angle to a 0.5 m arm gives 1000 N·m.
            torque_ += glm::cross(arm, force * mass);
            break;
        case ForceMode::Impulse:
        case ForceMode::VelocityChange: {
            // Both modes become an impulse here: a change of 2 m/s on 1000 kg is 2000 N·s.
            glm::vec3 impulse = mode == ForceMode::Impulse ? force : force * mass;
            if (b) {
                b->applyImpulse(ToBt(impulse), ToBt(arm));
                b->activate();
            } else {
                pendingVelocity_ += impulse / std::max(mass, 1e-4f);
            }
            break;
        }
    }
}

void Rigidbody::MovePosition(const glm::vec3& position) {
    // Position and rotation have their own flags, so one can be set without the other. A later
    // call before the step replaces the target.
    hasMovePosition_ = true;
    movePosition_ = position;
}

void Rigidbody::MoveRotation(const glm::quat& rotation) {
    hasMoveRotation_ = true;
    moveRotation_ = rotation;
}

glm::vec3 Rigidbody::position() const {
    if (btRigidBody* b = Live(entry_)) {
        const btTransform& w = b->getWorldTransform();
        // Bullet's origin is the centre of mass, so the rotated offset is taken off to get the
        // object's origin. With an offset of 0.5 m up and the centre at height 2, that is 1.5
        // upright and 2.5 upside down.
        return ToGlm(w.getOrigin()) - ToGlm(w.getRotation()) * entry_->comOffset;
    }
    return transform().position();
}

glm::quat Rigidbody::rotation() const {
    if (btRigidBody* b = Live(entry_))
        return ToGlm(b->getWorldTransform().getRotation());
    return transform().rotation();
}

glm::vec3 Rigidbody::worldCenterOfMass() const {
    if (btRigidBody* b = Live(entry_))
        return ToGlm(b->getCenterOfMassPosition());
    return transform().TransformPoint(centerOfMass);
}

bool Rigidbody::IsSleeping() const {
    btRigidBody* b = Live(entry_);
    // A body outside the world does not count as sleeping.
    return b && !b->isActive();
}

void Rigidbody::WakeUp() {
    // Passing true wakes kinematic bodies too, which a plain activate() leaves as they are.
    if (btRigidBody* b = Live(entry_))
        b->activate(true);
}

// Only settings are registered; velocities, summed forces and move targets are run-time state and
// stay out.
SL_REGISTER_COMPONENT(Rigidbody, "Rigidbody") {
    SL_FIELD(mass);
    SL_FIELD(isKinematic);
    SL_FIELD(useGravity);
    SL_FIELD(drag);
    SL_FIELD(angularDrag);
    SL_FIELD(centerOfMass);
    SL_FIELD(continuousCollision);
    SL_FIELD(freeze);
}

}  // namespace sl
