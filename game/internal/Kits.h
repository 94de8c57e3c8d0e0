#pragma once
// Internal to game/: the few calls the game makes into the vehicle kit and the ad layer, in one
// place, so that the play code reads the same whatever those layers look like inside.
#include <functional>

namespace sl {
class Engine;
class Object;
}  // namespace sl

namespace game {

namespace gamekit {

// The car's vehicle controller: while off the car ignores the controls.
void SetVehicleControllerEnabled(sl::Object& car, bool enabled);
bool VehicleControllerEnabled(const sl::Object& car);
// The throttle the car's controller applied on the last physics step (-1..1).
float AppliedThrottle(const sl::Object& car);
// The kit's on-screen control mode, one per engine.
void UseTouchButtons(sl::Engine& engine);
void UseSteeringWheel(sl::Engine& engine);
bool SteeringWheelInUse(sl::Engine& engine);
// Activates the engine's chase camera's object and moves it by these amounts back and up.
void PullBackChaseCamera(sl::Engine& engine, float extraDistance, float extraHeight);
// Points the chase camera at the car and puts it behind it at once.
void FollowWithChaseCamera(sl::Object& car);
// The chase camera stays where it is: a car that falls off the course drops out of the view
// instead of pulling the view down into the void after it. FollowWithChaseCamera takes it up
// again (a revive, a new attempt).
void HoldChaseCamera(sl::Engine& engine);

// The engine's ad facade with the priorities the gameplay scene uses.
void ShowInterstitialAdmob(sl::Engine& engine);
void ShowRewardedVideoVideoNet(sl::Engine& engine, std::function<void()> onComplete);
bool VideoNetRewardedVideoAvailable(sl::Engine& engine);
bool AdmobRewardedVideoLoaded(sl::Engine& engine);

}  // namespace gamekit

}  // namespace game
