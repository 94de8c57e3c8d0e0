#pragma once
// props/: components placed on the courses: slow-motion zones, the flight detector, the
// decorative ramp car and small motion scripts. They act through the engine's global time scale,
// the physics step length, transforms and bodies; they know nothing of the play controller.
#include <engine/core/Component.h>

// A one-shot zone: whatever enters it sets the time scale (and a matching physics step) and the
// zone switches itself off.
class TimeSpeed : public sl::Component {
  public:
    float timeSpeed = 1.0f;

    void OnTriggerEntered(sl::Component& other) override;
};

// An empty marker courses may carry.
class IncreaseSpeed : public sl::Component {};
