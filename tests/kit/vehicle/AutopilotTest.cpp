#include <gtest/gtest.h>

#include "TestCourse.h"

namespace sl::test {
namespace {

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
    pilot->SetCourse({{{0, 0, 60}, 20.0f}, {{0, 0, 100}, 5.0f}, {{0, 0, 140}, 5.0f}});
    float speedAtSlowPoint = -1.0f;
    for (int frame = 0; frame < 60 * 30 && !pilot->finished(); ++frame) {
        world.Simulate(1.0 / 60.0);
        if (speedAtSlowPoint < 0 && car.position().z > 99.0f)
            speedAtSlowPoint = car.controller->speed();
    }
    EXPECT_LT(speedAtSlowPoint, 5.0f + pilot->brakeMargin + 1.5f);
    EXPECT_GT(speedAtSlowPoint, 2.0f);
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
    e.EndObjectBatch();
    ASSERT_EQ(pilot->courseSize(), 2u);

    world.Simulate(4.0);
    EXPECT_EQ(pilot->nextWaypoint(), 1) << "A passed";
    EXPECT_NEAR(pilot->targetSpeed(), 14.0f, 1e-3f);
    EXPECT_NEAR(car.position().x, 10.0f, 2.5f);

    pilot->SetEnabled(false);
    EXPECT_EQ(car.controller->input.throttle, 0.0f);
    EXPECT_EQ(car.controller->input.steer, 0.0f);
    float speed = car.controller->speed();
    world.Simulate(2.0);
    EXPECT_LT(car.controller->speed(), speed) << "coasting";
}

}  // namespace
}  // namespace sl::test
