#include <kit/vehicle/CameraShake.h>

#include <algorithm>
#include <cmath>

namespace sl::vehicle {

namespace {
constexpr float kTau = 6.2831853f;
}

void CameraShake::Kick(float strength) {
    strength = std::clamp(strength, 0.0f, 1.0f);
    if (strength <= 0.0f || strength <= envelope())
        return;
    strength_ = strength;
    left_ = std::max(duration, 1e-3f);
    t_ = 0.0f;
}

float CameraShake::envelope() const {
    if (left_ <= 0.0f)
        return 0.0f;
    // Eases out: strongest at the kick, no step at the end.
    const float share = left_ / std::max(duration, 1e-3f);
    return strength_ * share * share;
}

CameraView CameraShake::Apply(const CameraView& view, float realDt) {
    if (left_ <= 0.0f)
        return view;
    t_ += std::max(realDt, 0.0f);
    left_ = std::max(0.0f, left_ - std::max(realDt, 0.0f));
    const float e = envelope();
    if (e <= 0.0f)
        return view;
    // Frequencies well under a frame rate of 60, so that each frame shows a step of a smooth
    // motion; not multiples of one another, so the motion does not repeat.
    const float across =
        0.65f * std::sin(kTau * 7.0f * t_ + 0.4f) + 0.35f * std::sin(kTau * 12.0f * t_ + 2.1f);
    const float up =
        0.65f * std::sin(kTau * 8.0f * t_ + 1.3f) + 0.35f * std::sin(kTau * 13.0f * t_ + 0.2f);
    const float roll = std::sin(kTau * 5.0f * t_ + 0.9f);
    CameraView shaken = view;
    const glm::vec3 right = view.rotation * glm::vec3(1.0f, 0.0f, 0.0f);
    const glm::vec3 upAxis = view.rotation * glm::vec3(0.0f, 1.0f, 0.0f);
    shaken.position += (right * across + upAxis * up) * (amplitude * e);
    shaken.rotation = view.rotation * glm::angleAxis(glm::radians(rollDegrees) * e * roll,
                                                     glm::vec3(0.0f, 0.0f, 1.0f));
    return shaken;
}

}  // namespace sl::vehicle
