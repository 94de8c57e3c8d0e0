/*
 * Each press adds the step in `rotation` to the running angles kept for the target object; without
 * a target, a press does nothing.
 */
#include <effects/breakup/demo/rotateButton.h>

#include <glm/gtc/quaternion.hpp>

#include <engine/core/TypeRegistry.h>

namespace breakup {

void rotateButton::onButton() {
    if (sl::Object* o = objectTransform.get())
        angles_.Add(o->transform(), rotation);
}

}  // namespace breakup

SL_REGISTER_COMPONENT(breakup::rotateButton, "rotateButton") {
    SL_FIELD(objectTransform);
    SL_FIELD(rotation);
    type.Handler("onButton", &breakup::rotateButton::onButton);
}
