/*
 * Turns entering a trigger into a change of the engine's time scale and physics step.
 */
#include <engine/core/Time.h>
#include <props/TimeSpeed.h>

#include <engine/core/Engine.h>
#include <engine/core/TypeRegistry.h>

void TimeSpeed::OnTriggerEntered(sl::Component&) {
    sl::Time& time = engine().time();
    time.SetTimeScale(timeSpeed);
    // Uses the scale read back from the engine, so the step matches what was really set.
    time.SetPhysicsStepLength(sl::Time::StepLengthForTimeScale(time.timeScale()));
    object().SetActive(false);
}

// The engine's whole time-scale range: 0 stops time, 1 is normal speed.
SL_REGISTER_COMPONENT(TimeSpeed, "TimeSpeed") {
    SL_FIELD(timeSpeed).Range(0.0, sl::Time::kMaxTimeScale);
}
SL_REGISTER_COMPONENT(IncreaseSpeed, "IncreaseSpeed") {}
