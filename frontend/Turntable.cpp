/*
 * Turns its object each frame by speed times frame time: 90 degrees per second over 0.1 s gives 9
 * degrees.
 */
#include <frontend/Turntable.h>

#include <glm/gtc/quaternion.hpp>

#include <engine/core/Engine.h>
#include <engine/core/Transform.h>
#include <engine/core/TypeRegistry.h>

void Turntable::OnFrame() {
    float degrees = degreesPerSecond * engine().time().deltaTime();
    // Multiplying from the left turns about the parent's Y axis, not the object's own.
    transform().SetLocalRotation(
        glm::angleAxis(glm::radians(degrees), glm::vec3(0.0f, 1.0f, 0.0f)) *
        transform().localRotation());
}

SL_REGISTER_COMPONENT(Turntable, "Turntable") {
    SL_FIELD(degreesPerSecond);
}
