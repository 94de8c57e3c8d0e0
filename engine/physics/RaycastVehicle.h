#pragma once
// A car on ray-cast wheels: each wheel is a suspension spring along the body's down axis with a
// ray that finds the ground, and tyre forces at the contact. It turns a Rigidbody (the chassis)
// into a vehicle; the owner sets engine force, brake and steering per wheel. The chassis frame:
// +X right, +Y up, +Z forward; positive steering turns towards +X.
//
// The vehicle follows its chassis in and out of the world: while the chassis is outside it
// holds its settings and does nothing.
#include <memory>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <engine/physics/Physics.h>

namespace sl {

class Rigidbody;
namespace physics_detail {
struct VehicleEntry;
class World;
}  // namespace physics_detail

struct WheelSettings {
    glm::vec3 connectionPoint{0.0f};  // m, chassis object's local space: the top of the spring
    float radius = 0.35f;             // m
    float suspensionRestLength =
        0.3f;  // m: spring length with no load; the ray reaches this + radius
    float maxSuspensionTravel = 0.25f;    // m: how far the spring may compress or extend from rest
    float suspensionStiffness = 30.0f;    // N per m of compression per kg of chassis (1/s²)
    float dampingCompression = 2.5f;      // N·s per m per kg (1/s), while compressing
    float dampingRelaxation = 3.5f;       // N·s per m per kg (1/s), while extending
    float maxSuspensionForce = 40000.0f;  // N per wheel
    float frictionSlip = 2.0f;   // grip: tyre force limit as a multiple of the wheel's load
    float rollInfluence = 0.1f;  // 0..1: how much side forces roll the chassis (low = stable)
    bool front = false;
};

struct WheelState {
    bool grounded = false;
    glm::vec3 contactPoint{0.0f};   // world, m
    glm::vec3 contactNormal{0.0f};  // world
    float suspensionLength = 0.0f;  // m
    float compression = 0.0f;       // m, rest length minus current length (negative = extended)
    float steering = 0.0f;          // rad
    float spin = 0.0f;              // rad, rolling angle about the axle
    float skid = 1.0f;              // 1 = gripping, lower = sliding
    glm::vec3 position{0.0f};       // world, wheel centre
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};  // world: chassis × steering × spin
};

class RaycastVehicle {
  public:
    explicit RaycastVehicle(Rigidbody& chassis);
    ~RaycastVehicle();
    RaycastVehicle(const RaycastVehicle&) = delete;
    RaycastVehicle& operator=(const RaycastVehicle&) = delete;

    int AddWheel(const WheelSettings& settings);
    void SetWheelSettings(int wheel, const WheelSettings& settings);
    const WheelSettings& wheelSettings(int wheel) const;
    int wheelCount() const;

    void SetEngineForce(int wheel, float newtons);  // along the wheel's forward direction
    void SetBrake(int wheel, float newtons);        // ignored on a wheel with engine force
    void SetSteering(int wheel, float radians);
    float engineForce(int wheel) const;
    float brake(int wheel) const;
    float steering(int wheel) const;

    // After the last physics step.
    const WheelState& wheel(int wheel) const;
    int groundedWheelCount() const;
    // m/s along the chassis forward axis (negative when reversing).
    float forwardSpeed() const;

    // What the wheel rays see (the chassis itself and triggers never).
    LayerMask groundLayers = Physics::kAllLayers;
    // A wheel finds no ground on a surface steeper than this (degrees from level): a car tipped
    // against a wall must not stand its wheels on the wall and drive up it.
    float maxGroundSlope = 60.0f;

    Rigidbody* chassis() const;
    bool active() const;  // the chassis is in the world

  private:
    friend class physics_detail::World;
    std::unique_ptr<physics_detail::VehicleEntry> entry_;
};

}  // namespace sl
