#pragma once
// A car's tuning: every value a content file may set for one car, with its unit. The controller
// keeps only what changes while driving; this is what stays the same.
#include <glm/glm.hpp>

#include <engine/core/FieldCodec.h>

namespace sl::vehicle {

enum class DriveWheels : int { Rear, Front, All };

struct CarSettings {
    // Body
    float mass = 1200.0f;  // kg
    glm::vec3 centerOfMassOffset{0.0f, -0.45f,
                                 0.0f};  // m from the car object's origin; low = hard to flip

    // Wheel layout, used when the controller has no wheel objects (their positions win otherwise).
    float wheelRadius = 0.35f;  // m
    float wheelBase = 2.6f;     // m, front axle to rear axle
    float trackWidth = 1.6f;    // m, left wheel centre to right wheel centre
    float wheelHeight = -0.2f;  // m, wheel centres at rest, above the car object's origin

    // Suspension
    float suspensionRestLength = 0.35f;   // m, spring length with no load
    float suspensionTravel = 0.25f;       // m, compression or extension from rest
    float suspensionStiffness = 45.0f;    // N per m per kg of car (1/s²)
    float suspensionCompression = 4.0f;   // damping while compressing, N·s per m per kg (1/s)
    float suspensionRelaxation = 5.0f;    // damping while extending, N·s per m per kg (1/s)
    float maxSuspensionForce = 60000.0f;  // N per wheel

    // Drive
    DriveWheels drive = DriveWheels::Rear;
    float engineForce = 7000.0f;     // N, all driven wheels together at full throttle
    float reverseForce = 3500.0f;    // N
    float brakeForce = 9000.0f;      // N, all wheels together at full brake
    float handbrakeForce = 6000.0f;  // N, rear wheels together
    // A handbrake turn: locked rear tyres slide, and a sliding tyre holds the road sideways far
    // less, so the tail steps out and the car turns round on its front wheels. The rear tyres'
    // grip is this share of frictionSlip while the handbrake is on; the steering may then ask
    // the front tyres for handbrakeSteerAccel (more lock than steerLateralAccel allows at speed),
    // and the spin is held to handbrakeYawRate.
    float handbrakeRearGrip = 0.3f;
    float handbrakeSteerAccel = 25.0f;  // m/s²
    float handbrakeYawRate = 2.2f;      // rad/s
    float coastBrake =
        900.0f;  // N, all wheels together with no input, and while the controller is off
    float topSpeed = 42.0f;        // m/s forward; the engine fades out towards it
    float reverseTopSpeed = 9.0f;  // m/s

    // Steering: the lock shrinks with speed (from maxSteer at rest towards highSpeedSteer at top
    // speed, and never more than asks steerLateralAccel of the tyres). On/off controls (keys,
    // touch buttons) ease in over steerTime and back to the centre over steerReturnTime when let
    // go; analog ones (stick, touch wheel) are followed as they are. The wheels turn at steerSpeed.
    float maxSteer = 0.55f;           // rad at standstill
    float highSpeedSteer = 0.18f;     // rad at top speed
    float steerLateralAccel = 10.5f;  // m/s² a full lock asks for at speed (0 = no such limit)
    float steerTime = 0.5f;           // s for an on/off control from the centre to full lock
    float steerReturnTime = 0.2f;     // s for it from full lock back to the centre
    float steerSpeed = 2.5f;          // rad/s the front wheels turn at most

    // Grip and stability
    float frictionSlip = 2.2f;    // grip: tyre force limit as a multiple of the wheel's load
    float rollInfluence = 0.05f;  // 0..1: how much cornering forces roll the body
    float antiRoll = 12000.0f;    // N per m of left-right compression difference, per axle
    float downforce = 2.0f;       // N per (m/s)² while a wheel is on the ground
    // On the ground the body's roll is held to the ground under the wheels (a spring and a damper
    // on the roll only; pitch is free for ramps and landings).
    float groundRollStiffness = 60.0f;  // rad/s² per rad of roll off the ground
    float groundRollDamping = 8.0f;     // 1/s: roll rate lost per second

    // In the air
    float airAngularDamping = 1.5f;  // 1/s: spin lost per second while no wheel touches
    float selfRighting = 5.0f;       // rad/s² per rad of tilt, towards level, while airborne
    float airControl = 1.5f;         // rad/s² of yaw from full steering while airborne
    float flipRecoveryDelay = 2.5f;  // s on its side or roof, nearly still, before it is put back
                                     // on its wheels; 0 = never
};

}  // namespace sl::vehicle

namespace sl {

// Content writes the settings as a table of the names above; missing names keep their defaults,
// unknown names are an error.
template <>
struct FieldCodec<vehicle::CarSettings> {
    static constexpr const char* kind = "car settings";
    static Status Read(const Value& v, vehicle::CarSettings& out, FieldContext& ctx);
    static Value Write(const vehicle::CarSettings& s);
};

}  // namespace sl
