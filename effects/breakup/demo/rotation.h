#pragma once
// Turns its own object by a fixed step every 0.0167 s of game time while enabled, or after
// clickOn() until clickOff(). Steps keep to that beat whatever the frame rate: a slow frame makes
// up for the steps it missed.
#include <effects/breakup/demo/RunningAngles.h>
#include <engine/core/Component.h>

namespace breakup {

class rotation : public sl::Component {
  public:
    static constexpr double kStepSeconds = 0.0167;
    float xRotation = 0.0f;  // degrees per step
    float yRotation = 0.0f;
    float zRotation = 0.0f;

    void clickOn();
    void clickOff();
    void Step();
    bool repeating() const { return repeating_; }

    void OnEnable() override;
    void OnDisable() override;
    void OnFrame() override;

  private:
    RunningAngles angles_;
    bool repeating_ = false;
    double nextStep_ = 0.0;
};

}  // namespace breakup
