/*
 * Drops balls and boxes in small physics worlds and checks how simulated time is turned into fixed
 * steps. Each test builds its own world, runs it for a number of seconds, then compares the step
 * counters and body poses with values worked out by hand. The counters run on for the life of a
 * world, so a test that simulates more than once compares differences. Results are exact for step
 * counts and within a tolerance for positions.
 */
#include <gtest/gtest.h>

#include "PhysicsWorld.h"

namespace sl::test {
namespace {

TEST(StepTest, NoStepAtTimeScaleZeroAndHalfAsManyAtHalfSpeed) {
    PhysicsWorld world;
    Rigidbody* ball = world.Ball("Ball", {0, 100, 0}, 0.5f);
    auto& time = world.engine().time();
    struct Case {
        float scale;
        uint64_t stepsPerSecond;  // real second, default step length 0.02 s
    };
    // Half speed gives 0.5 s of scaled time in a real second, and 0.5 / 0.02 = 25 steps. The last
    // case follows the pause to show that stepping picks up again.
    const Case cases[] = {{1.0f, 50}, {0.5f, 25}, {0.0f, 0}, {1.0f, 50}};
    for (const Case& c : cases) {
        time.SetTimeScale(c.scale);
        uint64_t before = world.physics().stats().steps;
        float y = ball->object().transform().position().y;
        world.Simulate(1.0);
        EXPECT_EQ(world.physics().stats().steps - before, c.stepsPerSecond)
            << "time scale " << c.scale;
        if (c.stepsPerSecond == 0) {
            EXPECT_EQ(ball->object().transform().position().y, y) << "nothing moves while paused";
        } else {
            EXPECT_LT(ball->object().transform().position().y, y);
            EXPECT_FLOAT_EQ(world.physics().stats().lastStepSeconds, 0.02f);
        }
    }
}

TEST(StepTest, EachStepSimulatesExactlyTheEngineStepLength) {
    // Free fall from rest: after n steps of length h the ball has fallen g t^2 / 2 with t = n h
    // (to the integrator's first-order error, which is g h t / 2).
    for (float step : {0.02f, 0.01f, 0.006f}) {
        PhysicsWorld world;
        world.engine().time().SetPhysicsStepLength(step);
        Rigidbody* ball = world.Ball("Ball", {0, 0, 0}, 0.5f);
        world.Simulate(0.5);
        uint64_t steps = world.physics().stats().steps;
        EXPECT_FLOAT_EQ(world.physics().stats().lastStepSeconds, step);
        // Time is taken from the steps run, since 0.5 s need not be a whole number of them: 0.5 /
        // 0.006 is 83.3.
        double t = steps * double(step);
        EXPECT_NEAR(t, 0.5, step + 1e-6) << "the engine's steps cover the frames";
        double fallen = -ball->object().transform().position().y;
        // The bound assumes pieces of 0.01 s: about 0.0255 at t = 0.5. A 0.02 s step integrated
        // whole would be off by 0.049.
        EXPECT_NEAR(fallen, 0.5 * 9.81 * t * t, 0.5 * 9.81 * 0.01 * t + 1e-3) << "step " << step;
        EXPECT_NEAR(ball->velocity().y, -9.81 * t, 1e-3);
    }
}

TEST(StepTest, LongStepsAreCutIntoSubSteps) {
    PhysicsSettings settings;
    settings.maxSubStep = 0.005f;
    PhysicsWorld world(1, settings);
    world.Ball("Ball", {0, 0, 0}, 0.5f);
    world.Simulate(1.0);
    PhysicsStats s = world.physics().stats();
    EXPECT_EQ(s.steps, 50u);
    EXPECT_EQ(s.subSteps, 200u) << "0.02 s in four sub-steps of 0.005 s";
}

// Positions repeat every six boxes in x and z while each starts 1.1 higher: box 4 is at (0.7, 5.4,
// 0.6). The hash covers the final poses in creation order.
uint64_t RunPile(uint64_t seed) {
    PhysicsWorld world(seed);
    world.Ground();
    std::vector<Rigidbody*> bodies;
    for (int i = 0; i < 12; ++i) {
        float x = float(i % 3) * 0.7f, z = float(i / 3 % 2) * 0.6f;
        bodies.push_back(world.DynamicBox("Box" + std::to_string(i), {x, 1.0f + i * 1.1f, z},
                                          {1, 1, 1}, 1.0f + i));
        bodies.back()->object().transform().SetRotation(
            glm::angleAxis(0.3f * i, glm::normalize(glm::vec3(1, 2, 3))));
    }
    world.Simulate(4.0);
    std::vector<float> state;
    for (Rigidbody* b : bodies) AppendPose(state, b->object().transform());
    return HashFloats(state);
}

TEST(StepTest, SameSceneAndSeedGiveTheSameTrajectory) {
    uint64_t a = RunPile(7);
    uint64_t b = RunPile(7);
    EXPECT_EQ(a, b);
}

}  // namespace
}  // namespace sl::test
