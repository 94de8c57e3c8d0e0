#pragma once
// Position, rotation and scale of a scene object, local to its parent and in the world.
// World values are cached and recomputed when the object or an ancestor moves.
// Angles in the API are radians unless a name says Degrees.
#include <cstdint>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace sl {

class Object;

class Transform {
  public:
    explicit Transform(Object& owner) : owner_(owner) {}

    // Local to the parent.
    const glm::vec3& localPosition() const { return localPosition_; }
    const glm::quat& localRotation() const { return localRotation_; }
    const glm::vec3& localScale() const { return localScale_; }
    void SetLocalPosition(const glm::vec3& p);
    void SetLocalRotation(const glm::quat& q);
    void SetLocalScale(const glm::vec3& s);
    void SetLocalEulerDegrees(const glm::vec3& degrees);
    glm::vec3 localEulerDegrees() const;

    // World space.
    glm::vec3 position() const;
    glm::quat rotation() const;
    glm::vec3 lossyScale() const;
    void SetPosition(const glm::vec3& p);
    void SetRotation(const glm::quat& q);
    void SetPositionAndRotation(const glm::vec3& p, const glm::quat& q);
    glm::vec3 eulerDegrees() const;

    const glm::mat4& localToWorld() const;
    glm::mat4 worldToLocal() const { return glm::inverse(localToWorld()); }
    glm::mat4 localMatrix() const;

    glm::vec3 forward() const { return rotation() * glm::vec3(0, 0, 1); }
    glm::vec3 right() const { return rotation() * glm::vec3(1, 0, 0); }
    glm::vec3 up() const { return rotation() * glm::vec3(0, 1, 0); }

    glm::vec3 TransformPoint(const glm::vec3& p) const;
    glm::vec3 InverseTransformPoint(const glm::vec3& p) const;
    glm::vec3 TransformDirection(const glm::vec3& d) const { return rotation() * d; }

    void Translate(const glm::vec3& worldDelta) { SetPosition(position() + worldDelta); }
    // Rotates about the object's own axes.
    void RotateLocal(const glm::quat& q) { SetLocalRotation(localRotation_ * q); }
    // Turns the object so that its forward (+Z) points at `worldPoint`, its up as close to
    // `worldUp` as it can be. Does nothing when the point is where the object is.
    void LookAt(const glm::vec3& worldPoint, const glm::vec3& worldUp = {0.0f, 1.0f, 0.0f});

    // Moves on every change of this transform or an ancestor's; systems that mirror transforms
    // (physics, rendering caches) compare it with the value they last saw.
    uint64_t version() const { return version_; }

    // Called by the hierarchy when the parent changes.
    void MarkWorldDirty();

  private:
    Object& owner_;
    glm::vec3 localPosition_{0.0f};
    glm::quat localRotation_{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 localScale_{1.0f};
    mutable glm::mat4 world_{1.0f};
    mutable bool worldDirty_ = true;
    uint64_t version_ = 0;
};

}  // namespace sl
