#include <game/internal/Kits.h>

#include <ads/AdmobAdsController.h>
#include <ads/AdsManager.h>
#include <ads/VideoNetAdsController.h>
#include <engine/core/Engine.h>
#include <engine/core/Object.h>
#include <kit/vehicle/CarController.h>
#include <kit/vehicle/CarInput.h>
#include <kit/vehicle/ChaseCamera.h>

namespace game {

namespace gamekit {

void SetVehicleControllerEnabled(sl::Object& car, bool enabled) {
    if (auto* c = car.GetComponent<sl::vehicle::CarController>())
        c->SetEnabled(enabled);
}

bool VehicleControllerEnabled(const sl::Object& car) {
    auto* c = car.GetComponent<sl::vehicle::CarController>();
    return c && c->enabled();
}

float AppliedThrottle(const sl::Object& car) {
    auto* c = car.GetComponent<sl::vehicle::CarController>();
    return c ? c->appliedInput().throttle : 0.0f;
}

void UseTouchButtons() {
    sl::vehicle::CarControls::SetMode(sl::Engine::Current(),
                                      sl::vehicle::ControlMode::TouchButtons);
}
void UseSteeringWheel() {
    sl::vehicle::CarControls::SetMode(sl::Engine::Current(),
                                      sl::vehicle::ControlMode::SteeringWheel);
}
bool SteeringWheelInUse() {
    return sl::vehicle::CarControls::mode(sl::Engine::Current()) ==
           sl::vehicle::ControlMode::SteeringWheel;
}
void PullBackChaseCamera(float extraDistance, float extraHeight) {
    auto* camera = sl::Engine::Current().FindComponent<sl::vehicle::ChaseCamera>(true);
    if (!camera)
        return;
    camera->object().SetActive(true);
    camera->distance += extraDistance;
    camera->height += extraHeight;
}

void FollowWithChaseCamera(sl::Object& car) {
    auto* camera = sl::Engine::Current().FindComponent<sl::vehicle::ChaseCamera>(true);
    if (!camera)
        return;
    camera->target = &car;
    if (camera->object().activeInHierarchy())
        camera->SnapToTarget();
}

void ShowInterstitialAdmob() {
    AdsManager::ShowInterstitial(InterstitialAdPriority::Admob);
}

void ShowRewardedVideoVideoNet(std::function<void()> onComplete) {
    AdsManager::ShowRewardedVideo(RewardedVideoAdPriority::VideoNet, std::move(onComplete));
}

bool VideoNetRewardedVideoAvailable() {
    return VideoNetAdsController::Instance()->IsRewardedVideoAvailable();
}
bool AdmobRewardedVideoLoaded() {
    return AdmobAdsController::Instance()->IsRewardedVideoLoaded();
}

}  // namespace gamekit

}  // namespace game
