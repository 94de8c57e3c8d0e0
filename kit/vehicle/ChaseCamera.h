#pragma once
// Follows a car from behind and above: `distance` m back along the car's heading and `height` m
// up, looking at a point `lookHeight` above the car. It closes on that place smoothly, never
// ends up inside geometry (a ray from the car to the camera pulls it in front of any wall), and
// takes its heading from the car's motion when it is fast, so a car spinning in the air does not
// swing the view; a reversing car keeps the camera behind its nose (the heading is the travel
// turned round) rather than swinging it round to the front. Switched on again (after the car's
// own camera), it starts from the view shown last and blends to its place over `blendTime`.
// Put it on the camera object; game code may change distance and height any time. A shake
// (Shake) is added to the view shown, never to the place followed.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <engine/core/Component.h>
#include <engine/core/Handle.h>
#include <engine/physics/Physics.h>
#include <kit/vehicle/CameraBlend.h>
#include <kit/vehicle/CameraShake.h>

namespace sl {
class Rigidbody;
}

namespace sl::vehicle {

class ChaseCamera : public Component {
  public:
    Handle<Object> target;            // the car
    float distance = 6.0f;            // m behind the car
    float height = 2.5f;              // m above the car
    float lookHeight = 1.0f;          // m above the car's origin: the point looked at
    float followSharpness = 5.0f;     // 1/s: how quickly the camera closes on its place
    float headingSharpness = 3.0f;    // 1/s: how quickly it swings round behind a turning car
    float motionHeadingSpeed = 4.0f;  // m/s: from this speed the heading is the car's motion
    float minDistance = 1.0f;         // m: the nearest a wall may pull the camera in
    float clearance = 0.3f;           // m kept between the camera and what it looks past
    float snapDistance = 40.0f;  // m: farther than this from its place (a respawn), it jumps there
    LayerMask obstacleLayers = Physics::kAllLayers;
    float blendTime =
        0.4f;  // s of real time to blend from the view shown before it was switched on

    // Puts the camera at its place at once. It also does so by itself for a new target and when
    // the target has jumped (a respawn).
    void SnapToTarget();

    void OnEnable() override;
    void OnDisable() override;
    void OnFirstFrame() override;
    void OnAfterFrame() override;

    bool blending() const { return blend_.blending(); }
    bool reversing() const { return reversing_; }

    // A short shake of the view (a hard landing), 0..1; see CameraShake. Its settings are public.
    void Shake(float strength) { shake.Kick(strength); }
    CameraShake shake;

  private:
    void Follow(float dt, float realDt, bool snap);
    glm::vec3 InFrontOfWalls(const glm::vec3& look, const glm::vec3& pos,
                             const Rigidbody* body) const;

    glm::vec3 heading_{0.0f, 0.0f, 1.0f};
    bool hasHeading_ = false;
    glm::vec3 place_{0.0f};  // where the camera itself is (before any blend)
    bool placed_ = false;
    glm::vec3 offAt_{0.0f};  // its place less the car's when it was switched off
    bool reversing_ = false;
    CameraBlend blend_;
    HandleId followed_{};
};

// The rotation whose forward (+Z) is `direction`, with its up near `up`.
glm::quat LookRotation(const glm::vec3& direction, const glm::vec3& up = {0.0f, 1.0f, 0.0f});

}  // namespace sl::vehicle
