#pragma once
// The car's own close camera: fixed to the car at `offset` (in the car's frame) and looking
// `lookAhead` m ahead of it, with the car's roll taken out so the horizon stays level. It can sit
// anywhere in the scene; game code switches between it and the chase camera by activating one
// object or the other. Switched on, it starts from the view shown last (the chase camera's) and
// blends to its own over `blendTime`.
#include <glm/glm.hpp>

#include <engine/core/Component.h>
#include <engine/core/Handle.h>
#include <kit/vehicle/CameraBlend.h>
#include <kit/vehicle/CameraShake.h>

namespace sl::vehicle {

class CarCamera : public Component {
  public:
    Handle<Object> target;                // the car; empty = this object's parent
    glm::vec3 offset{0.0f, 1.6f, -4.5f};  // m in the car's frame (x right, y up, z forward)
    float lookAhead = 6.0f;               // m ahead of the car
    float lookHeight = 0.8f;              // m above the car's origin
    float blendTime = 0.4f;               // s of real time to blend from the view shown before

    void OnEnable() override;
    void OnAfterFrame() override;

    bool blending() const { return blend_.blending(); }

    // A short shake of the view (a hard landing), 0..1; see CameraShake.
    void Shake(float strength) { shake.Kick(strength); }
    CameraShake shake;

  private:
    void Place(float dt);

    CameraBlend blend_;
};

}  // namespace sl::vehicle
