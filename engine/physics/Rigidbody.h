#pragma once
// A body moved by the simulation (or, when kinematic, by game code through MovePosition and
// MoveRotation). Its shape is the compound of the colliders on its object and on the children
// below it that have no Rigidbody of their own. The body's frame is the object's pose; the centre
// of mass sits at `centerOfMass` in the object's local space.
#include <cstdint>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <engine/core/Component.h>

namespace sl {

namespace physics_detail {
struct BodyEntry;
class World;
}  // namespace physics_detail

enum class ForceMode : uint8_t {
    Force,           // N (or N·m), spread over the coming physics step
    Acceleration,    // m/s² (or rad/s²), over the step, whatever the mass
    Impulse,         // N·s (or N·m·s), at once
    VelocityChange,  // m/s (or rad/s), at once, whatever the mass
};

// Bits of Rigidbody::freeze.
enum RigidbodyFreeze : uint32_t {
    kFreezePositionX = 1u << 0,
    kFreezePositionY = 1u << 1,
    kFreezePositionZ = 1u << 2,
    kFreezeRotationX = 1u << 3,
    kFreezeRotationY = 1u << 4,
    kFreezeRotationZ = 1u << 5,
    kFreezePosition = kFreezePositionX | kFreezePositionY | kFreezePositionZ,
    kFreezeRotation = kFreezeRotationX | kFreezeRotationY | kFreezeRotationZ,
};

class Rigidbody : public Component {
  public:
    ~Rigidbody() override;

    float mass = 1.0f;         // kg
    bool isKinematic = false;  // moved by game code only; pushes others, feels nothing
    bool useGravity = true;
    float drag = 0.0f;                 // 1/s: linear speed decays as exp(-drag · t)
    float angularDrag = 0.05f;         // 1/s: the same for the spin
    glm::vec3 centerOfMass{0.0f};      // m, in the object's local space
    bool continuousCollision = false;  // sweeps fast moves so that thin walls cannot be skipped
    uint32_t freeze = 0;               // RigidbodyFreeze bits, in world axes

    // World-space velocities (m/s, rad/s). Set values are kept while the body is outside the world.
    glm::vec3 velocity() const;
    void SetVelocity(const glm::vec3& v);
    glm::vec3 angularVelocity() const;
    void SetAngularVelocity(const glm::vec3& w);
    // Velocity of a world point moving with the body.
    glm::vec3 GetPointVelocity(const glm::vec3& worldPoint) const;

    void AddForce(const glm::vec3& force, ForceMode mode = ForceMode::Force);
    // An instantaneous push, N·s: the velocity changes by impulse / mass at once.
    void AddImpulse(const glm::vec3& impulse) { AddForce(impulse, ForceMode::Impulse); }
    void AddTorque(const glm::vec3& torque, ForceMode mode = ForceMode::Force);
    void AddForceAtPosition(const glm::vec3& force, const glm::vec3& worldPoint,
                            ForceMode mode = ForceMode::Force);

    // Kinematic bodies travel there during the next physics step (so that what they push gets
    // pushed); other bodies are put there at the start of it, keeping their velocity.
    void MovePosition(const glm::vec3& position);
    void MoveRotation(const glm::quat& rotation);

    // The simulated pose of the object (the transform between steps).
    glm::vec3 position() const;
    glm::quat rotation() const;
    glm::vec3 worldCenterOfMass() const;

    bool IsSleeping() const;
    void WakeUp();
    bool inWorld() const { return entry_ != nullptr; }

    void OnEnable() override;
    void OnDisable() override;

  private:
    friend class physics_detail::World;

    physics_detail::BodyEntry* entry_ = nullptr;
    bool registered_ = false;

    // Kept for the world to apply at the next step (and while the body is not in the world).
    glm::vec3 pendingVelocity_{0.0f};
    glm::vec3 pendingAngularVelocity_{0.0f};
    glm::vec3 force_{0.0f};                // N, world
    glm::vec3 torque_{0.0f};               // N·m, world
    glm::vec3 acceleration_{0.0f};         // m/s², world
    glm::vec3 angularAcceleration_{0.0f};  // rad/s², world
    bool hasMovePosition_ = false;
    bool hasMoveRotation_ = false;
    glm::vec3 movePosition_{0.0f};
    glm::quat moveRotation_{1.0f, 0.0f, 0.0f, 0.0f};
};

}  // namespace sl
