/*
 * Runs a request, show, reload cycle for the display network's interstitial, banner and rewarded
 * video. Interstitials and banners get a new SDK object for every request, while the rewarded
 * video is one object shared through the network and subscribed to once. The event handlers come
 * back through the main-thread relay and call the same request methods again, which is how the
 * next ad gets loaded. A rewarded show stores its callback in onRewarded, where the reward event
 * later finds it.
 */
#include <ads/AdmobAdsController.h>

#include <ads/AdsReachability.h>
#include <ads/MainThreadRelay.h>
#include <engine/core/Log.h>
#include <engine/core/TypeRegistry.h>

using sl::adsdk::AdEventArgs;
using sl::adsdk::AdSender;
using sl::adsdk::BannerPosition;
using sl::adsdk::DisplayNetwork;
using sl::adsdk::LoadFailedArgs;
using sl::adsdk::LoadRequestBuilder;
using sl::adsdk::Reward;

// Loads ahead when online. If the device is offline at this moment nothing is requested here, and
// a later direct call to a show or request method makes the first request.
void AdmobAdsController::OnFirstFrame() {
    if (!IsInternetReachable(engine()))
        return;
    RequestInterstitial();
    RequestRewardBasedVideo();
}

// --- Interstitial ---

void AdmobAdsController::RequestInterstitial() {
    // Assigning the new slot lets go of this controller's hold on the old one, so the handlers
    // must be subscribed again for every request.
    interstitial = DisplayNetwork::Of(engine()).CreateInterstitial(interstitialAndroidID);
    interstitial->failedToLoad.Subscribe(
        OnMainThread(*this, &AdmobAdsController::HandleInterstitialFailedToLoad));
    interstitial->closed.Subscribe(
        OnMainThread(*this, &AdmobAdsController::HandleInterstitialClosed));
    interstitial->Load(LoadRequestBuilder().ChildDirected(false).Build());
}

// Also false before the first request, while the pointer is still null.
bool AdmobAdsController::IsInterstitialLoaded() {
    return interstitial && interstitial->IsLoaded();
}

void AdmobAdsController::ShowInterstitial() {
    if (IsInterstitialLoaded()) {
        interstitial->Show();
    } else {
        // This call shows nothing: it only starts a load, and the caller has to ask again later.
        RequestInterstitial();
    }
}

void AdmobAdsController::HandleInterstitialFailedToLoad(const AdSender&,
                                                        const LoadFailedArgs& args) {
    sl::LogInfo("Interstitial Failed to load: " + args.message);
    // Never reset: at most three reloads after failures in the controller's life.
    if (interRecheckCounter > 2)
        return;
    // Failures that find the counter at 0, 1 and 2 each reload and leave it at 3; the fourth
    // failure is only logged.
    RequestInterstitial();
    ++interRecheckCounter;
}

void AdmobAdsController::HandleInterstitialClosed(const AdSender&, const AdEventArgs&) {
    sl::LogInfo("Interstitial Closed event received.");
    // Reloads after a close do not touch interRecheckCounter, so they are not limited.
    RequestInterstitial();
}

// --- Banner ---

void AdmobAdsController::RequestAndShowBanner(BannerPosition bannerPos) {
    // Remembered so that the retry after a failed load, and ShowHiddenBanner when there is no
    // view, use the same place.
    bannerPosition = bannerPos;
    // The view being replaced would otherwise stay on screen with nothing left to remove it.
    if (bannerView)
        bannerView->Destroy();
    bannerView = DisplayNetwork::Of(engine()).CreateBanner(
        bannerAndroidID, sl::adsdk::BannerSize::Standard, bannerPos);
    bannerView->failedToLoad.Subscribe(
        OnMainThread(*this, &AdmobAdsController::HandleBannerFailedToLoad));
    bannerView->closed.Subscribe(OnMainThread(*this, &AdmobAdsController::HandleBannerClosed));
    bannerView->Load(LoadRequestBuilder().ChildDirected(false).Build());
}

void AdmobAdsController::DestroyBanner() {
    if (bannerView)
        bannerView->Destroy();
}

// The view is kept, so ShowHiddenBanner can bring it back without a new request.
void AdmobAdsController::HideBanner() {
    if (bannerView)
        bannerView->Hide();
}

void AdmobAdsController::ShowHiddenBanner() {
    if (bannerView) {
        bannerView->Show();
    } else {
        // No banner was ever requested, so the first one is made at bannerPosition: the scene's
        // value, or Top by default.
        RequestAndShowBanner(bannerPosition);
    }
}

void AdmobAdsController::HandleBannerFailedToLoad(const AdSender&, const LoadFailedArgs& args) {
    sl::LogInfo("Banner Failed to load: " + args.message);
    // The same limit of three as for interstitials, but counted separately, so failures of one
    // format do not use up the other's retries.
    if (bannerRecheckCounter > 2)
        return;
    RequestAndShowBanner(bannerPosition);
    ++bannerRecheckCounter;
}

// Requests nothing, unlike the close handlers of the other two formats.
void AdmobAdsController::HandleBannerClosed(const AdSender&, const AdEventArgs&) {
    sl::LogInfo("Banner Closed event received.");
}

// --- Rewarded video ---

void AdmobAdsController::RequestRewardBasedVideo() {
    rewardBasedVideo = DisplayNetwork::Of(engine()).SharedRewardedVideo();
    // The shared object keeps its handlers, so subscribing on every request would run the reward
    // callback several times for one video: after three requests, three times. The first request
    // finds subscribedVideo_ empty and subscribes; later ones do so only if the network hands out
    // a different object.
    if (subscribedVideo_.lock() != rewardBasedVideo) {
        rewardBasedVideo->rewarded.Subscribe(
            OnMainThread(*this, &AdmobAdsController::HandleRewardBasedVideoRewarded));
        rewardBasedVideo->closed.Subscribe(
            OnMainThread(*this, &AdmobAdsController::HandleRewardBasedVideoClosed));
        subscribedVideo_ = rewardBasedVideo;
    }
    rewardBasedVideo->Load(LoadRequestBuilder().Build(), rewardedVideoAndroidID);
}

bool AdmobAdsController::IsRewardedVideoLoaded() {
    return rewardBasedVideo && rewardBasedVideo->IsLoaded();
}

// When no video is loaded the callback is dropped, not saved for the load that starts here; the
// caller must pass it again.
void AdmobAdsController::ShowRewardBasedVideo(std::function<void()> _onRewarded) {
    if (IsRewardedVideoLoaded()) {
        onRewarded = std::move(_onRewarded);
        rewardBasedVideo->Show();
    } else {
        sl::LogInfo("Rewarded video not ready yet.");
        RequestRewardBasedVideo();
    }
}

void AdmobAdsController::ShowRewardBasedVideo() {
    if (IsRewardedVideoLoaded()) {
        rewardBasedVideo->Show();
        // Clearing after Show is soon enough, because the reward event reaches its handler only
        // through the dispatch queue in a later frame. It keeps an earlier caller's callback from
        // running for this video.
        onRewarded = nullptr;
    } else {
        sl::LogInfo("Rewarded video not ready yet.");
        RequestRewardBasedVideo();
    }
}

void AdmobAdsController::HandleRewardBasedVideoRewarded(const AdSender&, const Reward&) {
    // Kept after it runs: the next show replaces or clears it.
    if (onRewarded)
        onRewarded();
    sl::LogInfo("awarded");
    RequestRewardBasedVideo();
}

void AdmobAdsController::HandleRewardBasedVideoClosed(const AdSender&, const AdEventArgs&) {
    // Covers a video closed without a reward, where no rewarded event asks for the next load.
    RequestRewardBasedVideo();
}

SL_REGISTER_COMPONENT(AdmobAdsController, "AdmobAdsController") {
    SL_FIELD(interstitialAndroidID);
    SL_FIELD(bannerAndroidID);
    SL_FIELD(rewardedVideoAndroidID);
    SL_FIELD(interstitialIosID);
    SL_FIELD(bannerIosID);
    SL_FIELD(rewardedVideoIosID);
    SL_FIELD(bannerPosition);
    // Both counters are scene fields, so a scene can shift the limit: a start value of 1 leaves
    // two retries.
    SL_FIELD(bannerRecheckCounter);
    SL_FIELD(interRecheckCounter);
    type.Handler("RequestInterstitial", &AdmobAdsController::RequestInterstitial);
    type.Handler("IsInterstitialLoaded", &AdmobAdsController::IsInterstitialLoaded);
    type.Handler("ShowInterstitial", &AdmobAdsController::ShowInterstitial);
    type.Handler("RequestAndShowBanner", &AdmobAdsController::RequestAndShowBanner);
    type.Handler("DestroyBanner", &AdmobAdsController::DestroyBanner);
    type.Handler("HideBanner", &AdmobAdsController::HideBanner);
    type.Handler("ShowHiddenBanner", &AdmobAdsController::ShowHiddenBanner);
    type.Handler("RequestRewardBasedVideo", &AdmobAdsController::RequestRewardBasedVideo);
    type.Handler("IsRewardedVideoLoaded", &AdmobAdsController::IsRewardedVideoLoaded);
    // The cast picks the overload without a callback, as the name alone is ambiguous. A show
    // started by this handler therefore clears onRewarded.
    type.Handler("ShowRewardBasedVideo", static_cast<void (AdmobAdsController::*)()>(
                                             &AdmobAdsController::ShowRewardBasedVideo));
}
