#include <ads/AdsManager.h>

#include <ads/AdmobAdsController.h>
#include <ads/AdsReachability.h>
#include <ads/VideoNetAdsController.h>
#include <engine/core/TypeRegistry.h>

namespace {

bool ShowAdmobInterstitialIfLoaded() {
    auto* admob = AdmobAdsController::Instance();
    if (!admob->IsInterstitialLoaded())
        return false;
    admob->ShowInterstitial();
    return true;
}

bool ShowVideoNetInterstitialIfAvailable() {
    auto* videoNet = VideoNetAdsController::Instance();
    if (!videoNet->IsInterstitialAvailable())
        return false;
    videoNet->ShowInterstitial();
    return true;
}

bool ShowAdmobVideoIfLoaded(const std::function<void()>& onComplete) {
    auto* admob = AdmobAdsController::Instance();
    if (!admob->IsRewardedVideoLoaded())
        return false;
    admob->ShowRewardBasedVideo(onComplete);
    return true;
}

bool ShowVideoNetVideoIfAvailable(const std::function<void()>& onComplete) {
    auto* videoNet = VideoNetAdsController::Instance();
    if (!videoNet->IsRewardedVideoAvailable())
        return false;
    videoNet->ShowRewardedVideo(onComplete);
    return true;
}

}  // namespace

void AdsManager::ShowInterstitial(InterstitialAdPriority priority) {
    if (!IsInternetReachable())
        return;
    switch (priority) {
        case InterstitialAdPriority::Admob:
            if (!ShowAdmobInterstitialIfLoaded())
                ShowVideoNetInterstitialIfAvailable();
            break;
        case InterstitialAdPriority::VideoNet:
            if (!ShowVideoNetInterstitialIfAvailable())
                ShowAdmobInterstitialIfLoaded();
            break;
        default:
            break;
    }
}

void AdsManager::ShowRewardedVideo(RewardedVideoAdPriority priority,
                                   std::function<void()> OnComplete) {
    if (!IsInternetReachable())
        return;
    switch (priority) {
        case RewardedVideoAdPriority::Admob:
            if (!ShowAdmobVideoIfLoaded(OnComplete))
                ShowVideoNetVideoIfAvailable(OnComplete);
            break;
        case RewardedVideoAdPriority::VideoNet:
            if (!ShowVideoNetVideoIfAvailable(OnComplete))
                ShowAdmobVideoIfLoaded(OnComplete);
            break;
        default:
            break;
    }
}

void AdsManager::ShowAdmobBanner(sl::adsdk::BannerPosition adPosition) {
    if (!IsInternetReachable())
        return;
    AdmobAdsController::Instance()->RequestAndShowBanner(adPosition);
}

void AdsManager::DestroyAdmobBanner() {
    if (!IsInternetReachable())
        return;
    AdmobAdsController::Instance()->DestroyBanner();
}

void AdsManager::ShowAdmobInterstitial() {
    if (!IsInternetReachable())
        return;
    AdmobAdsController::Instance()->ShowInterstitial();
}

void AdsManager::ShowVideoNetInterstitial() {
    if (!IsInternetReachable())
        return;
    VideoNetAdsController::Instance()->ShowInterstitial();
}

// Content and scripts name priorities.
SL_REGISTRATION(InterstitialAdPriority) {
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
