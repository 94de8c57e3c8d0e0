#pragma once
// Drives a car the way people do rather than the way the autopilot does, for tests and the
// driver table (bench/noisy_drivers):
//   - ThrottleOnly: the throttle held down, nothing else.
//   - Noisy: the autopilot's wishes, late by `reactionTime` and with a wandering error in the
//     steering (`steerNoise` of full lock, changing over about `noiseTime`), on analog controls.
//   - Keys: the same late, wandering wishes on on/off keys: a steering key is pressed for a share
//     of every `keyPeriod` that grows with the wish (`keyGain`), as people tap a key for a small
//     correction, and looking further ahead (`keyLookAhead`); throttle and brake all or nothing.
// The wander comes from `seed`, so a run can be played again exactly. Noisy and Keys need an
// Autopilot on the same object, added before this (it reads what the autopilot wrote into the
// car's input on the same physics step, then writes its own).
#include <cstdint>
#include <deque>

#include <engine/core/Component.h>
#include <kit/vehicle/CarInput.h>

namespace sl::vehicle {

class CarController;

enum class DriverStyle : int { ThrottleOnly, Noisy, Keys };

class HumanDriver : public Component {
  public:
    DriverStyle style = DriverStyle::Noisy;
    uint32_t seed = 1;
    float reactionTime = 0.25f;  // s of real time between a wish and the hands
    float steerNoise = 0.15f;    // spread of the steering error, share of full steer
    float noiseTime = 0.6f;      // s: how long one wander of the error lasts
    float keyThreshold = 0.1f;   // Keys: wishes under half of this press nothing
    float keyPeriod = 0.3f;      // Keys: s between presses while a wish lasts
    float keyGain = 1.0f;        // Keys: share of each period pressed per unit of wish
    float keyLookAhead = 0.4f;   // Keys: s further ahead they look (keys answer slower)

    const char* styleName() const;

    void OnEnable() override;
    void OnPhysicsStep() override;
    void OnDisable() override;

  private:
    struct Wish {
        double at;  // s of real time
        CarInput input;
    };
    double Gaussian();
    CarController* Car() const;

    std::deque<Wish> wishes_;
    double clock_ = 0.0;
    float wander_ = 0.0f;
    int key_ = 0;            // -1 left, 0 none, 1 right
    double keyPhase_ = 0.0;  // 0..1 through the present press period
    uint64_t state_ = 0;
    bool seeded_ = false;
};

}  // namespace sl::vehicle
