#pragma once
// Position, rotation and scale of a scene object, local to its parent and in the world.
// World values are cached and recomputed when the object or an ancestor moves.
// Angles in the API are radians unless a name says Degrees.
#include <cstdint>
#include <memory>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace sl {

class Object;

// A body's last physics step, kept by the simulation: where the step began and where it ended.
// Frames fall between steps (a 20 ms step against a 16.7 ms frame, or slow motion), so a body is
// drawn between the two by the share of the next step that game time has already run through:
// it moves evenly on screen at any frame rate and time scale instead of in whole steps.
struct SteppedMotion {
    glm::vec3 fromPosition{0.0f};
    glm::quat fromRotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 toPosition{0.0f};
    glm::quat toRotation{1.0f, 0.0f, 0.0f, 0.0f};
    uint64_t step = 0;     // Time::physicsStepCount() of the step that ended at `to`
    uint64_t version = 0;  // the transform's version once `to` was written

    // The move to the drawn pose as last worked out (Transform::DrawOffset), and for which step,
    // version and share of the next step: every part carried by a body asks for the same one.
    struct DrawnOffset {
        uint64_t step = UINT64_MAX;
        uint64_t version = 0;
        float share = -1.0f;
        glm::vec3 from{0.0f}, to{0.0f};
        glm::quat turn{1.0f, 0.0f, 0.0f, 0.0f};
        glm::mat4 matrix{1.0f};  // the same move as one affine matrix
    };
    mutable DrawnOffset drawn;
};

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
    // Kept until the object or an ancestor moves: the children of a moved body (a car's wheels)
    // are placed in the world through it, one after another.
    const glm::mat4& worldToLocal() const;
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

    // Where the object is drawn: its pose above, moved along with the nearest body above it (or
    // itself) to where that body is drawn between its last two physics steps (SteppedMotion).
    // The same as the pose above for anything not carried by a moving body, for a body game code
    // has moved since the last step (a teleport is drawn at once where it went) and for a body
    // the last step did not move. Only drawing and the cameras that follow drawn things use it:
    // game code, triggers and the simulation read position() and rotation().
    glm::mat4 drawnLocalToWorld() const;
    // The same matrix written into `out`; true when it is not localToWorld()'s (the object is
    // drawn moved along with a body), so that a caller can keep what it made from that.
    bool DrawnLocalToWorld(glm::mat4& out) const;
    glm::vec3 drawnPosition() const;
    glm::quat drawnRotation() const;
    glm::vec3 drawnForward() const { return drawnRotation() * glm::vec3(0, 0, 1); }

    // The simulation's record of this object's body (made on first use), and its end when the
    // body leaves the simulation.
    SteppedMotion& steppedMotion();
    void ForgetSteppedMotion() { stepped_.reset(); }
    // For a camera that places itself from drawn poses: a moving body above it in the hierarchy
    // does not move it a second time.
    void SetPlacedFromDrawnPoses(bool placed) { placedFromDrawnPoses_ = placed; }

  private:
    Object& owner_;
    glm::vec3 localPosition_{0.0f};
    glm::quat localRotation_{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 localScale_{1.0f};
    mutable glm::mat4 world_{1.0f};
    mutable glm::mat4 inverseWorld_{1.0f};
    mutable bool worldDirty_ = true;
    mutable bool inverseKept_ = false;  // inverseWorld_ is world_'s inverse
    uint64_t version_ = 0;
    std::unique_ptr<SteppedMotion> stepped_;
    bool placedFromDrawnPoses_ = false;

    // The rigid move from the simulated pose to the drawn one, x -> to + turn * (x - from); null
    // when there is none.
    const SteppedMotion::DrawnOffset* DrawOffset() const;
};

}  // namespace sl
