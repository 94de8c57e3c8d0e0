#include <props/ShaskaDetection.h>

#include <engine/core/Engine.h>
#include <engine/core/TypeRegistry.h>
#include <engine/physics/Physics.h>
#include <kit/vehicle/CarController.h>

namespace {
void SetActive(const sl::Handle<sl::Object>& o, bool active) {
    if (o)
        o->SetActive(active);
}

// A car nobody drives any more has its controller switched off: it fell into a fail zone, or
// crossed the finish. An object without a controller counts as driven.
bool Driven(const sl::Object& car) {
    const auto* controller = car.GetComponent<sl::vehicle::CarController>();
    return !controller || controller->enabled();
}
}  // namespace

void ShaskaDetection::OnPhysicsStep() {
    glm::vec3 down = transform().rotation() * glm::vec3(0.0f, -1.0f, 0.0f);
    const bool ground = sl::Physics::Raycast(engine(), transform().position(), down, kGroundReach);
    // A car that nobody drives is watched from the chase camera at normal speed, as on the
    // ground: the car's own camera would ride a fallen car down into the void, in slow motion,
    // under the revive and fail panels.
    if (ground || !Driven(object())) {
        isColliding = ground;
        SetActive(chaseCam, true);
        SetActive(carCam, false);
        engine().time().SetTimeScale(1.0f);
    } else {
        // Each airborne step starts its own check; each looks at the latest step's result.
        StartCoroutine(WaitForCaFly());
        isColliding = false;
    }
}

sl::Routine ShaskaDetection::WaitForCaFly() {
    co_await sl::WaitGameSeconds(kFlightDelay);
    if (!isColliding && Driven(object())) {
        SetActive(chaseCam, false);
        SetActive(carCam, true);
        engine().time().SetTimeScale(0.5f);
    }
}

SL_REGISTER_COMPONENT(ShaskaDetection, "ShaskaDetection") {
    SL_FIELD(isColliding);
    SL_FIELD(carCam);
    SL_FIELD(chaseCam);
    SL_FIELD(currentTime);
}
