#include <effects/breakup/demo/camSlider.h>

#include <engine/core/Transform.h>
#include <engine/core/TypeRegistry.h>

void camSlider::camX() {
    if (!mainSlider)
        return;
    transform().SetLocalEulerDegrees({mainSlider->value() * range - 70.0f, 0.0f, 0.0f});
}

void camSlider::camY() {
    if (!mainSlider)
        return;
    transform().SetLocalEulerDegrees({0.0f, mainSlider->value() * range, 0.0f});
}

SL_REGISTER_COMPONENT(camSlider, "camSlider") {
    SL_FIELD(mainSlider);
    SL_FIELD(range);
    type.Handler("camX", &camSlider::camX);
    type.Handler("camY", &camSlider::camY);
}
