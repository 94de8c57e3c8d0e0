#include <kit/vehicle/HumanDriver.h>

#include <algorithm>
#include <cmath>

#include <engine/core/Engine.h>
#include <engine/core/Object.h>
#include <engine/core/TypeRegistry.h>
#include <kit/vehicle/Autopilot.h>
#include <kit/vehicle/CarController.h>

namespace sl::vehicle {

const char* HumanDriver::styleName() const {
    switch (style) {
        case DriverStyle::ThrottleOnly:
            return "throttle only";
        case DriverStyle::Noisy:
            return "noisy";
        case DriverStyle::Keys:
            return "keys";
    }
    return "?";
}

CarController* HumanDriver::Car() const {
    return object().GetComponent<CarController>();
}

void HumanDriver::OnEnable() {
    wishes_.clear();
    clock_ = 0.0;
    wander_ = 0.0f;
    key_ = 0;
    keyPhase_ = 0.0;
    seeded_ = false;  // from `seed` as it is at the first step (code sets it after adding)
}

void HumanDriver::OnDisable() {
    if (CarController* c = Car())
        c->input = {};
}

// A standard normal number from the run's own generator (splitmix64, Box-Muller), the same on
// every platform.
double HumanDriver::Gaussian() {
    auto next = [this] {
        uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return static_cast<double>((z ^ (z >> 31)) >> 11) * (1.0 / 9007199254740992.0);
    };
    double u1 = std::max(next(), 1e-12), u2 = next();
    return std::sqrt(-2.0 * std::log(u1)) * std::cos(2.0 * 3.14159265358979323846 * u2);
}

void HumanDriver::OnPhysicsStep() {
    CarController* c = Car();
    if (!c)
        return;
    if (style == DriverStyle::ThrottleOnly) {
        c->input = CarInput{1.0f, 0.0f, 0.0f, false};
        return;
    }
    if (!seeded_) {
        state_ = 0x9E3779B97F4A7C15ull ^ (static_cast<uint64_t>(seed) * 0xBF58476D1CE4E5B9ull);
        seeded_ = true;
        // People make up for their slow hands by looking further ahead.
        if (auto* pilot = object().GetComponent<Autopilot>()) {
            pilot->lookAheadTime +=
                reactionTime + (style == DriverStyle::Keys ? keyLookAhead : 0.0f);
        }
    }
    // People react in their own time: slow motion gives them more of the car's time.
    const Time& time = engine().time();
    double dt = time.deltaTime() / std::max(time.timeScale(), 0.05f);
    clock_ += dt;
    wishes_.push_back({clock_, c->input});  // what the autopilot wants now
    while (wishes_.size() > 1 && wishes_[1].at <= clock_ - reactionTime) wishes_.pop_front();
    const CarInput& late = wishes_.front().input;

    // The error wanders (an Ornstein-Uhlenbeck walk): it stays a while, then drifts elsewhere.
    float tau = std::max(noiseTime, 0.05f);
    wander_ += static_cast<float>(-wander_ / tau * dt +
                                  steerNoise * std::sqrt(2.0 * dt / tau) * Gaussian());
    float wish = late.steer + wander_;

    CarInput out;
    if (style == DriverStyle::Noisy) {
        out = late;
        out.steer = std::clamp(wish, -1.0f, 1.0f);
    } else {
        // A small wish is a short press now and then, a large one a key held down: the share of
        // each `keyPeriod` the key is down follows the wish (a dead band of keyThreshold / 2).
        float share =
            std::abs(wish) < keyThreshold * 0.5f ? 0.0f : std::min(std::abs(wish) * keyGain, 1.0f);
        keyPhase_ = std::fmod(keyPhase_ + dt / std::max(keyPeriod, 0.05f), 1.0);
        key_ = keyPhase_ < share ? (wish > 0.0f ? 1 : -1) : 0;
        out.keySteer = static_cast<float>(key_);
        // Full throttle while the wish is to go faster at all; a press of the brake when it brakes.
        out.throttle = late.throttle > 0.0f ? 1.0f : 0.0f;
        out.brake = late.brake > 0.15f ? 1.0f : 0.0f;
    }
    c->input = out;
}

}  // namespace sl::vehicle

SL_REGISTER_COMPONENT(sl::vehicle::HumanDriver, "HumanDriver") {
    using namespace sl;
    using namespace sl::vehicle;
    SL_FIELD(seed);
    SL_FIELD(reactionTime);
    SL_FIELD(steerNoise);
    SL_FIELD(noiseTime);
    SL_FIELD(keyThreshold);
    SL_FIELD(keyPeriod);
    SL_FIELD(keyGain);
    SL_FIELD(keyLookAhead);
}
