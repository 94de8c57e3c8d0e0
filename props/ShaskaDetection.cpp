#include <props/ShaskaDetection.h>

#include <engine/core/Engine.h>
#include <engine/core/TypeRegistry.h>
#include <engine/physics/Physics.h>

namespace {
void SetActive(const sl::Handle<sl::Object>& o, bool active) {
    if (o)
        o->SetActive(active);
}
}  // namespace

void ShaskaDetection::OnPhysicsStep() {
    glm::vec3 down = transform().rotation() * glm::vec3(0.0f, -1.0f, 0.0f);
    if (sl::Physics::Raycast(engine(), transform().position(), down, kGroundReach)) {
        isColliding = true;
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
    if (!isColliding) {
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
