#pragma once
// What drives a car: throttle, steering and brake, from whichever source (keys, gamepad,
// on-screen controls, the autopilot, the automation driver).
namespace sl::vehicle {

struct CarInput {
    float throttle = 0.0f;  // -1 (reverse) .. 1 (full ahead)
    float steer = 0.0f;  // -1 (full left) .. 1 (full right), analog (stick, touch wheel, autopilot)
    float brake = 0.0f;  // 0 .. 1
    bool handbrake = false;
    // Steering from on/off controls (keys, touch buttons), -1 .. 1: the car eases it in and out.
    // Last, so that {throttle, steer, brake} still reads as it did.
    float keySteer = 0.0f;
};

// The two on-screen driving schemes; the choice holds for the whole run.
enum class ControlMode : int { TouchButtons, SteeringWheel };

class CarControls {
  public:
    static ControlMode mode();
    static void SetMode(ControlMode mode);
    // What the on-screen controls (DriveButtons, SteeringWheels) hold now; every player-driven
    // car adds it to its keys and gamepad.
    static CarInput onScreen();
};

}  // namespace sl::vehicle
