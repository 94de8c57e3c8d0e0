#pragma once
// Drives a car through a course as a player would: it steers by pure pursuit towards a point on
// the path a little ahead of the car, and holds a target speed per waypoint, so that a ramp is met
// fast enough and the car flies straight (no steering while airborne). It writes the car's
// CarController::input; it needs a CarController on its object or `car`.
//
//   auto* pilot = car->AddComponent<Autopilot>();
//   pilot->SetCourse({{{0, 0, 40}, 18.0f}, {{0, 2, 60}, 22.0f}, {{0, 0, 120}, 12.0f}});
//   ... pilot->finished() once the last waypoint is passed.
#include <vector>

#include <glm/glm.hpp>

#include <engine/core/Component.h>
#include <engine/core/Handle.h>

namespace sl::vehicle {

class CarController;

struct Waypoint {
    glm::vec3 position{0.0f};
    float speed = 0.0f;  // m/s wanted when passing it; 0 = cruiseSpeed
};

class Autopilot : public Component {
  public:
    // Content: course objects in order with a speed for each (missing or 0 = cruiseSpeed).
    std::vector<Handle<Object>> waypoints;
    std::vector<float> speeds;
    Handle<CarController> car;  // empty: the controller on this object

    float cruiseSpeed = 15.0f;   // m/s
    float lookAhead = 5.0f;      // m, the least distance to the pursued point
    float lookAheadTime = 0.4f;  // s: the pursued point moves further ahead with speed
    float arriveRadius = 3.0f;   // m: a waypoint this close counts as passed
    float speedGain = 0.4f;      // throttle per m/s below the target
    float brakeGain = 0.25f;     // brake per m/s above the target (beyond brakeMargin)
    float brakeMargin = 1.5f;    // m/s
    float deceleration = 5.0f;   // m/s² the car can brake at: slows early for a slow waypoint
    // Sharp corners between legs are taken on a curve passing this close to the waypoint, at
    // this sideways acceleration: the car slows for them (0 = no slowing).
    float cornerCut = 2.0f;    // m
    float cornerAccel = 8.0f;  // m/s²
    bool loop = false;

    // A course from code; replaces the content's waypoints.
    void SetCourse(std::vector<Waypoint> course);
    void Restart();

    bool finished() const { return finished_; }
    int nextWaypoint() const { return next_; }
    size_t courseSize() const { return course_.size(); }
    float targetSpeed() const { return targetSpeed_; }

    void OnEnable() override;
    void OnPhysicsStep() override;
    void OnDisable() override;

  private:
    CarController* Car() const;
    void LoadFromContent();
    glm::vec3 PursuedPoint(const glm::vec3& from, float distance) const;
    float WantedSpeed(const glm::vec3& from) const;
    float CornerSpeed(size_t i) const;
    // Each waypoint's own speed (its corner's limit applied) and the flat length of the leg that
    // ends there, worked out again when the course or a setting they are made from changes.
    void KeepLegs() const;

    std::vector<Waypoint> course_;
    struct Leg {
        float speed = 0.0f;   // m/s
        float length = 0.0f;  // m, from the waypoint before (0 for the first)
    };
    mutable std::vector<Leg> legs_;
    mutable bool legsKept_ = false;
    mutable float legsCruise_ = 0.0f, legsCornerCut_ = 0.0f, legsCornerAccel_ = 0.0f;
    bool fromCode_ = false;
    int next_ = 0;
    bool finished_ = false;
    float targetSpeed_ = 0.0f;
};

}  // namespace sl::vehicle
