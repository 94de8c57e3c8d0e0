#pragma once
// kit/vehicle: the car the player drives and what goes with it: the controller on ray-cast
// wheels, its tuning, the chase and car cameras, the on-screen control modes and an autopilot.
// Rules of the kit:
//   - It simulates nothing itself: the physics module moves the car; the kit sets forces.
//   - It knows no game: scene names, tags and play states belong to the game layer.
//   - Bullet stays in engine/physics; the kit uses its components and RaycastVehicle only.
//
// CarController needs a Rigidbody on its object (it adds one when there is none) and the car's
// colliders on the object or its children. Its `settings` tune it; `wheels` are the visual wheel
// objects (front-left, front-right, rear-left, rear-right; no colliders on them), which follow the
// simulated wheels and give their positions. Switching the controller off makes the car ignore
// every control and roll to a stop on a light brake.
#include <memory>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <engine/core/Component.h>
#include <engine/core/Handle.h>
#include <kit/vehicle/CarInput.h>
#include <kit/vehicle/CarSettings.h>

namespace sl {
class RaycastVehicle;
class Rigidbody;
}  // namespace sl

namespace sl::vehicle {

class CarController : public Component {
  public:
    CarController();
    ~CarController() override;

    CarSettings settings;
    std::vector<Handle<Object>> wheels;
    // Keys, gamepad and on-screen controls drive this car (the player's car).
    bool playerInput = true;
    // rad between repeats of the wheels' drawn pattern (the angle between two spokes); 0 = a
    // pattern that repeats only once a turn. The wheels are drawn turning by less than half of it
    // from one frame to the next, so that they are never seen turning backwards; a faster wheel
    // is drawn held to that and reads blurred (wheelBlur).
    float wheelPatternAngle = 0.0f;
    // Added to the player's controls: the autopilot, the automation driver and tests set it.
    CarInput input;

    // The engine's first active car with player input, or else its first active car.
    static CarController* Player(Engine& engine);

    // Holds `held` in `input` for `seconds` of game time, then clears it (automation's drive).
    void DriveFor(const CarInput& held, float seconds);
    bool driving() const { return driveLeft_ > 0.0f; }

    // Live state, from the last physics step.
    float speed() const;  // m/s along the car's forward axis, negative backwards
    int groundedWheels() const;
    bool airborne() const { return groundedWheels() == 0; }
    float airTime() const { return airTime_; }  // s since the last wheel left the ground
    float steerAngle() const { return steerAngle_; }
    // rad the front wheels may turn at the present speed (more while the handbrake is on)
    float steerLimit() const;
    // The share of a wheel's simulated spin that the drawing holds back (0 = drawn as it turns,
    // towards 1 = far faster than it is drawn: a model shows such a wheel blurred).
    float wheelBlur(int wheel) const;
    const CarInput& appliedInput() const { return applied_; }
    int flipRecoveries() const { return flipRecoveries_; }
    Rigidbody* body() const;
    RaycastVehicle* vehicle() const { return vehicle_.get(); }

    // Settings changed at run time take effect with this (mass, wheels, suspension, grip).
    void ApplySettings();

    void OnCreate() override;
    void OnEnable() override;
    void OnPhysicsStep() override;
    void OnDisable() override;
    void OnDestroy() override;

  private:
    struct WheelVisual {
        Handle<Object> object;
        glm::quat restRotation{1.0f, 0.0f, 0.0f, 0.0f};  // relative to the car
        // Where the wheel was last placed (world), and after which physics step.
        glm::vec3 placedPosition{0.0f};
        glm::quat placedRotation{1.0f, 0.0f, 0.0f, 0.0f};
        uint64_t placedStep = UINT64_MAX;
        float placedSpin = 0.0f;  // the simulated spin when last placed, rad
        float drawnSpin = 0.0f;   // rad, 0..2π
        float blur = 0.0f;
    };

    void Setup();
    void BuildWheels();
    CarInput GatherInput() const;
    void Drive(const CarInput& in, float dt);
    float EaseKeySteer(float eased, float target, float dt) const;
    void Stabilise(const CarInput& in, float dt);
    void RecoverFromFlip(float dt);
    void Coast();
    void LoosenRearGrip(bool loose);
    void HoldHandbrakeSpin(bool held);
    void PlaceWheelVisuals();
    float DrawnSpinStep(WheelVisual& v, float spin, uint64_t stepsSincePlaced) const;
    Routine FollowWheels();

    std::unique_ptr<RaycastVehicle> vehicle_;
    Handle<Rigidbody> body_;
    std::vector<WheelVisual> visuals_;
    std::vector<glm::vec3> connections_;  // per wheel, car local
    CarInput applied_;
    float steerAngle_ = 0.0f;
    float keySteer_ = 0.0f;   // the on/off steering controls, eased
    float wheelBase_ = 2.6f;  // m, front axle to rear axle as built
    float airTime_ = 0.0f;
    float flippedTime_ = 0.0f;
    int flipRecoveries_ = 0;
    float driveLeft_ = 0.0f;
    bool rearGripLoose_ = false;      // the handbrake's slide: the rear tyres' grip is cut
    float handbrakeHoldLeft_ = 0.0f;  // s the handbrake's spin is still held
    RoutineId wheelRoutine_ = 0;
};

}  // namespace sl::vehicle
