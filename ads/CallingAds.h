#pragma once
// Puts a bottom banner on screen when its scene starts, and two button handlers: an interstitial,
// and a rewarded video that marks the button "ShowRewardedVideoNet" as done.
#include <engine/core/Component.h>

class CallingAds : public sl::Component {
  public:
    void OnFirstFrame() override;

    void showintr();
    void reward();
};
