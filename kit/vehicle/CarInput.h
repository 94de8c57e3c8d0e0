#pragma once
// What drives a car: throttle, steering and brake, from whichever source (keys, gamepad,
// on-screen controls, the autopilot, the automation driver).
#include <vector>

namespace sl {
class Engine;
}

namespace sl::vehicle {

class DriveButton;
class SteeringWheel;

struct CarInput {
    float throttle = 0.0f;  // -1 (reverse) .. 1 (full ahead)
    float steer = 0.0f;  // -1 (full left) .. 1 (full right), analog (stick, touch wheel, autopilot)
    float brake = 0.0f;  // 0 .. 1
    bool handbrake = false;
    // Steering from on/off controls (keys, touch buttons), -1 .. 1: the car eases it in and out.
    // Last, so that {throttle, steer, brake} still reads as it did.
    float keySteer = 0.0f;
};

// The two on-screen driving schemes; the choice holds for the whole run of an engine.
enum class ControlMode : int { TouchButtons, SteeringWheel };

// One engine's on-screen driving: the scheme chosen and the controls on screen now.
class CarControls {
  public:
    static CarControls& Of(Engine& engine);

    static ControlMode mode(Engine& engine) { return Of(engine).mode_; }
    static void SetMode(Engine& engine, ControlMode mode) { Of(engine).mode_ = mode; }
    // What the on-screen controls (DriveButtons, SteeringWheels) hold now; every player-driven
    // car adds it to its keys and gamepad.
    static CarInput onScreen(Engine& engine);

  private:
    friend class DriveButton;
    friend class SteeringWheel;
    ControlMode mode_ = ControlMode::TouchButtons;
    std::vector<DriveButton*> buttons_;  // enabled on active objects, in the order they came
    std::vector<SteeringWheel*> wheels_;
};

}  // namespace sl::vehicle
