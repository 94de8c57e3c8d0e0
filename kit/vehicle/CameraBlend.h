#pragma once
// Switching between the car's cameras without a cut. Every vehicle camera reports the view it
// shows each frame to its engine; a camera switched on starts from the view the other one showed on
// the frame before and blends to its own over `duration` seconds of real time. The start view rides
// along with the car (its offset from the car is kept), so a fast car does not run away from it.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <engine/core/Handle.h>

namespace sl {
class Component;
class Object;
}  // namespace sl

namespace sl::vehicle {

struct CameraView {
    glm::vec3 position{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
};

class CameraBlend {
  public:
    // Starts a blend for `self` from the view the last other vehicle camera showed, if it showed
    // one on the last frame or the one before; else there is nothing to blend from.
    void Begin(const Component& self, const Object* car);
    // Cuts: no blend (a respawn, a new target).
    void Cancel() { left_ = 0.0f; }
    // The view to show: `own` blended from the start, `dt` s of real time on. Reports it as shown.
    CameraView Apply(const Component& self, const Object* car, const CameraView& own, float dt,
                     float duration);
    bool blending() const { return left_ > 0.0f; }

  private:
    glm::vec3 fromOffset_{0.0f};  // start position less the car's position
    glm::quat fromRotation_{1.0f, 0.0f, 0.0f, 0.0f};
    float left_ = 0.0f;  // share of the blend still to go, 1 .. 0
};

}  // namespace sl::vehicle
