/*
 * Two handlers turn a slider's value into a rotation of the object.
 */
#include <effects/breakup/demo/camSlider.h>

#include <engine/core/Transform.h>
#include <engine/core/TypeRegistry.h>

namespace breakup {

void camSlider::camX() {
    if (!mainSlider)
        return;
    // With range 360, a value of 0.5 gives 110 degrees. The other two angles are set to zero, so
    // camX and camY undo each other's turn.
    transform().SetLocalEulerDegrees({mainSlider->value() * range - 70.0f, 0.0f, 0.0f});
}

void camSlider::camY() {
    if (!mainSlider)
        return;
    transform().SetLocalEulerDegrees({0.0f, mainSlider->value() * range, 0.0f});
}

}  // namespace breakup

SL_REGISTER_COMPONENT(breakup::camSlider, "camSlider") {
    SL_FIELD(mainSlider);
    SL_FIELD(range);
    type.Handler("camX", &breakup::camSlider::camX);
    type.Handler("camY", &breakup::camSlider::camY);
}
