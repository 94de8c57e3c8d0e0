#include <effects/breakup/demo/rotateButton.h>

#include <glm/gtc/quaternion.hpp>

#include <engine/core/TypeRegistry.h>

void rotateButton::onButton() {
    if (sl::Object* o = objectTransform.get())
        angles_.Add(o->transform(), rotation);
}

SL_REGISTER_COMPONENT(rotateButton, "rotateButton") {
    SL_FIELD(objectTransform);
    SL_FIELD(rotation);
    type.Handler("onButton", &rotateButton::onButton);
}
