/*
 * Turns an ad request into calls on one or both network controllers, after an online test that
 * ends the request at once when it fails. The calls that take a priority use the helpers below,
 * which test readiness, show, and report whether they did, so that a false result leads on to the
 * other network. The calls that name a network go straight to its controller and have no fallback.
 */
#include <ads/AdsManager.h>

#include <ads/AdmobAdsController.h>
#include <ads/AdsReachability.h>
#include <ads/VideoNetAdsController.h>
#include <engine/core/TypeRegistry.h>

namespace {

bool ShowAdmobInterstitialIfLoaded(sl::Engine& engine) {
    auto* admob = AdmobAdsController::Instance(engine);
    // Tested here because the controller's own ShowInterstitial would answer a missing ad by
    // starting a load, and the caller needs a false result to try the other network.
    if (!admob->IsInterstitialLoaded())
        return false;
    admob->ShowInterstitial();
    return true;
}

bool ShowVideoNetInterstitialIfAvailable(sl::Engine& engine) {
    auto* videoNet = VideoNetAdsController::Instance(engine);
    if (!videoNet->IsInterstitialAvailable())
        return false;
    videoNet->ShowInterstitial();
    // True means the controller was asked, not that an ad was seen.
    return true;
}

// The callback is taken by reference and copied only when a video is shown, so after a false
// result the same callback can go to the other network.
bool ShowAdmobVideoIfLoaded(sl::Engine& engine, const std::function<void()>& onComplete) {
    auto* admob = AdmobAdsController::Instance(engine);
    if (!admob->IsRewardedVideoLoaded())
        return false;
    admob->ShowRewardBasedVideo(onComplete);
    return true;
}

bool ShowVideoNetVideoIfAvailable(sl::Engine& engine, const std::function<void()>& onComplete) {
    auto* videoNet = VideoNetAdsController::Instance(engine);
    if (!videoNet->IsRewardedVideoAvailable())
        return false;
    videoNet->ShowRewardedVideo(onComplete);
    return true;
}

}  // namespace

void AdsManager::ShowInterstitial(sl::Engine& engine, InterstitialAdPriority priority) {
    if (!IsInternetReachable(engine))
        return;
    switch (priority) {
        case InterstitialAdPriority::Admob:
            // With Admob preferred and only VideoNet ready, the first helper returns false and the
            // second one shows its ad. With both ready, only Admob's is shown.
            if (!ShowAdmobInterstitialIfLoaded(engine))
                ShowVideoNetInterstitialIfAvailable(engine);
            break;
        case InterstitialAdPriority::VideoNet:
            if (!ShowVideoNetInterstitialIfAvailable(engine))
                ShowAdmobInterstitialIfLoaded(engine);
            break;
        // Applovin, Facebook and Chartbost end here without trying either network.
        default:
            break;
    }
}

void AdsManager::ShowRewardedVideo(sl::Engine& engine, RewardedVideoAdPriority priority,
                                   std::function<void()> OnComplete) {
    if (!IsInternetReachable(engine))
        return;
    switch (priority) {
        case RewardedVideoAdPriority::Admob:
            if (!ShowAdmobVideoIfLoaded(engine, OnComplete))
                ShowVideoNetVideoIfAvailable(engine, OnComplete);
            break;
        case RewardedVideoAdPriority::VideoNet:
            if (!ShowVideoNetVideoIfAvailable(engine, OnComplete))
                ShowAdmobVideoIfLoaded(engine, OnComplete);
            break;
        // OnComplete is dropped without running here, just as when neither network is ready.
        default:
            break;
    }
}

void AdsManager::ShowAdmobBanner(sl::Engine& engine, sl::adsdk::BannerPosition adPosition) {
    if (!IsInternetReachable(engine))
        return;
    // There is no readiness test: each call replaces the current banner with a newly requested
    // one.
    AdmobAdsController::Instance(engine)->RequestAndShowBanner(adPosition);
}

void AdsManager::DestroyAdmobBanner(sl::Engine& engine) {
    if (!IsInternetReachable(engine))
        return;
    AdmobAdsController::Instance(engine)->DestroyBanner();
}

void AdsManager::ShowAdmobInterstitial(sl::Engine& engine) {
    if (!IsInternetReachable(engine))
        return;
    // Unlike the call with a priority, this one makes the controller start a load when no
    // interstitial is ready.
    AdmobAdsController::Instance(engine)->ShowInterstitial();
}

void AdsManager::ShowVideoNetInterstitial(sl::Engine& engine) {
    if (!IsInternetReachable(engine))
        return;
    VideoNetAdsController::Instance(engine)->ShowInterstitial();
}

// Content and scripts name priorities.
SL_REGISTRATION(InterstitialAdPriority) {
    // The numbers repeat the enum values in AdPriority.h by hand and must change together with
    // them; otherwise a name in content would select another network.
    registry.Check(registry.types().RegisterEnum<InterstitialAdPriority>(
        {{"Admob", 0}, {"VideoNet", 1}, {"Applovin", 2}, {"Facebook", 3}, {"Chartbost", 4}}));
}
SL_REGISTRATION(RewardedVideoAdPriority) {
    registry.Check(registry.types().RegisterEnum<RewardedVideoAdPriority>(
        {{"Admob", 0}, {"VideoNet", 1}, {"Applovin", 2}}));
}
SL_REGISTRATION(BannerAdPriority) {
    registry.Check(registry.types().RegisterEnum<BannerAdPriority>(
        {{"Admob", 0}, {"Applovin", 1}, {"Facebook", 2}}));
}
