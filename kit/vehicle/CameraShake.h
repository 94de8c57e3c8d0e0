#pragma once
// A short shake of a vehicle camera (a hard landing): the view moves a little across and up and
// rolls, as a few sines of fixed frequencies under an envelope that falls to nothing over
// `duration` seconds of real time. Real time, so that it is as smooth in slow motion as at full
// speed and lasts as long; a smooth signal rather than a random one per frame, so that it never
// jitters with the frame rate. Exactly no offset when nothing kicked it. The cameras add it
// after placing themselves (and after any blend), so it never moves the place they follow from.
#include <kit/vehicle/CameraBlend.h>

namespace sl::vehicle {

class CameraShake {
  public:
    float amplitude = 0.16f;   // m at full strength, across and up the view
    float rollDegrees = 1.0f;  // at full strength
    float duration = 0.45f;    // s of real time from a kick to stillness

    // Starts a shake of `strength` 0..1 (clamped); during a stronger one a weaker kick changes
    // nothing, a stronger one starts again from its strength.
    void Kick(float strength);
    // The view with the shake added, `realDt` s of real time on from the last call.
    CameraView Apply(const CameraView& view, float realDt);
    // The envelope now: strength at the kick, falling to 0 at the end.
    float envelope() const;
    bool active() const { return left_ > 0.0f; }

  private:
    float strength_ = 0.0f;
    float left_ = 0.0f;  // s of real time still to shake
    float t_ = 0.0f;     // s since the kick
};

}  // namespace sl::vehicle
