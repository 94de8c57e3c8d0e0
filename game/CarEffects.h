#pragma once
// What a car throws up as it drives, at the high render quality: dust from the rear wheels at
// speed and from sliding tyres, a puff of dust when it lands hard from a jump, sparks when it hits
// a wall. At any quality: the view widening a little at high speed (the main camera's field of
// view) and a short shake of the view on a hard landing, by how fast the car came down. Put it on
// the car next to its vehicle controller; it reads the controller's wheels each frame and makes
// its particle systems once. Nothing here changes how the car drives.
#include <engine/core/Component.h>
#include <engine/core/Handle.h>

namespace sl {
class Camera;
class Object;
class ParticleSystem;
}  // namespace sl

namespace game {

class CarEffects : public sl::Component {
  public:
    float dustFromSpeed = 9.0f;    // m/s over which the wheels raise dust
    float dustPerSecond = 60.0f;   // at top speed
    float hardLanding = 0.45f;     // s in the air after which touching down throws a puff
    float sparkSpeed = 4.0f;       // m/s of the car at a wall hit for sparks
    float wideningDegrees = 8.0f;  // added to the main camera's field of view at wideningSpeed
    float wideningSpeed = 30.0f;   // m/s; it starts widening at a third of that
    float shakeFromSpeed = 3.5f;   // m/s down at touchdown from which the view shakes
    float shakeFullSpeed = 12.0f;  // m/s down for the strongest shake

    void OnCreate() override;
    void OnFrame() override;
    void OnCollisionEntered(sl::Object& other) override;

    // What the effects did so far (for tests and tools).
    int landingPuffs() const { return landingPuffs_; }
    int sparkBursts() const { return sparkBursts_; }
    int landingShakes() const { return landingShakes_; }
    float lastShakeStrength() const { return lastShake_; }

  private:
    sl::ParticleSystem* MakeSystem(const char* name, bool additive);
    void WidenView(float speed, float dt);
    void ShakeView(float strength);

    sl::Handle<sl::Object> dust_, sparks_;
    float dustOwed_ = 0.0f;
    float lastAirTime_ = 0.0f;
    bool wasAirborne_ = false;
    int landingPuffs_ = 0;
    int sparkBursts_ = 0;
    float fallSpeed_ = 0.0f;  // m/s down on the last frame in the air
    int landingShakes_ = 0;
    float lastShake_ = 0.0f;
    float baseFov_ = -1.0f;
    float widening_ = 0.0f;
};

}  // namespace game
