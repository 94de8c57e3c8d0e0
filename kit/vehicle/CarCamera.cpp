#include <kit/vehicle/CarCamera.h>

#include <engine/core/Engine.h>
#include <engine/core/Object.h>
#include <engine/core/TypeRegistry.h>
#include <kit/vehicle/ChaseCamera.h>

namespace sl::vehicle {

namespace {
Object* CarOf(const CarCamera& camera) {
    Object* car = camera.target.get();
    return car ? car : camera.object().parent();
}
}  // namespace

void CarCamera::OnEnable() {
    blend_.Begin(*this, CarOf(*this));
    Place(0.0f);
}

void CarCamera::OnAfterFrame() {
    Place(engine().time().unscaledDeltaTime());
}

void CarCamera::Place(float dt) {
    Object* car = CarOf(*this);
    if (!car)
        return;
    // Placed from where the car is drawn (between physics steps), so that the car and the world
    // move evenly in the view; being the car's child, it must not be moved along a second time.
    const Transform& ct = car->transform();
    object().transform().SetPlacedFromDrawnPoses(true);
    const glm::vec3 carAt = ct.drawnPosition();
    // The car's frame without its roll: forward as it is, up from the world.
    glm::vec3 forward = ct.drawnForward();
    glm::quat frame = LookRotation(forward, glm::vec3(0.0f, 1.0f, 0.0f));
    glm::vec3 pos = carAt + frame * offset;
    glm::vec3 look = carAt + forward * lookAhead + frame * glm::vec3(0.0f, lookHeight, 0.0f);
    CameraView shown = blend_.Apply(
        *this, car, {pos, LookRotation(look - pos, frame * glm::vec3(0.0f, 1.0f, 0.0f))}, dt,
        blendTime);
    shown = shake.Apply(shown, dt);
    object().transform().SetPositionAndRotation(shown.position, shown.rotation);
}

}  // namespace sl::vehicle

SL_REGISTER_COMPONENT(sl::vehicle::CarCamera, "CarCamera") {
    using namespace sl;
    using namespace sl::vehicle;
    SL_FIELD(target);
    SL_FIELD(offset);
    SL_FIELD(lookAhead);
    SL_FIELD(lookHeight);
    SL_FIELD(blendTime);
}
