#pragma once
// Puts a stuck car back on the course for free. A car that has stood (under `stillSpeed`) with
// the throttle held for `stuckSeconds`, or has lain on its side or roof for `tippedSeconds`, while
// it is being driven on the course (play state Playing, its controller on: not at the finish, not
// in a fail zone waiting for a revive), is put down at the last checkpoint passed, or at the
// start, facing along the course, behind a short fade with a sound. This is not the revive of a
// fall: a fall still ends in the revive offer or the fail panel.
#include <engine/core/Component.h>
#include <engine/core/Handle.h>

namespace sl {
class AudioSource;
class Object;
}  // namespace sl

namespace game {

class CarRescue : public sl::Component {
  public:
    float stillSpeed = 0.5f;            // m/s: slower than this counts as standing
    float stuckSeconds = 3.0f;          // s standing with the throttle held
    float tippedSeconds = 2.0f;         // s on its side or roof
    float tippedUp = 0.5f;              // the car's up axis below this far up: on its side or roof
    float fadeSeconds = 0.25f;          // s of game time to black, and as long back
    sl::Handle<sl::Object> fade;        // a full-screen image, transparent until a rescue
    sl::Handle<sl::AudioSource> sound;  // played once at each rescue

    int rescues() const { return rescues_; }
    bool rescuing() const { return rescuing_; }
    float stillTime() const { return still_; }
    float tippedTime() const { return tipped_; }

    void OnEnable() override;
    void OnPhysicsStep() override;

  private:
    sl::Routine Rescue(sl::Object& car);
    void PutBack(sl::Object& car);
    void SetFade(float alpha);

    float still_ = 0.0f;
    float tipped_ = 0.0f;
    bool rescuing_ = false;
    int rescues_ = 0;
};

}  // namespace game
