/*
 * Applies the step to its own transform on a game-time beat. clickOn() steps at once and sets when
 * the next step is due, and OnFrame() takes those that have come due.
 */
#include <effects/breakup/demo/rotation.h>

#include <glm/gtc/quaternion.hpp>

#include <engine/core/Engine.h>
#include <engine/core/Transform.h>
#include <engine/core/TypeRegistry.h>

namespace breakup {

void rotation::Step() {
    angles_.Add(transform(), glm::vec3(xRotation, yRotation, zRotation));
}

void rotation::clickOn() {
    repeating_ = true;
    Step();
    nextStep_ = engine().time().time() + kStepSeconds;
}

void rotation::clickOff() {
    repeating_ = false;
}

void rotation::OnEnable() {
    clickOn();
}
void rotation::OnDisable() {
    clickOff();
}

void rotation::OnFrame() {
    if (!repeating_)
        return;
    double now = engine().time().time();
    // One pass per step due, so a 0.05 s frame takes two or three. The tiny margin stops rounding
    // from delaying a step.
    while (now + 1e-7 >= nextStep_) {
        Step();
        nextStep_ += kStepSeconds;
    }
}

}  // namespace breakup

SL_REGISTER_COMPONENT(breakup::rotation, "rotation") {
    SL_FIELD(xRotation);
    SL_FIELD(yRotation);
    SL_FIELD(zRotation);
    type.Handler("clickOn", &breakup::rotation::clickOn);
    type.Handler("clickOff", &breakup::rotation::clickOff);
}
