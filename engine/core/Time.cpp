#include <engine/core/Time.h>

#include <engine/core/Log.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace sl {

namespace {
// Frame times such as 1/60 do not add up exactly; without a little slack 60 frames of 1/60 s
// would give 49 steps of 0.02 s instead of 50.
constexpr double kStepSlack = 1e-9;
}  // namespace

void Time::SetTimeScale(float scale) {
    if (std::isnan(scale)) {
        LogWarning("CORE: time scale NaN ignored; it stays " + std::to_string(timeScale_));
        return;
    }
    const float held = std::clamp(scale, 0.0f, kMaxTimeScale);
    // Anything below 0 means stopped, which callers use freely; only the top is worth a line.
    if (scale > kMaxTimeScale) {
        LogWarning("CORE: time scale " + std::to_string(scale) + " held to " +
                   std::to_string(held) + " (the range is 0 to " + std::to_string(kMaxTimeScale) +
                   ")");
    }
    timeScale_ = held;
}

void Time::SetPhysicsStepLength(float seconds) {
    if (std::isnan(seconds)) {
        LogWarning("CORE: physics step length NaN ignored; it stays " +
                   std::to_string(physicsStepLength_));
        return;
    }
    physicsStepLength_ = std::clamp(seconds, kMinPhysicsStep, kMaxPhysicsStep);
}

float Time::StepLengthForTimeScale(float scale) {
    if (std::isnan(scale))
        return kDefaultPhysicsStep;
    return std::clamp(scale * kDefaultPhysicsStep, kMinPhysicsStep, kMaxPhysicsStep);
}

float Time::stepFraction() const {
    return static_cast<float>(std::clamp(accumulator_ / physicsStepLength_, 0.0, 1.0));
}

void Time::BeginFrame(double realSeconds) {
    // A clock that went backwards or read garbage gives an empty frame.
    double real = std::isnan(realSeconds) ? 0.0 : std::clamp(realSeconds, 0.0, kMaxRealFrameTime);
    const double scale = suspended_ ? 0.0 : timeScale_;
    unscaledDeltaTime_ = static_cast<float>(real);
    deltaTime_ = static_cast<float>(real * scale);
    realTime_ += real;
    time_ += real * scale;
    accumulator_ += real * scale;
    ++frameCount_;
    physicsStepsThisFrame_ = 0;
}

bool Time::TakePhysicsStep() {
    if (suspended_ || !(timeScale_ > 0.0f))
        return false;
    if (accumulator_ + kStepSlack < physicsStepLength_)
        return false;
    if (physicsStepsThisFrame_ >= kMaxPhysicsStepsPerFrame) {
        // The whole steps left over are dropped; the fraction carries on as usual.
        const double whole =
            std::floor((accumulator_ + kStepSlack) / physicsStepLength_) * physicsStepLength_;
        droppedPhysicsSeconds_ += whole;
        accumulator_ = std::max(0.0, accumulator_ - whole);
        return false;
    }
    accumulator_ -= physicsStepLength_;
    if (accumulator_ < 0.0)
        accumulator_ = 0.0;
    ++physicsStepsThisFrame_;
    ++physicsStepCount_;
    return true;
}

}  // namespace sl
