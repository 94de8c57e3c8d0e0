#pragma once
// Game time and real time. Frame time = real frame time (capped at 1/3 s) × time scale. Physics
// steps of `physicsStepLength` seconds of game time run while the scaled-time accumulator holds one;
// at time scale 0 none runs.
#include <cstdint>

namespace sl {

class Time {
public:
    static constexpr double kMaxRealFrameTime = 1.0 / 3.0;
    static constexpr float kDefaultPhysicsStep = 0.02f;

    float timeScale() const { return timeScale_; }
    void SetTimeScale(float scale) { timeScale_ = scale < 0.0f ? 0.0f : scale; }

    // Scaled time of this frame; inside a physics step, the step length.
    float deltaTime() const { return inPhysicsStep_ ? physicsStepLength_ : deltaTime_; }
    float unscaledDeltaTime() const { return unscaledDeltaTime_; }
    // Game time since start (sum of frame times) and real time since start.
    double time() const { return time_; }
    double realTime() const { return realTime_; }

    float physicsStepLength() const { return physicsStepLength_; }
    void SetPhysicsStepLength(float seconds);

    uint64_t frameCount() const { return frameCount_; }
    int physicsStepsThisFrame() const { return physicsStepsThisFrame_; }
    uint64_t physicsStepCount() const { return physicsStepCount_; }
    bool inPhysicsStep() const { return inPhysicsStep_; }

    // Frame loop use.
    void BeginFrame(double realSeconds);
    bool TakePhysicsStep();
    void SetInPhysicsStep(bool in) { inPhysicsStep_ = in; }

private:
    float timeScale_ = 1.0f;
    float deltaTime_ = 0.0f;
    float unscaledDeltaTime_ = 0.0f;
    double time_ = 0.0;
    double realTime_ = 0.0;
    float physicsStepLength_ = kDefaultPhysicsStep;
    double accumulator_ = 0.0;
    uint64_t frameCount_ = 0;
    uint64_t physicsStepCount_ = 0;
    int physicsStepsThisFrame_ = 0;
    bool inPhysicsStep_ = false;
};

}  // namespace sl
