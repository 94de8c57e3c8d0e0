#include <effects/breakup/demo/rotateButton.h>

#include <engine/core/TypeRegistry.h>

void rotateButton::onButton() {
    if (sl::Object* o = objectTransform.get()) {
        o->transform().SetLocalEulerDegrees(o->transform().localEulerDegrees() + rotation);
    }
}

SL_REGISTER_COMPONENT(rotateButton, "rotateButton") {
    type.Field("objectTransform", &rotateButton::objectTransform);
    type.Field("rotation", &rotateButton::rotation);
    type.Handler("onButton", &rotateButton::onButton);
}
