/*
 * Writes the shared counter into a label every frame and switches the offer-wall button off and on
 * as videos complete and load. Completing a video also starts a coroutine that watches the hidden
 * button until it is visible again.
 */
#include <ads/OfferWallGame.h>

#include <string>

#include <ads/AdsReachability.h>
#include <ads/VideoNetAdsController.h>
#include <engine/core/Object.h>
#include <engine/core/TypeRegistry.h>
#include <engine/ui/Text.h>

void OfferWallGame::OnFrame() {
    if (auto* label = totalText.get())
        label->text = std::to_string(counter);
}

bool OfferWallGame::IsRewardedVideoAvailable() {
    // The online test comes first, so when offline the controller is neither looked up nor
    // created.
    return IsInternetReachable(engine()) &&
           VideoNetAdsController::Instance(engine())->IsRewardedVideoAvailable();
}

void OfferWallGame::ShowRewardedVideo() {}

void OfferWallGame::RewardedVideoCompleted() {
    if (auto* button = offerWallButton.get())
        button->SetActive(false);
    // Stops an earlier wait first, so two completions in a row leave only one running.
    StopCoroutine(waiting_);
    waiting_ = StartCoroutine(WaitForOfferWallButton());
}

void OfferWallGame::OnRewardedVideoLoaded() {
    if (auto* button = offerWallButton.get())
        button->SetActive(true);
}

sl::Routine OfferWallGame::WaitForOfferWallButton() {
    for (;;) {
        sl::Object* button = offerWallButton.get();
        // Also ends if the button is gone. A button shown 3 s after the start is noticed at the
        // look at 4 s.
        if (!button || button->activeSelf())
            co_return;
        co_await sl::WaitGameSeconds(2.0);
    }
}

SL_REGISTER_COMPONENT(OfferWallGame, "OfferWallGame") {
    SL_FIELD(EnabeOfferWall);
    SL_FIELD(offerWallButton);
    SL_FIELD(totalText);
    type.Handler("IsRewardedVideoAvailable", &OfferWallGame::IsRewardedVideoAvailable);
    type.Handler("ShowRewardedVideo", &OfferWallGame::ShowRewardedVideo);
    type.Handler("RewardedVideoCompleted", &OfferWallGame::RewardedVideoCompleted);
    type.Handler("OnRewardedVideoLoaded", &OfferWallGame::OnRewardedVideoLoaded);
}
