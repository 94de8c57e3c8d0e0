#include <ads/CallingAds.h>

#include <functional>

#include <ads/AdmobAdsController.h>
#include <ads/AdsClickSound.h>
#include <ads/AdsManager.h>
#include <engine/core/Engine.h>
#include <engine/core/TypeRegistry.h>
#include <engine/ui/Text.h>

namespace {

// The callback every reward() hands the ad layer. It holds nothing of the component, only its
// engine, so it is safe to run after the scene that asked for it has gone.
std::function<void()> DoneCallback(sl::Engine& engine) {
    return [&engine] {
        sl::Object* button = engine.Find("ShowRewardedVideoNet");
        sl::Object* label = button ? button->child(0) : nullptr;
        auto* text = label ? label->GetComponent<sl::ui::Text>() : nullptr;
        // Content without the button or its label: nothing to mark.
        if (text)
            text->text = "Done";
    };
}

}  // namespace

void CallingAds::OnFirstFrame() {
    AdmobAdsController::Instance(engine())->RequestAndShowBanner(sl::adsdk::BannerPosition::Bottom);
}

void CallingAds::showintr() {
    PlayAdsClickSound(engine());
    AdsManager::ShowInterstitial(engine(), InterstitialAdPriority::VideoNet);
}

void CallingAds::reward() {
    PlayAdsClickSound(engine());
    AdsManager::ShowRewardedVideo(engine(), RewardedVideoAdPriority::VideoNet,
                                  DoneCallback(engine()));
}

SL_REGISTER_COMPONENT(CallingAds, "CallingAds") {
    type.Handler("showintr", &CallingAds::showintr);
    type.Handler("reward", &CallingAds::reward);
}
