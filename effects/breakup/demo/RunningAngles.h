#pragma once
// The local angles a demo rotator adds to, step by step. It keeps its own running angles:
// reading them back out of the rotation every step sticks at 90 degrees of yaw, and composing
// turns about the local axes changes tilted and multi-axis turns. When something else has turned
// the object since the last step, the angles start again from where the object is.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <engine/core/Transform.h>

namespace breakup {

class RunningAngles {
  public:
    void Add(sl::Transform& t, const glm::vec3& degrees) {
        if (!started_ || t.localRotation() != written_) {
            angles_ = t.localEulerDegrees();
            started_ = true;
        }
        angles_ += degrees;
        t.SetLocalEulerDegrees(angles_);
        written_ = t.localRotation();
    }

  private:
    glm::vec3 angles_{0.0f};
    glm::quat written_{1.0f, 0.0f, 0.0f, 0.0f};
    bool started_ = false;
};

}  // namespace breakup
