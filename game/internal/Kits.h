#pragma once
// Internal to game/: the few calls the game makes into the vehicle kit and the ad layer, in one
// place, so that the play code reads the same whatever those layers look like inside.
#include <functional>

namespace sl {
class Object;
}

namespace game {

namespace gamekit {

// The car's vehicle controller: while off the car ignores the controls.
void SetVehicleControllerEnabled(sl::Object& car, bool enabled);
bool VehicleControllerEnabled(const sl::Object& car);
// The throttle the car's controller applied on the last physics step (-1..1).
float AppliedThrottle(const sl::Object& car);
// The kit's global on-screen control mode.
void UseTouchButtons();
void UseSteeringWheel();
bool SteeringWheelInUse();
// Activates the chase camera's object and moves it by these amounts back and up.
void PullBackChaseCamera(float extraDistance, float extraHeight);
// Points the chase camera at the car and puts it behind it at once.
void FollowWithChaseCamera(sl::Object& car);

// The ad facade with the priorities the gameplay scene uses.
void ShowInterstitialAdmob();
void ShowRewardedVideoVideoNet(std::function<void()> onComplete);
bool VideoNetRewardedVideoAvailable();
bool AdmobRewardedVideoLoaded();

}  // namespace gamekit

}  // namespace game
