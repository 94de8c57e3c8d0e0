#include <kit/vehicle/CarCamera.h>

#include <engine/core/Object.h>
#include <engine/core/TypeRegistry.h>
#include <kit/vehicle/ChaseCamera.h>

namespace sl::vehicle {

void CarCamera::OnEnable() { Place(); }

void CarCamera::OnAfterFrame() { Place(); }

void CarCamera::Place() {
    Object* car = target.get();
    if (!car) car = object().parent();
    if (!car) return;
    const Transform& ct = car->transform();
    // The car's frame without its roll: forward as it is, up from the world.
    glm::vec3 forward = ct.forward();
    glm::quat frame = LookRotation(forward, glm::vec3(0.0f, 1.0f, 0.0f));
    glm::vec3 pos = ct.position() + frame * offset;
    glm::vec3 look = ct.position() + forward * lookAhead + frame * glm::vec3(0.0f, lookHeight, 0.0f);
    object().transform().SetPositionAndRotation(pos, LookRotation(look - pos, frame * glm::vec3(0.0f, 1.0f, 0.0f)));
}

}  // namespace sl::vehicle

SL_REGISTER_COMPONENT(sl::vehicle::CarCamera, "CarCamera") {
    using namespace sl;
    using namespace sl::vehicle;
    SL_FIELD(target);
    SL_FIELD(offset);
    SL_FIELD(lookAhead);
    SL_FIELD(lookHeight);
}

