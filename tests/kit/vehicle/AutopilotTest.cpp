/*
 * Checks how the autopilot turns a list of waypoints into steering and a target speed for the car.
 * Some tests let it drive and measure the car's path and speed; one calls OnPhysicsStep by hand
 * and compares the target speed with that of a newly made pilot; the last builds the course from
 * scene objects and then switches the pilot off.
 */
#include <functional>

#include <gtest/gtest.h>

#include "TestCourse.h"

namespace sl::test {
namespace {

// Members are initialised in the order they are declared: MakeCar uses world, and the pilot is
// added to the car's object, so this order must stay.
struct AutopilotTest : ::testing::Test {
    PhysicsWorld world;
    TestCar car = MakeCar();
    Autopilot* pilot = car.object->AddComponent<Autopilot>();

    TestCar MakeCar() {
        world.Ground();
        return BuildCar(world, CarSettings{}, {0, 0.6f, 0});
    }
};

TEST_F(AutopilotTest, FollowsASquareOfWaypointsAtTheirSpeeds) {
    pilot->SetCourse(
        {{{0, 0, 40}, 12.0f}, {{40, 0, 40}, 12.0f}, {{40, 0, 0}, 8.0f}, {{0, 0, 0}, 8.0f}});
    float furthestFromPath = 0.0f;
    float fastest = 0.0f;
    for (int frame = 0; frame < 60 * 40 && !pilot->finished(); ++frame) {
        world.Simulate(1.0 / 60.0);
        glm::vec3 p = car.position();
        // Distance to the square's outline (the corners are cut, so allow for that).
        float d = std::min({std::abs(p.x), std::abs(p.x - 40), std::abs(p.z), std::abs(p.z - 40)});
        // The distance is to the nearest of the square's four side lines: at x 20, z 36 that is z
        // = 40, so d is 4.
        furthestFromPath = std::max(furthestFromPath, d);
        fastest = std::max(fastest, car.controller->speed());
    }
    EXPECT_TRUE(pilot->finished());
    EXPECT_LT(furthestFromPath, 6.0f);
    EXPECT_LT(fastest, 12.0f + pilot->brakeMargin + 1.0f) << "holds the waypoints' speeds";
    EXPECT_GT(fastest, 10.0f);
    world.Simulate(4.0);
    EXPECT_NEAR(car.controller->speed(), 0.0f, 0.1f) << "stops once the course is done";
}

TEST_F(AutopilotTest, SlowsDownBeforeASlowWaypoint) {
    // Going from 20 to 5 m/s over the 40 m between the first two points takes (400 - 25) / 80,
    // about 4.7 m/s², so braking has to start well before the slow point.
    pilot->SetCourse({{{0, 0, 60}, 20.0f}, {{0, 0, 100}, 5.0f}, {{0, 0, 140}, 5.0f}});
    // Negative means not sampled yet. Only the first frame past z = 99 fills it in, and if the car
    // never gets there the lower bound below fails.
    float speedAtSlowPoint = -1.0f;
    for (int frame = 0; frame < 60 * 30 && !pilot->finished(); ++frame) {
        world.Simulate(1.0 / 60.0);
        if (speedAtSlowPoint < 0 && car.position().z > 99.0f)
            speedAtSlowPoint = car.controller->speed();
    }
    EXPECT_LT(speedAtSlowPoint, 5.0f + pilot->brakeMargin + 1.5f);
    EXPECT_GT(speedAtSlowPoint, 2.0f);
}

// Each waypoint's speed and leg length are kept between steps. After every change to what they
// are made from, the speed the pilot holds must be the one a pilot set up from nothing holds at
// the same place.
TEST_F(AutopilotTest, KeptLegsFollowEveryChangeOfTheCourseAndItsSettings) {
    const std::vector<Waypoint> bends = {{{0, 0, 20}, 0.0f},   {{5, 0, 40}, 14.0f},
                                         {{30, 0, 45}, 0.0f},  {{35, 0, 80}, 6.0f},
                                         {{0, 0, 120}, 20.0f}, {{-5, 0, 160}, 0.0f}};
    // Shared by reference with fresh and the steps, so a step that edits it must also call
    // SetCourse, or the two pilots would follow different courses.
    std::vector<Waypoint> course = bends;
    pilot->SetCourse(course);
    // Gives the target speed of a pilot with no kept state. Every setting that a step changes must
    // be copied here before its physics step, or the comparison would fail for the wrong reason.
    auto fresh = [&] {
        Object* o = world.engine().CreateObject("FreshPilot");
        auto* p = o->AddComponent<Autopilot>();
        // Set by hand because this pilot sits on an object of its own, not on the car's.
        p->car = car.controller;
        p->cruiseSpeed = pilot->cruiseSpeed;
        p->cornerCut = pilot->cornerCut;
        p->cornerAccel = pilot->cornerAccel;
        p->deceleration = pilot->deceleration;
        p->SetCourse(course);
        p->OnPhysicsStep();
        // Read before Destroy, since the pilot goes with its object.
        const float speed = p->targetSpeed();
        world.engine().Destroy(o);
        return speed;
    };
    struct Step {
        const char* what;
        std::function<void()> change;
    };
    // The changes add up: cruise speed 25 still holds when the corner cut becomes 0.5. The order
    // also makes the course shrink from six waypoints to three and later grow to seven, so legs
    // kept from another length would show.
    const Step steps[] = {
        {"nothing changed", [] {}},
        {"the cruise speed", [&] { pilot->cruiseSpeed = 25.0f; }},
        {"the corner cut", [&] { pilot->cornerCut = 0.5f; }},
        {"the corner acceleration", [&] { pilot->cornerAccel = 3.0f; }},
        {"corners not slowed for", [&] { pilot->cornerAccel = 0.0f; }},
        {"corners slowed for again", [&] { pilot->cornerAccel = 12.0f; }},
        {"the braking", [&] { pilot->deceleration = 2.0f; }},
        {"a new course",
         [&] {
             course = {{{0, 0, 30}, 9.0f}, {{20, 0, 50}, 0.0f}, {{20, 0, 90}, 4.0f}};
             pilot->SetCourse(course);
         }},
        {"a waypoint's speed",
         [&] {
             course[1].speed = 3.0f;
             pilot->SetCourse(course);
         }},
        {"a longer course of the same waypoints",
         [&] {
             course = bends;
             course.push_back({{-5, 0, 200}, 2.0f});
             pilot->SetCourse(course);
         }},
        {"nothing changed at the end", [] {}},
    };
    const glm::vec3 places[] = {{0, 0.6f, 0}, {1, 0.6f, 12}, {3, 0.6f, 30}};
    for (const Step& step : steps) {
        step.change();
        for (const glm::vec3& at : places) {
            car.object->transform().SetPosition(at);
            // The new pilot begins at the first waypoint, so the kept one has to go back there
            // too.
            pilot->Restart();
            pilot->OnPhysicsStep();
            // Compared exactly, without a tolerance: kept values must equal newly computed ones to
            // the last bit.
            EXPECT_EQ(pilot->targetSpeed(), fresh()) << step.what << " at z " << at.z;
        }
    }
}

TEST(AutopilotContentTest, WaypointsFromContentObjectsAndSwitchingOffReleasesTheCar) {
    PhysicsWorld world;
    world.Ground();
    Engine& e = world.engine();
    e.BeginObjectBatch();  // as a scene load does: fields first, then the calls
    TestCar car = BuildCar(world, CarSettings{}, {0, 0.6f, 0});
    Object* a = e.CreateObject("A");
    a->transform().SetPosition({10, 0, 30});
    Object* b = e.CreateObject("B");
    b->transform().SetPosition({10, 0, 80});
    auto* pilot = car.object->AddComponent<Autopilot>();
    pilot->waypoints = {a, b};
    pilot->speeds = {10.0f};  // B has none: cruise speed
    pilot->cruiseSpeed = 14.0f;
    // The waypoints and speeds have to be filled in before the batch ends, as the course is
    // expected to be ready right after it.
    e.EndObjectBatch();
    ASSERT_EQ(pilot->courseSize(), 2u);

    world.Simulate(4.0);
    // The index counts from 0, so 1 is B, which has no entry in speeds; the target is therefore
    // the cruise speed of 14.
    EXPECT_EQ(pilot->nextWaypoint(), 1) << "A passed";
    EXPECT_NEAR(pilot->targetSpeed(), 14.0f, 1e-3f);
    EXPECT_NEAR(car.position().x, 10.0f, 2.5f);

    // The input is checked with no step in between: switching off must itself clear the controls,
    // or the car would go on with the last throttle and steering.
    pilot->SetEnabled(false);
    EXPECT_EQ(car.controller->input.throttle, 0.0f);
    EXPECT_EQ(car.controller->input.steer, 0.0f);
    float speed = car.controller->speed();
    world.Simulate(2.0);
    EXPECT_LT(car.controller->speed(), speed) << "coasting";
}

}  // namespace
}  // namespace sl::test
