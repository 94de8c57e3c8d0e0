/*
 * Runs coroutines on a real engine, frame by frame, and checks when each one resumes, stops or
 * ends. The fixture puts one component on an object; a test starts one of its routines, advances
 * the engine and reads what the routine left in the component's fields. Two parameterised suites
 * reuse the fixture for tables of time scales and physics step lengths. Time moves by the amounts
 * the tests pass in, not by a clock, so exact counts can be expected.
 */
#include <gtest/gtest.h>

#include <engine/core/Engine.h>
#include <engine/core/Log.h>

namespace sl::test {
namespace {

constexpr double kFrame = 1.0 / 60.0;

struct Waiter : Component {
    // Stays negative until a wait ends, which is how a test tells a routine that never finished
    // from one that did.
    double finishedAtReal = -1;
    int resumes = 0;

    // Stamps real time although it waits in game time, so the case table can give its expected end
    // in real seconds for both kinds of wait.
    Routine WaitGame(double seconds) {
        co_await WaitGameSeconds(seconds);
        finishedAtReal = engine().time().realTime();
    }
    Routine WaitReal(double seconds) {
        co_await WaitRealSeconds(seconds);
        finishedAtReal = engine().time().realTime();
    }
    // Counts before it waits, so the start itself is the first count: after n frames resumes is n
    // + 1.
    Routine EveryFrame() {
        for (;;) {
            ++resumes;
            co_await NextFrame();
        }
    }
    // Waits before it counts, so starting it adds nothing and resumes equals the number of steps
    // waited for.
    Routine EveryStep() {
        for (;;) {
            co_await NextPhysicsStep();
            ++resumes;
        }
    }
};

struct RoutineTest : ::testing::Test {
    RoutineTest() {
        SetLogPrinting(false);
        waiter = engine.CreateObject("w")->AddComponent<Waiter>();
    }
    Engine engine;
    // Belongs to an object of the engine, so it must not be used once that object is destroyed.
    Waiter* waiter;
};

struct TimeScaleCase {
    const char* what;
    float timeScale;
    bool realTime;
    double wait;
    double expectedRealSeconds;  // < 0: never ends
};

class RoutineTimeScaleTest : public RoutineTest,
                             public ::testing::WithParamInterface<TimeScaleCase> {};

TEST_P(RoutineTimeScaleTest, WaitEndsAfterTheExpectedRealTime) {
    const TimeScaleCase& c = GetParam();
    engine.time().SetTimeScale(c.timeScale);
    waiter->StartCoroutine(c.realTime ? waiter->WaitReal(c.wait) : waiter->WaitGame(c.wait));
    // Three seconds is well past the longest expected end, 1.0 s, so a value that is still
    // negative is not just a run cut short.
    engine.RunFor(3.0);
    if (c.expectedRealSeconds < 0) {
        EXPECT_LT(waiter->finishedAtReal, 0) << c.what;
    } else {
        // A wait can end only when a frame runs, not at the exact moment, hence the tolerance of
        // one and a half frames, 0.025 s.
        EXPECT_NEAR(waiter->finishedAtReal, c.expectedRealSeconds, 1.5 * kFrame) << c.what;
    }
}

INSTANTIATE_TEST_SUITE_P(Waits, RoutineTimeScaleTest,
                         ::testing::Values(
                             // Game time at scale 1 is real time.
                             TimeScaleCase{"game 0.5 s at scale 1", 1.0f, false, 0.5, 0.5},
                             // Half speed: half a game second takes a real second.
                             TimeScaleCase{"game 0.5 s at scale 0.5", 0.5f, false, 0.5, 1.0},
                             // Paused game time never reaches the end.
                             TimeScaleCase{"game 0.5 s at scale 0", 0.0f, false, 0.5, -1},
                             // Real-time waits ignore the scale, also when paused.
                             TimeScaleCase{"real 0.5 s at scale 0", 0.0f, true, 0.5, 0.5},
                             TimeScaleCase{"real 0.5 s at scale 0.5", 0.5f, true, 0.5, 0.5}));

TEST_F(RoutineTest, RunsAtOnceUpToTheFirstWaitThenOncePerFrame) {
    waiter->StartCoroutine(waiter->EveryFrame());
    EXPECT_EQ(waiter->resumes, 1) << "the first step runs inside StartCoroutine";
    engine.RunFrames(5);
    EXPECT_EQ(waiter->resumes, 6);
}

TEST_F(RoutineTest, DeactivationStopsRoutinesButDisablingDoesNot) {
    waiter->StartCoroutine(waiter->EveryFrame());
    waiter->SetEnabled(false);
    engine.RunFrames(3);
    EXPECT_EQ(waiter->resumes, 4) << "a disabled component's routines keep running";

    // Three frames pass while the object is inactive and three after it is active again. The count
    // staying at 4 shows both that the routine stopped and that reactivation does not bring it
    // back.
    waiter->object().SetActive(false);
    engine.RunFrames(3);
    waiter->object().SetActive(true);
    engine.RunFrames(3);
    EXPECT_EQ(waiter->resumes, 4) << "deactivation stopped the routine for good";
}

TEST_F(RoutineTest, StopAllAndDestroyStopRoutines) {
    waiter->StartCoroutine(waiter->EveryFrame());
    waiter->StopAllCoroutines();
    engine.RunFrames(2);
    EXPECT_EQ(waiter->resumes, 1);

    waiter->StartCoroutine(waiter->EveryFrame());
    // From here on only the engine's own count is read, because waiter pointed into the object
    // being destroyed.
    engine.Destroy(&waiter->object());
    engine.RunFrames(2);
    EXPECT_EQ(engine.runningRoutineCount(), 0u);
}

// A prepared routine is made at once and runs only when started, then as any routine does; once
// started, or stopped with its object, it cannot be started (again).
TEST_F(RoutineTest, APreparedRoutineRunsOnlyWhenStartedAndOnce) {
    // Calling EveryFrame only makes the routine; its body has not begun, so resumes is still 0
    // after three frames. The id must not be 0, which stands for no routine.
    const RoutineId id = waiter->PrepareCoroutine(waiter->EveryFrame());
    ASSERT_NE(id, 0u);
    engine.RunFrames(3);
    EXPECT_EQ(waiter->resumes, 0) << "waits without running";
    EXPECT_TRUE(engine.RoutinePrepared(id));
    EXPECT_EQ(engine.runningRoutineCount(), 0u) << "not counted before it starts";

    EXPECT_TRUE(waiter->StartPreparedCoroutine(id));
    EXPECT_EQ(waiter->resumes, 1) << "runs up to its first wait at once";
    EXPECT_FALSE(engine.RoutinePrepared(id));
    EXPECT_FALSE(waiter->StartPreparedCoroutine(id)) << "started once only";
    // One count from the start and one for each of these two frames make 3; the refused second
    // start added nothing.
    engine.RunFrames(2);
    EXPECT_EQ(waiter->resumes, 3);
    EXPECT_EQ(engine.runningRoutineCount(), 1u);
    waiter->StopCoroutine(id);
    EXPECT_FALSE(waiter->StartPreparedCoroutine(0)) << "no routine";

    // Made, then its object switched off: it stops as a started routine would.
    Waiter* other = engine.CreateObject("other")->AddComponent<Waiter>();
    const RoutineId gone = other->PrepareCoroutine(other->EveryFrame());
    // Off and on again with no frame between: the stop must come from the deactivation itself, not
    // from a later frame finding the object inactive.
    other->object().SetActive(false);
    other->object().SetActive(true);
    engine.RunFrames(1);
    EXPECT_FALSE(engine.RoutinePrepared(gone));
    EXPECT_FALSE(other->StartPreparedCoroutine(gone));
    engine.RunFrames(2);
    EXPECT_EQ(other->resumes, 0);
}

TEST_F(RoutineTest, PhysicsStepWaitsResumeOncePerStep) {
    waiter->StartCoroutine(waiter->EveryStep());
    // 1.0 s in steps of 0.02 s is 50 steps, and each resumes the routine once.
    engine.RunFor(1.0);
    EXPECT_EQ(waiter->resumes, 50) << "one resume per 0.02 s step";
}

TEST_F(RoutineTest, ConditionWaitEndsWhenTheConditionHolds) {
    bool flag = false;
    bool done = false;
    struct C : Component {
        Routine Run(bool& flag, bool& done) {
            co_await WaitUntil([&] { return flag; });
            done = true;
        }
    };
    auto* c = engine.CreateObject("c")->AddComponent<C>();
    c->StartCoroutine(c->Run(flag, done));
    engine.RunFrames(3);
    EXPECT_FALSE(done);
    flag = true;
    // Setting the flag is not enough by itself; the routine goes on when a frame tests the
    // condition again.
    engine.RunFrame(kFrame);
    EXPECT_TRUE(done);
}

TEST_F(RoutineTest, RoutineThatDeactivatesItsOwnObjectStopsSafely) {
    struct SelfStop : Component {
        int after = 0;
        Routine Run() {
            co_await NextFrame();
            object().SetActive(false);
            ++after;  // still runs: the step in progress finishes
            co_await NextFrame();
            ++after;
        }
    };
    auto* s = engine.CreateObject("s")->AddComponent<SelfStop>();
    s->StartCoroutine(s->Run());
    // The first frame resumes Run, which switches its object off and still reaches the first
    // increment. The remaining three frames would reach the second one if the routine had survived
    // its own deactivation.
    engine.RunFrames(4);
    EXPECT_EQ(s->after, 1);
    EXPECT_EQ(engine.runningRoutineCount(), 0u);
}

struct StepCase {
    const char* what;
    float timeScale;
    float stepLength;
    int expectedStepsPerSecond;
};

class PhysicsStepTest : public RoutineTest, public ::testing::WithParamInterface<StepCase> {};

TEST_P(PhysicsStepTest, StepsFollowTheAccumulator) {
    const StepCase& c = GetParam();
    engine.time().SetTimeScale(c.timeScale);
    engine.time().SetPhysicsStepLength(c.stepLength);
    uint64_t before = engine.time().physicsStepCount();
    // Two real seconds, hence the doubled expectation. In the slow-motion case 2.0 s at scale 0.3
    // is 0.6 s of game time, and steps of 0.006 s make 100 of it, which is 2 * 50.
    engine.RunFor(2.0);
    EXPECT_EQ(static_cast<int>(engine.time().physicsStepCount() - before),
              2 * c.expectedStepsPerSecond)
        << c.what;
}

INSTANTIATE_TEST_SUITE_P(Accumulator, PhysicsStepTest,
                         ::testing::Values(
                             // The default: 50 steps a second.
                             StepCase{"default", 1.0f, 0.02f, 50},
                             // Half speed halves the steps per real second.
                             StepCase{"half speed", 0.5f, 0.02f, 25},
                             // Paused: none.
                             StepCase{"paused", 0.0f, 0.02f, 0},
                             // Slow motion with a shorter step keeps the real-time step rate.
                             StepCase{"slow motion 0.3 with 0.006 s steps", 0.3f, 0.006f, 50},
                             // A step shorter than the frame: several steps per frame.
                             StepCase{"0.005 s steps", 1.0f, 0.005f, 200}));

TEST_F(RoutineTest, FrameTimeIsScaledAndCapped) {
    engine.time().SetTimeScale(0.5f);
    // 0.1 s is below the cap, so only the scale acts: 0.1 * 0.5 gives 0.05 s of game time.
    engine.RunFrame(0.1);
    EXPECT_FLOAT_EQ(engine.time().deltaTime(), 0.05f);
    EXPECT_FLOAT_EQ(engine.time().unscaledDeltaTime(), 0.1f);
    engine.RunFrame(5.0);
    EXPECT_NEAR(engine.time().unscaledDeltaTime(), 1.0 / 3.0, 1e-6)
        << "a long stall counts as 1/3 s";
}

}  // namespace
}  // namespace sl::test
