/*
 * Sums what the on-screen driving controls hold now into one CarInput. CarControls::onScreen adds
 * up each held button and each wheel's steer, then clamps the totals to the ranges CarInput
 * states.
 */
#include <kit/vehicle/CarInput.h>

#include <algorithm>

#include <engine/core/Engine.h>
#include <kit/vehicle/DriveButton.h>
#include <kit/vehicle/SteeringWheel.h>

namespace sl::vehicle {

CarControls& CarControls::Of(Engine& engine) {
    return engine.GetOrMake<CarControls>();
}

CarInput CarControls::onScreen(Engine& engine) {
    CarInput in;
    for (const DriveButton* b : DriveButton::OnScreen(engine)) {
        if (!b->held())
            continue;
        switch (b->action) {
            case DriveAction::Throttle:
                in.throttle += 1.0f;
                break;
            case DriveAction::Brake:
                in.throttle -= 1.0f;
                break;  // brakes, then reverses once stopped
            case DriveAction::Left:
                in.keySteer -= 1.0f;
                break;
            case DriveAction::Right:
                in.keySteer += 1.0f;
                break;
            case DriveAction::Handbrake:
                in.handbrake = true;
                break;
        }
    }
    for (const SteeringWheel* w : SteeringWheel::OnScreen(engine)) in.steer += w->steer();
    // Clamping waits until the sums are complete, so opposite controls cancel: Throttle and Brake
    // held together give 1 - 1 = 0, while two held Throttle buttons give 2, cut to 1.
    in.throttle = std::clamp(in.throttle, -1.0f, 1.0f);
    in.steer = std::clamp(in.steer, -1.0f, 1.0f);
    in.keySteer = std::clamp(in.keySteer, -1.0f, 1.0f);
    return in;
}

}  // namespace sl::vehicle
