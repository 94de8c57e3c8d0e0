#include <ads/CallingAds.h>

#include <functional>

#include <ads/AdmobAdsController.h>
#include <ads/AdsClickSound.h>
#include <ads/AdsManager.h>
#include <engine/core/Engine.h>
#include <engine/core/TypeRegistry.h>
#include <engine/ui/Text.h>

namespace {

// One callback shared by every reward(), made on the first. It holds nothing of the component,
// so it is safe to run after the scene that asked for it has gone.
const std::function<void()>& DoneCallback() {
    static std::function<void()> done;
    if (!done) {
        done = [] {
            if (!sl::Engine::HasCurrent())
                return;
            sl::Object* button = sl::Engine::Current().Find("ShowRewardedVideoNet");
            sl::Object* label = button ? button->child(0) : nullptr;
            auto* text = label ? label->GetComponent<sl::ui::Text>() : nullptr;
            // Content without the button or its label: nothing to mark.
            if (text)
                text->text = "Done";
        };
    }
    return done;
}

}  // namespace

void CallingAds::OnFirstFrame() {
    AdmobAdsController::Instance()->RequestAndShowBanner(sl::adsdk::BannerPosition::Bottom);
}

void CallingAds::showintr() {
    PlayAdsClickSound();
    AdsManager::ShowInterstitial(InterstitialAdPriority::VideoNet);
}

void CallingAds::reward() {
    PlayAdsClickSound();
    AdsManager::ShowRewardedVideo(RewardedVideoAdPriority::VideoNet, DoneCallback());
}

SL_REGISTER_COMPONENT(CallingAds, "CallingAds") {
    type.Handler("showintr", &CallingAds::showintr);
    type.Handler("reward", &CallingAds::reward);
}
