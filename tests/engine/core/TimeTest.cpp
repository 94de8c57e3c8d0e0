// The time scale's range and the cap on physics steps per frame: a bad value can neither hang a
// frame in the physics catch-up nor turn game time into NaN.
#include <engine/core/Engine.h>
#include <engine/core/Log.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace sl {
namespace {

TEST(Time, TimeScaleIsHeldToItsRange) {
    SetLogPrinting(false);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        float set;
        float expected;
    };
    const Case cases[] = {
        {nan, 0.5f},                    // not a number: the scale stays as it was
        {inf, 100.0f},                  // held to the top of the range
        {1e23f, 100.0f}, {-inf, 0.0f},  // below zero is stopped
        {-1.0f, 0.0f},   {2.0f, 2.0f}, {100.0f, 100.0f},
    };
    for (const Case& c : cases) {
        Time time;
        time.SetTimeScale(0.5f);
        time.SetTimeScale(c.set);
        EXPECT_EQ(time.timeScale(), c.expected) << c.set;
    }
    SetLogPrinting(true);
}

// A slow-motion zone keeps the steps to a real second: the step shrinks with the time scale,
// within the range the setter holds it to.
TEST(Time, TheStepLengthForATimeScaleKeepsTheStepsPerRealSecond) {
    struct Case {
        float scale;
        float step;
    };
    const Case cases[] = {{1.0f, Time::kDefaultPhysicsStep},
                          {0.25f, Time::kDefaultPhysicsStep * 0.25f},
                          {0.0f, Time::kMinPhysicsStep},
                          {100.0f, Time::kMaxPhysicsStep},
                          {std::nanf(""), Time::kDefaultPhysicsStep}};
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(Time::StepLengthForTimeScale(c.scale), c.step) << c.scale;
    }
    Time t;
    t.SetPhysicsStepLength(0.0f);
    EXPECT_EQ(t.physicsStepLength(), Time::kMinPhysicsStep);
    t.SetPhysicsStepLength(5.0f);
    EXPECT_EQ(t.physicsStepLength(), Time::kMaxPhysicsStep);
}

TEST(Time, NotANumberNeverReachesGameTime) {
    SetLogPrinting(false);
    Time time;
    time.SetPhysicsStepLength(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(time.physicsStepLength(), Time::kDefaultPhysicsStep);
    time.BeginFrame(std::numeric_limits<double>::quiet_NaN());
    time.BeginFrame(1.0 / 60.0);
    EXPECT_TRUE(std::isfinite(time.time()));
    EXPECT_NEAR(time.time(), 1.0 / 60.0, 1e-9);
    SetLogPrinting(true);
}

TEST(Time, PhysicsStepsPerFrameAreCappedAndTheRestIsDropped) {
    SetLogPrinting(false);
    Engine engine;
    // At the top of the range one long frame asks for 1,666 steps.
    engine.time().SetTimeScale(Time::kMaxTimeScale);
    engine.RunFrame(Time::kMaxRealFrameTime);
    EXPECT_EQ(engine.time().physicsStepsThisFrame(), Time::kMaxPhysicsStepsPerFrame);
    const double asked = Time::kMaxRealFrameTime * Time::kMaxTimeScale;
    const double ran = Time::kMaxPhysicsStepsPerFrame * Time::kDefaultPhysicsStep;
    EXPECT_NEAR(engine.time().droppedPhysicsSeconds(), asked - ran, Time::kDefaultPhysicsStep);
    // The backlog is gone: the next short frame runs only its own steps.
    engine.time().SetTimeScale(1.0f);
    engine.RunFrame(1.0 / 60.0);
    EXPECT_LE(engine.time().physicsStepsThisFrame(), 1);
    SetLogPrinting(true);
}

TEST(Time, OrdinaryPlayNeverReachesTheStepCap) {
    Engine engine;
    // Even the longest frames at scale 1 run all their steps.
    for (int i = 0; i < 30; ++i) engine.RunFrame(Time::kMaxRealFrameTime);
    for (int i = 0; i < 600; ++i) engine.RunFrame(1.0 / 60.0);
    EXPECT_EQ(engine.time().droppedPhysicsSeconds(), 0.0);
    EXPECT_EQ(engine.time().physicsStepCount(), 500u + 500u);
}

}  // namespace
}  // namespace sl
