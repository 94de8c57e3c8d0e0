#pragma once
// The second ad network's controller. The network keeps its placements ready by itself: the
// controller starts the SDK once (on its first frame, if online then), asks whether a placement is
// ready, shows it, and turns the finish report into the caller's reward callback, which runs on
// the main thread.
#include <functional>
#include <string>

#include <ads/PersistentSingleton.h>
#include <kit/adsdk/VideoNetwork.h>

class VideoNetAdsController : public PersistentSingleton<VideoNetAdsController> {
  public:
    std::string gameId;
    std::string interstitialPlacementId = "video";
    std::string rewardedVideoPlacementId = "rewardedVideo";
    bool isTestMode = true;
    std::function<void()> onRewarded;

    void OnFirstFrame() override;

    bool IsInterstitialAvailable();
    void ShowInterstitial();
    bool IsRewardedVideoAvailable();
    void ShowRewardedVideo();
    void ShowRewardedVideo(std::function<void()> _onRewarded);
    // The finish callback of rewarded shows, on the main thread.
    void AdFinished(sl::adsdk::ShowResult result);

  private:
    void ShowRewardedPlacement();
};
