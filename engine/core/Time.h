#pragma once
// Game time and real time. Frame time = real frame time (capped at 1/3 s) × time scale. Physics
// steps of `physicsStepLength` seconds of game time run while the scaled-time accumulator holds
// one; at time scale 0 none runs. At most kMaxPhysicsStepsPerFrame run in one frame: the rest of
// the backlog is dropped and counted (droppedPhysicsSeconds), so one slow frame never makes the
// next slower still.
#include <cstdint>

namespace sl {

class Time {
  public:
    static constexpr double kMaxRealFrameTime = 1.0 / 3.0;
    static constexpr float kDefaultPhysicsStep = 0.02f;
    // The step length's range: shorter steps are held by the cap on steps per frame; a step over
    // a second is no simulation.
    static constexpr float kMinPhysicsStep = 0.0001f;
    static constexpr float kMaxPhysicsStep = 1.0f;
    // The time scale's range: 0 stops game time; 100 is far beyond any slow or fast motion a game
    // wants, and keeps the frame's work bounded.
    static constexpr float kMaxTimeScale = 100.0f;
    // Twice the steps a frame of the longest real time (1/3 s) needs at scale 1.
    static constexpr int kMaxPhysicsStepsPerFrame = 34;

    float timeScale() const { return timeScale_; }
    // Another screen covers the game (a full-screen ad, as another app's screen does on a phone):
    // game time stands still as at time scale 0, whatever the scale says, and no physics step
    // runs; real time goes on. The scale the game set is kept for when the cover goes.
    void SetSuspended(bool suspended) { suspended_ = suspended; }
    bool suspended() const { return suspended_; }
    // Held to 0..kMaxTimeScale; a value that is not a number leaves the scale as it was. Both are
    // logged. Scripts and content refuse such values before they get here.
    void SetTimeScale(float scale);

    // Scaled time of this frame; inside a physics step, the step length.
    float deltaTime() const { return inPhysicsStep_ ? physicsStepLength_ : deltaTime_; }
    float unscaledDeltaTime() const { return unscaledDeltaTime_; }
    // Game time since start (sum of frame times) and real time since start.
    double time() const { return time_; }
    double realTime() const { return realTime_; }

    float physicsStepLength() const { return physicsStepLength_; }
    void SetPhysicsStepLength(float seconds);
    // The step length at which time scale `scale` keeps as many physics steps to a real second
    // as normal speed has: slow motion steps as often, each step shorter (within the range).
    static float StepLengthForTimeScale(float scale);

    // The share of the next physics step that game time has already run through, 0..1: how far
    // past the last step's poses a frame is (drawing blends by it).
    float stepFraction() const;

    uint64_t frameCount() const { return frameCount_; }
    int physicsStepsThisFrame() const { return physicsStepsThisFrame_; }
    uint64_t physicsStepCount() const { return physicsStepCount_; }
    // Game time the step cap has dropped since start.
    double droppedPhysicsSeconds() const { return droppedPhysicsSeconds_; }
    bool inPhysicsStep() const { return inPhysicsStep_; }

    // Frame loop use.
    void BeginFrame(double realSeconds);
    bool TakePhysicsStep();
    void SetInPhysicsStep(bool in) { inPhysicsStep_ = in; }

  private:
    float timeScale_ = 1.0f;
    bool suspended_ = false;
    float deltaTime_ = 0.0f;
    float unscaledDeltaTime_ = 0.0f;
    double time_ = 0.0;
    double realTime_ = 0.0;
    float physicsStepLength_ = kDefaultPhysicsStep;
    double accumulator_ = 0.0;
    double droppedPhysicsSeconds_ = 0.0;
    uint64_t frameCount_ = 0;
    uint64_t physicsStepCount_ = 0;
    int physicsStepsThisFrame_ = 0;
    bool inPhysicsStep_ = false;
};

}  // namespace sl
