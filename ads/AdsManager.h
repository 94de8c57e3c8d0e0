#pragma once
// ads/: the game's advertising. AdsManager is the one door scene code asks for ads through: it
// makes the online test, then tries the two network controllers in the order the caller's priority
// names, falling back to the other when the preferred one has nothing ready. The facade holds no
// state and never loads; loading belongs to the controllers (AdmobAdsController,
// VideoNetAdsController), which live for the whole run (PersistentSingleton). Also here: the
// native ad panel (Admob) and the ad button scripts (OfferWallGame, CallingAds).
//
// Rules: everything here runs on the main thread; SDK events reach game state only through the
// engine's dispatch queue; nothing takes a lock; a request that cannot be served is dropped
// without a log line, a callback or a retry. Ad ids are content (scene fields and
// content/settings/ads.toml), never code.
#include <functional>

#include <ads/AdPriority.h>
#include <kit/adsdk/DisplayNetwork.h>

namespace sl {
class Engine;
}

class AdsManager {
  public:
    AdsManager() = delete;

    // Each asks the engine's controllers.
    static void ShowInterstitial(sl::Engine& engine, InterstitialAdPriority priority);
    // OnComplete runs once, on the main thread, only when the viewer earned the reward.
    static void ShowRewardedVideo(sl::Engine& engine, RewardedVideoAdPriority priority,
                                  std::function<void()> OnComplete);
    static void ShowAdmobBanner(sl::Engine& engine, sl::adsdk::BannerPosition adPosition);
    static void DestroyAdmobBanner(sl::Engine& engine);
    static void ShowAdmobInterstitial(sl::Engine& engine);
    static void ShowVideoNetInterstitial(sl::Engine& engine);
};
