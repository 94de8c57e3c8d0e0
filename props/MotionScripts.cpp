/*
 * Small per-frame movements of an object's own transform: facing a target, spinning and circling.
 * An unset target just means no turning to face it.
 */
#include <props/MotionScripts.h>

#include <engine/core/Engine.h>
#include <engine/core/TypeRegistry.h>

void LookAt::OnFirstFrame() {
    SetEnabled(true);
}

void LookAt::OnAfterFrame() {
    if (target)
        transform().LookAt(target->transform().position());
}

void RotateWheel::OnFrame() {
    transform().RotateLocal(glm::angleAxis(glm::radians(rotateSpeed), glm::vec3(1.0f, 0.0f, 0.0f)));
}

void CameraRotate::OnFrame() {
    if (rotateAround)
        transform().LookAt(rotateAround->transform().position());
    // Turning comes first, so right() is square to the line to the centre and the sideways steps
    // bend into a circle.
    transform().Translate(transform().right() * engine().time().deltaTime());
}

SL_REGISTER_COMPONENT(LookAt, "LookAt") {
    SL_FIELD(target);
}
SL_REGISTER_COMPONENT(RotateWheel, "RotateWheel") {
    SL_FIELD(rotateSpeed);
}
SL_REGISTER_COMPONENT(CameraRotate, "CameraRotate") {
    SL_FIELD(rotateAround);
}
