/*
 * Forwards the game's requests to the vehicle kit and the ad layer. Nothing is stored here: each
 * call looks its component or controller up again, so there is no pointer to go stale between
 * calls. The vehicle and camera calls that need a component do nothing, or return false or zero,
 * when it is not found.
 */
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

void UseTouchButtons(sl::Engine& engine) {
    sl::vehicle::CarControls::SetMode(engine, sl::vehicle::ControlMode::TouchButtons);
}
void UseSteeringWheel(sl::Engine& engine) {
    sl::vehicle::CarControls::SetMode(engine, sl::vehicle::ControlMode::SteeringWheel);
}
bool SteeringWheelInUse(sl::Engine& engine) {
    return sl::vehicle::CarControls::mode(engine) == sl::vehicle::ControlMode::SteeringWheel;
}
// The amounts are added to the camera's current values, so calls accumulate: two calls with a
// distance of 2 leave it 4 farther back.
void PullBackChaseCamera(sl::Engine& engine, float extraDistance, float extraHeight) {
    auto* camera = engine.FindComponent<sl::vehicle::ChaseCamera>(true);
    if (!camera)
        return;
    camera->object().SetActive(true);
    camera->distance += extraDistance;
    camera->height += extraHeight;
}

void FollowWithChaseCamera(sl::Object& car) {
    auto* camera = car.engine().FindComponent<sl::vehicle::ChaseCamera>(true);
    if (!camera)
        return;
    camera->target = &car;
    // The target is set before the snap, which depends on it. While the camera's object is
    // inactive only the target changes, and the camera is not moved here.
    if (camera->object().activeInHierarchy())
        camera->SnapToTarget();
}

void HoldChaseCamera(sl::Engine& engine) {
    // An empty handle leaves the camera without a target to follow.
    if (auto* camera = engine.FindComponent<sl::vehicle::ChaseCamera>(true))
        camera->target = sl::Handle<sl::Object>();
}

void ShowInterstitialAdmob(sl::Engine& engine) {
    AdsManager::ShowInterstitial(engine, InterstitialAdPriority::Admob);
}

void ShowRewardedVideoVideoNet(sl::Engine& engine, std::function<void()> onComplete) {
    AdsManager::ShowRewardedVideo(engine, RewardedVideoAdPriority::VideoNet, std::move(onComplete));
}

bool VideoNetRewardedVideoAvailable(sl::Engine& engine) {
    return VideoNetAdsController::Instance(engine)->IsRewardedVideoAvailable();
}
bool AdmobRewardedVideoLoaded(sl::Engine& engine) {
    return AdmobAdsController::Instance(engine)->IsRewardedVideoLoaded();
}

}  // namespace gamekit

}  // namespace game
