#include <game/internal/Kits.h>

#include <ads/AdmobAdsController.h>
#include <ads/AdsManager.h>
#include <ads/VideoNetAdsController.h>
#include <engine/core/Engine.h>
#include <engine/core/Object.h>
#include <engine/core/TypeRegistry.h>

namespace gamekit {

namespace {
sl::Component* ComponentNamed(const sl::Object& o, std::string_view type) {
    for (const auto& c : o.components()) {
        if (!c->destroyPending() && type == c->typeName()) return c.get();
    }
    return nullptr;
}
}  // namespace

void SetVehicleControllerEnabled(sl::Object& car, bool enabled) {
    if (sl::Component* c = ComponentNamed(car, "CarController")) c->SetEnabled(enabled);
}

bool VehicleControllerEnabled(const sl::Object& car) {
    sl::Component* c = ComponentNamed(car, "CarController");
    return c && c->enabled();
}

void UseTouchButtons() {}
void UseSteeringWheel() {}
void PullBackChaseCamera(float, float) {}

void ShowInterstitialAdmob() { AdsManager::ShowInterstitial(InterstitialAdPriority::Admob); }

void ShowRewardedVideoVideoNet(std::function<void()> onComplete) {
    AdsManager::ShowRewardedVideo(RewardedVideoAdPriority::VideoNet, std::move(onComplete));
}

bool VideoNetRewardedVideoAvailable() { return VideoNetAdsController::Instance()->IsRewardedVideoAvailable(); }
bool AdmobRewardedVideoLoaded() { return AdmobAdsController::Instance()->IsRewardedVideoLoaded(); }

}  // namespace gamekit
