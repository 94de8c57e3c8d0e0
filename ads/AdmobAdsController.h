#pragma once
// The first ad network's controller: one interstitial, one banner and the rewarded video at a time.
// It loads ahead of need, reloads after every close and, at most three times in its life for each
// of interstitials and banners, after a failed load, and hands a rewarded video's reward to the
// caller's callback. SDK events are handled on the main thread (see MainThreadRelay.h).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include <ads/PersistentSingleton.h>
#include <kit/adsdk/DisplayNetwork.h>

class AdmobAdsController : public PersistentSingleton<AdmobAdsController> {
  public:
    // Ad-unit ids, set in the scene. Only the Android ones are read.
    std::string interstitialAndroidID;
    std::string bannerAndroidID;
    std::string rewardedVideoAndroidID;
    std::string interstitialIosID;
    std::string bannerIosID;
    std::string rewardedVideoIosID;
    sl::adsdk::BannerPosition bannerPosition = sl::adsdk::BannerPosition::Top;
    std::shared_ptr<sl::adsdk::InterstitialSlot> interstitial;
    std::shared_ptr<sl::adsdk::BannerSlot> bannerView;
    std::shared_ptr<sl::adsdk::RewardedSlot> rewardBasedVideo;
    std::function<void()> onRewarded;
    int32_t bannerRecheckCounter = 0;
    int32_t interRecheckCounter = 0;

    void OnFirstFrame() override;

    void RequestInterstitial();
    bool IsInterstitialLoaded();
    void ShowInterstitial();

    void RequestAndShowBanner(sl::adsdk::BannerPosition bannerPos);
    void DestroyBanner();
    void HideBanner();
    void ShowHiddenBanner();

    void RequestRewardBasedVideo();
    bool IsRewardedVideoLoaded();
    void ShowRewardBasedVideo();
    void ShowRewardBasedVideo(std::function<void()> _onRewarded);

    // SDK events, on the main thread.
    void HandleInterstitialFailedToLoad(const sl::adsdk::AdSender& sender,
                                        const sl::adsdk::LoadFailedArgs& args);
    void HandleInterstitialClosed(const sl::adsdk::AdSender& sender,
                                  const sl::adsdk::AdEventArgs& args);
    void HandleBannerFailedToLoad(const sl::adsdk::AdSender& sender,
                                  const sl::adsdk::LoadFailedArgs& args);
    void HandleBannerClosed(const sl::adsdk::AdSender& sender, const sl::adsdk::AdEventArgs& args);
    void HandleRewardBasedVideoRewarded(const sl::adsdk::AdSender& sender,
                                        const sl::adsdk::Reward& args);
    void HandleRewardBasedVideoClosed(const sl::adsdk::AdSender& sender,
                                      const sl::adsdk::AdEventArgs& args);

  private:
    // The shared rewarded-video object keeps its subscriptions; this one has ours.
    std::weak_ptr<sl::adsdk::RewardedSlot> subscribedVideo_;
};
