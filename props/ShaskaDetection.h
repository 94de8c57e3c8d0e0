#pragma once
#include <engine/core/Component.h>

// Watches for ground below the car: half a second (game time) after the car leaves the ground it
// switches from the chase camera to the car camera and halves the speed of time; the first physics
// step with ground within reach switches back. A car whose controller is off (fallen into a fail
// zone, past the finish) is kept on the chase camera at normal speed.
class ShaskaDetection : public sl::Component {
  public:
    bool isColliding = false;
    sl::Handle<sl::Object> carCam;
    sl::Handle<sl::Object> chaseCam;
    float currentTime = 0.0f;

    static constexpr float kGroundReach = 5.0f;  // m
    static constexpr double kFlightDelay = 0.5;  // s of game time

    void OnPhysicsStep() override;

  private:
    sl::Routine WaitForCaFly();
};
