/*
 * Sends the autopilot over one stunt course with four different car tunings and checks that each
 * car jumps the gap and finishes upright. DriveCourse builds a new world for each run and folds
 * every frame into a RunResult of extremes, so the checks judge the whole drive and not just its
 * end.
 */
#include <gtest/gtest.h>

#include "TestCourse.h"

namespace sl::test {
namespace {

struct Tuning {
    const char* name;
    CarSettings settings;
};

// Lows start high and highs start low, so the first frame's samples can replace them.
struct RunResult {
    bool finished = false;
    float seconds = 0.0f;
    float lowestUp = 1.0f;  // the car's up axis, lowest world-y seen
    float lowestY = 1e9f;
    float longestFlight = 0.0f;  // s
    float lipSpeed = 0.0f;
    int flipRecoveries = 0;
};

RunResult DriveCourse(const CarSettings& settings) {
    PhysicsWorld world;
    Course course = BuildStuntCourse(world);
    TestCar car = BuildCar(world, settings, course.start);
    auto* pilot = car.object->AddComponent<Autopilot>();
    pilot->SetCourse(course.route);
    RunResult r;
    for (int frame = 0; frame < 60 * 30 && !r.finished; ++frame) {
        world.Simulate(1.0 / 60.0);
        r.lowestUp = std::min(r.lowestUp, car.upY());
        r.lowestY = std::min(r.lowestY, car.position().y);
        r.longestFlight = std::max(r.longestFlight, car.controller->airTime());
        // Overwritten each frame while the car is short of z = 48, so the last speed sampled
        // before that line is what remains.
        if (car.position().z < 48.0f)
            r.lipSpeed = car.controller->speed();
        r.finished = !course.finishLog->triggeredBy.empty();
        // The step has already run, so frame 0 counts as 1/60 s.
        r.seconds = float(frame + 1) / 60.0f;
    }
    r.flipRecoveries = car.controller->flipRecoveries();
    return r;
}

class AutopilotCourseTest : public ::testing::TestWithParam<Tuning> {};

TEST_P(AutopilotCourseTest, DrivesRampGapAndLandingToTheFinishWithoutFlipping) {
    RunResult r = DriveCourse(GetParam().settings);
    EXPECT_TRUE(r.finished) << "did not reach the finish in 30 s";
    EXPECT_GT(r.longestFlight, 0.6f) << "the gap is jumped, not driven round";
    EXPECT_GT(r.lowestY, -0.5f) << "fell into the gap";
    // The up axis's y is the cosine of the tilt: 0.85 allows about 32 degrees.
    EXPECT_GT(r.lowestUp, 0.85f)
        << "tipped over (a car with its centre of mass high and no air help reaches 0.7)";
    EXPECT_EQ(r.flipRecoveries, 0);
    std::printf("  %s: finish after %.1f s, lip speed %.1f m/s, flight %.2f s, lowest up %.2f\n",
                GetParam().name, r.seconds, r.lipSpeed, r.longestFlight, r.lowestUp);
}

// The tuning's name becomes part of the test's name, where GoogleTest accepts no spaces or
// punctuation.
INSTANTIATE_TEST_SUITE_P(Tunings, AutopilotCourseTest,
                         ::testing::Values(Tuning{"LightFast", LightFastCar()},
                                           Tuning{"Heavy", HeavyCar()},
                                           Tuning{"Grippy", GrippyCar()},
                                           Tuning{"Default", CarSettings{}}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace sl::test
