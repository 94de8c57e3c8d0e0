/*
 * Drives a simulated car with text scripts and checks the game clock, the car, the printed lines
 * and the driver's failure count. The fixture builds the car and registers the script driver as an
 * engine system; Run then loads a script and plays it through. World, car and driver live for one
 * test, so a later script in the same test starts from what the earlier ones left.
 */
#include <gtest/gtest.h>

#include <engine/automation/ScriptDriver.h>

#include "TestCourse.h"

namespace sl::test {
namespace {

// Member order matters: MakeCar uses world while car is being initialised, and driver is built on
// the world's engine.
struct VehicleCommandsTest : ::testing::Test {
    PhysicsWorld world;
    TestCar car = MakeCar();
    ScriptDriver driver{world.engine()};
    std::vector<std::string> out;

    TestCar MakeCar() {
        world.Ground();
        TestCar c = BuildCar(world, CarSettings{}, {0, 0.6f, 0});
        c.controller->playerInput = true;
        return c;
    }
    VehicleCommandsTest() {
        driver.SetOutput([this](const std::string& line) { out.push_back(line); });
        driver.quitWhenFinished = false;
        world.engine().AddSystem(&driver);
    }
    // The engine was given a pointer to driver, and driver is destroyed before world, so it is
    // taken out first.
    ~VehicleCommandsTest() override { world.engine().RemoveSystem(&driver); }

    void Run(const char* script) {
        ASSERT_TRUE(driver.LoadText(script).ok());
        driver.RunToEnd(60 * 60);
    }
};

TEST_F(VehicleCommandsTest, DriveHoldsTheControlsForTheGivenGameTimeThenLetsGo) {
    // Lets the car, built at y 0.6, settle before the clock is read, so this second does not count
    // towards the 2.0.
    world.Simulate(1.0);
    double start = world.engine().time().time();
    Run("car-drive 1 0 0 2\n");
    EXPECT_EQ(driver.failures(), 0)
        << (driver.failureMessages().empty() ? "" : driver.failureMessages()[0]);
    EXPECT_NEAR(world.engine().time().time() - start, 2.0, 0.05)
        << "the script waited for the drive";
    EXPECT_GT(car.position().z, 5.0f);
    EXPECT_FALSE(car.controller->driving());
    EXPECT_EQ(car.controller->input.throttle, 0.0f);

    out.clear();
    Run("car-state\n");
    ASSERT_EQ(out.size(), 1u);
    EXPECT_NE(out[0].find("\"car\":\"Car\""), std::string::npos) << out[0];
    EXPECT_NE(out[0].find("\"groundedWheels\":4"), std::string::npos) << out[0];
    Value state = ScriptCommands::Of(world.engine()).EngineState(world.engine());
    const Value* carState = state.Find("car");
    ASSERT_NE(carState, nullptr);
    ASSERT_NE(carState->Find("speed"), nullptr);
    EXPECT_GT(carState->Find("speed")->asDouble(), 1.0);
}

TEST_F(VehicleCommandsTest, AutopilotSwitchesAndBadArgumentsFailTheRun) {
    auto* pilot = car.object->AddComponent<Autopilot>();
    pilot->SetCourse({{{0, 0, 50}, 10.0f}});
    Run("car-autopilot off\n");
    EXPECT_EQ(driver.failures(), 0);
    EXPECT_FALSE(pilot->enabled());
    Run("car-autopilot on\nwait 3\n");
    EXPECT_TRUE(pilot->enabled());
    EXPECT_GT(car.position().z, 5.0f);

    struct Bad {
        const char* script;
        const char* why;
    };
    const Bad bad[] = {{"car-drive 1 0 0\n", "a value missing"},
                       {"car-drive fast 0 0 1\n", "not a number"},
                       {"car-drive 1 0 0 -1\n", "negative time"},
                       {"car-autopilot maybe\n", "neither on nor off"}};
    for (const Bad& b : bad) {
        // Failures add up over runs, so each bad script is measured against the count before it
        // and must add exactly one.
        int before = driver.failures();
        Run(b.script);
        EXPECT_EQ(driver.failures(), before + 1) << b.why;
    }
}

}  // namespace
}  // namespace sl::test
