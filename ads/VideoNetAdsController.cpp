/*
 * Starts the video network once and shows its interstitial and rewarded placements when the SDK
 * says they are ready. Nothing is loaded or kept here: each call asks the SDK for readiness and
 * then fetches the placement's content. Both rewarded overloads set or clear onRewarded before
 * they share ShowRewardedPlacement, and the result comes back through the dispatch queue to
 * AdFinished, which runs the callback only for a finished video.
 */
#include <ads/VideoNetAdsController.h>

#include <ads/AdsReachability.h>
#include <engine/core/Engine.h>
#include <engine/core/Log.h>
#include <engine/core/TypeRegistry.h>

using sl::adsdk::ShowAdContent;
using sl::adsdk::ShowResult;
using sl::adsdk::VideoNetwork;

void VideoNetAdsController::OnFirstFrame() {
    // The only start of the SDK in a run: offline now means never started.
    if (IsInternetReachable(engine()))
        VideoNetwork::Of(engine()).Start(gameId, isTestMode);
}

bool VideoNetAdsController::IsInterstitialAvailable() {
    return VideoNetwork::Of(engine()).IsReady(interstitialPlacementId);
}

void VideoNetAdsController::ShowInterstitial() {
    VideoNetwork& sdk = VideoNetwork::Of(engine());
    if (!sdk.IsReady(interstitialPlacementId))
        return;
    // Only content that is a ShowAdContent can be shown; for another kind, or for null, the cast
    // gives null and the call ends quietly.
    auto content =
        std::dynamic_pointer_cast<ShowAdContent>(sdk.GetPlacementContent(interstitialPlacementId));
    if (!content)
        return;
    content->Show();
}

bool VideoNetAdsController::IsRewardedVideoAvailable() {
    return VideoNetwork::Of(engine()).IsReady(rewardedVideoPlacementId);
}

void VideoNetAdsController::ShowRewardedVideo(std::function<void()> _onRewarded) {
    // Tested before onRewarded is touched, so a refused call leaves in place the callback of a
    // video whose result is still to come.
    if (!VideoNetwork::Of(engine()).IsReady(rewardedVideoPlacementId))
        return;
    onRewarded = std::move(_onRewarded);
    ShowRewardedPlacement();
}

void VideoNetAdsController::ShowRewardedVideo() {
    if (!VideoNetwork::Of(engine()).IsReady(rewardedVideoPlacementId))
        return;
    // Without this, the callback of an earlier show would run again when this video finishes.
    onRewarded = nullptr;
    ShowRewardedPlacement();
}

// Expects onRewarded to be settled already, since the result is matched with whatever it holds
// when AdFinished runs.
void VideoNetAdsController::ShowRewardedPlacement() {
    auto content = std::dynamic_pointer_cast<ShowAdContent>(
        VideoNetwork::Of(engine()).GetPlacementContent(rewardedVideoPlacementId));
    if (!content)
        return;
    // The report comes on the SDK's thread; its effect belongs on the main thread.
    sl::DispatchQueue* queue = &engine().dispatch();
    // A handle and not a bare pointer, because the controller may be destroyed before the report
    // or the queued call arrives; get() then gives null and the result is dropped.
    sl::Handle<VideoNetAdsController> self(this);
    content->Show([queue, self](ShowResult result) {
        queue->Post([self, result] {
            if (auto* c = self.get())
                c->AdFinished(result);
        });
    });
}

// Runs on the main thread. Failed and skipped videos only log and leave onRewarded stored but not
// run; a result other than the three named ones does nothing.
void VideoNetAdsController::AdFinished(ShowResult result) {
    switch (static_cast<int>(result)) {
        case static_cast<int>(ShowResult::Failed):
            sl::LogInfo("Rewarded ad failed to show");
            break;
        case static_cast<int>(ShowResult::Skipped):
            sl::LogInfo("Rewarded ad skipped by the user");
            break;
        case static_cast<int>(ShowResult::Finished):
            sl::LogInfo("Rewarded ad finished successfully");
            // Kept after it runs: the next show replaces or clears it.
            if (onRewarded)
                onRewarded();
            break;
        default:
            break;
    }
}

SL_REGISTER_COMPONENT(VideoNetAdsController, "VideoNetAdsController") {
    SL_FIELD(gameId);
    SL_FIELD(interstitialPlacementId);
    SL_FIELD(rewardedVideoPlacementId);
    SL_FIELD(isTestMode);
    type.Handler("IsInterstitialAvailable", &VideoNetAdsController::IsInterstitialAvailable);
    type.Handler("ShowInterstitial", &VideoNetAdsController::ShowInterstitial);
    type.Handler("IsRewardedVideoAvailable", &VideoNetAdsController::IsRewardedVideoAvailable);
    // The cast selects the overload without a callback, so a show started by this handler pays no
    // reward through onRewarded.
    type.Handler("ShowRewardedVideo", static_cast<void (VideoNetAdsController::*)()>(
                                          &VideoNetAdsController::ShowRewardedVideo));
}
