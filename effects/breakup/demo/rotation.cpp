#include <effects/breakup/demo/rotation.h>

#include <engine/core/Transform.h>
#include <engine/core/TypeRegistry.h>

void rotation::Step() {
    transform().SetLocalEulerDegrees(transform().localEulerDegrees() + glm::vec3(xRotation, yRotation, zRotation));
}

sl::Routine rotation::Repeat() {
    for (;;) {
        Step();
        co_await sl::WaitGameSeconds(kStepSeconds);
    }
}

void rotation::clickOn() {
    if (repeat_) StopCoroutine(repeat_);
    repeat_ = StartCoroutine(Repeat());
}

void rotation::clickOff() {
    if (repeat_) StopCoroutine(repeat_);
    repeat_ = 0;
}

void rotation::OnEnable() { clickOn(); }
void rotation::OnDisable() { clickOff(); }

SL_REGISTER_COMPONENT(rotation, "rotation") {
    type.Field("xRotation", &rotation::xRotation);
    type.Field("yRotation", &rotation::yRotation);
    type.Field("zRotation", &rotation::zRotation);
    type.Handler("clickOn", &rotation::clickOn);
    type.Handler("clickOff", &rotation::clickOff);
}
