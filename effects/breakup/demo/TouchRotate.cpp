/*
 * Each frame with exactly one touch, turns the object about its local axes by an amount taken from
 * the touch position.
 */
#include <effects/breakup/demo/TouchRotate.h>

#include <glm/gtc/quaternion.hpp>

#include <engine/core/Transform.h>
#include <engine/core/TypeRegistry.h>

namespace breakup {

void TouchRotate::OnFrame() {
    sl::Input& input = sl::Input::Of(engine());
    if (input.touchCount() != 1)
        return;
    touchZero = input.GetTouch(0);
    // Where the finger was last frame, measured from the screen corner.
    float m = glm::length(touchZero.position - touchZero.deltaPosition);
    // A finger resting at (300, 400) gives m = 500; with sensitivityY at 0.01 that is 5 degrees
    // about y, every frame.
    transform().RotateLocal(
        glm::quat(glm::radians(glm::vec3(m * sensitivityX, m * sensitivityY, m * sensitivityZ))));
}

}  // namespace breakup

SL_REGISTER_COMPONENT(breakup::TouchRotate, "TouchRotate") {
    SL_FIELD(sensitivityX);
    SL_FIELD(sensitivityY);
    SL_FIELD(sensitivityZ);
}
