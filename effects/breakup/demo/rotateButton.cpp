#include <effects/breakup/demo/rotateButton.h>

#include <glm/gtc/quaternion.hpp>

#include <engine/core/TypeRegistry.h>

void rotateButton::onButton() {
    // Composed with its rotation: writing back decomposed angles would stick at 90 degrees of yaw.
    if (sl::Object* o = objectTransform.get()) o->transform().RotateLocal(glm::quat(glm::radians(rotation)));
}

SL_REGISTER_COMPONENT(rotateButton, "rotateButton") {
    SL_FIELD(objectTransform);
    SL_FIELD(rotation);
    type.Handler("onButton", &rotateButton::onButton);
}
