#pragma once
// Shows or hides an offer-wall button and keeps a label showing a counter shared by every
// instance. It pays no reward of its own: a completed video only hides the button.
#include <cstdint>

#include <engine/core/Component.h>
#include <engine/core/Handle.h>
#include <engine/core/Routine.h>

namespace sl::ui {
class Text;
}

class OfferWallGame : public sl::Component {
  public:
    bool EnabeOfferWall = false;  // a scene setting the code does not read
    sl::ObjectHandle offerWallButton;
    static inline int32_t counter = 0;
    sl::Handle<sl::ui::Text> totalText;

    void OnFrame() override;

    bool IsRewardedVideoAvailable();
    void ShowRewardedVideo();
    void RewardedVideoCompleted();
    void OnRewardedVideoLoaded();

  private:
    // Looks again every 2 s while the button is hidden; ends once it is visible.
    sl::Routine WaitForOfferWallButton();
    sl::RoutineId waiting_ = 0;
};
