#include <engine/core/Time.h>

#include <algorithm>

namespace sl {

namespace {
// Frame times such as 1/60 do not add up exactly; without a little slack 60 frames of 1/60 s
// would give 49 steps of 0.02 s instead of 50.
constexpr double kStepSlack = 1e-9;
}  // namespace

void Time::SetPhysicsStepLength(float seconds) {
    physicsStepLength_ = std::max(seconds, 0.0001f);
}

void Time::BeginFrame(double realSeconds) {
    double real = std::clamp(realSeconds, 0.0, kMaxRealFrameTime);
    unscaledDeltaTime_ = static_cast<float>(real);
    deltaTime_ = static_cast<float>(real * timeScale_);
    realTime_ += real;
    time_ += real * timeScale_;
    accumulator_ += real * timeScale_;
    ++frameCount_;
    physicsStepsThisFrame_ = 0;
}

bool Time::TakePhysicsStep() {
    if (timeScale_ <= 0.0f) return false;
    if (accumulator_ + kStepSlack < physicsStepLength_) return false;
    accumulator_ -= physicsStepLength_;
    if (accumulator_ < 0.0) accumulator_ = 0.0;
    ++physicsStepsThisFrame_;
    ++physicsStepCount_;
    return true;
}

}  // namespace sl
