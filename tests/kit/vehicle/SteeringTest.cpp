// Steering a person can hold: a tapped key nudges the car by a few degrees, a held key turns it
// round the tightest bend of the campaign at the speed the autopilot takes it, and the wheels
// come back to the centre when the key is let go.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include <engine/input/Input.h>
#include <engine/input/InputSystem.h>

#include "TestCourse.h"

namespace sl::test {
namespace {

float Heading(const TestCar& car) {
    glm::vec3 f = car.object->transform().forward();
    return std::atan2(f.x, f.z);
}

// A car on a wide floor rolling straight along +z at `speed`, its throttle holding that speed.
struct SteeringRun {
    PhysicsWorld world;
    InputSystem input{world.engine()};
    TestCar car;
    float speed;

    explicit SteeringRun(float speed) : speed(speed) {
        world.engine().AddSystem(&input);
        world.Ground();
        car = BuildCar(world, CarSettings{}, {0, 0.6f, -150.0f});
        car.controller->playerInput = true;
        world.Simulate(0.5);
        car.body()->SetVelocity({0.0f, 0.0f, speed});
        Hold(1.0);
    }
    ~SteeringRun() {
        Input::Of(Engine::Current()).Reset();
        world.engine().RemoveSystem(&input);
    }
    // Runs for `seconds`, the throttle keeping the speed.
    void Hold(double seconds) {
        for (double t = 0.0; t < seconds - 1e-9; t += 0.05) {
            car.controller->input.throttle =
                std::clamp((speed - car.controller->speed()) * 0.8f, -1.0f, 1.0f);
            world.Simulate(0.05);
        }
    }
};

struct TapCase {
    const char* what;
    float speed;        // m/s
    float tap;          // s the control is held
    bool keys;          // the keyboard; else the control input at full at once (a touch button)
    float maxDegrees;   // heading change 2 s later at most
    float maxSideways;  // m off the straight line 1.5 s after the tap began at most
};

class Tap : public ::testing::TestWithParam<TapCase> {};

TEST_P(Tap, NudgesTheCarByAFewDegrees) {
    const TapCase& c = GetParam();
    SteeringRun run(c.speed);
    const float heading0 = Heading(run.car);
    const float x0 = run.car.position().x;
    if (c.keys) {
        Input::Of(Engine::Current()).KeyDown(Key::Right);
    } else {
        run.car.controller->input.keySteer = 1.0f;
    }
    run.Hold(c.tap);
    if (c.keys) {
        Input::Of(Engine::Current()).KeyUp(Key::Right);
    } else {
        run.car.controller->input.keySteer = 0.0f;
    }
    run.Hold(1.5 - c.tap);
    float sideways = run.car.position().x - x0;
    run.Hold(0.5);
    float turned = glm::degrees(Heading(run.car) - heading0);
    std::printf("%s: %.2f s tap at %.0f m/s turns %.1f degrees, %.2f m sideways in 1.5 s\n", c.what,
                c.tap, c.speed, turned, sideways);
    EXPECT_GT(turned, 0.3f) << c.what << ": the tap turns the car right";
    EXPECT_LT(turned, c.maxDegrees) << c.what;
    EXPECT_LT(sideways, c.maxSideways) << c.what;
    EXPECT_NEAR(run.car.controller->steerAngle(), 0.0f, 1e-3f)
        << c.what << ": the wheels are back in the centre";
    EXPECT_NEAR(run.car.controller->speed(), c.speed, 1.5f) << c.what << ": no spin, no slide";
}

INSTANTIATE_TEST_SUITE_P(Table, Tap,
                         ::testing::Values(TapCase{"keys15", 15.0f, 0.25f, true, 4.5f, 1.5f},
                                           TapCase{"button15", 15.0f, 0.25f, false, 4.5f, 1.5f},
                                           TapCase{"keys25", 25.0f, 0.25f, true, 3.0f, 1.5f},
                                           TapCase{"keys10", 10.0f, 0.25f, true, 6.0f, 1.5f},
                                           TapCase{"keys15Short", 15.0f, 0.1f, true, 1.5f, 0.5f}),
                         [](const auto& info) { return std::string(info.param.what); });

// A key held down turns the car on a circle no wider than the campaign's tightest bend at the
// speed the autopilot takes that bend (from the level files: radius 26 m at 11.8 m/s, radius
// 34 m at 13.5 m/s, and the banked ones, which the flat floor here makes harder).
struct HeldCase {
    float speed;   // m/s
    float radius;  // m the bend's centre line
};

TEST(Steering, HeldKeyTurnsTighterThanEveryBendAtItsSpeed) {
    for (HeldCase c : {HeldCase{11.8f, 26.0f}, HeldCase{12.7f, 30.0f}, HeldCase{13.5f, 34.0f},
                       HeldCase{14.7f, 40.0f}, HeldCase{15.4f, 26.0f}, HeldCase{17.0f, 34.0f}}) {
        SteeringRun run(c.speed);
        Input::Of(Engine::Current()).KeyDown(Key::Left);
        run.Hold(1.0);  // into the turn
        float h0 = Heading(run.car);
        run.Hold(1.0);
        float yawRate = std::abs(Heading(run.car) - h0);
        float radius = run.car.controller->speed() / std::max(yawRate, 1e-3f);
        std::printf("held key at %.1f m/s: a %.1f m circle (the bend: %.0f m)\n", c.speed, radius,
                    c.radius);
        EXPECT_LT(radius, c.radius) << c.speed << " m/s";
        EXPECT_GT(run.car.upY(), 0.9f) << "on its wheels";
    }
}

// The lock shrinks with speed. An on/off control eases in (full lock is not there at once) and
// back out when let go; an analog one is followed at once.
TEST(Steering, LockShrinksWithSpeedKeysEaseInAndAnalogControlIsFollowed) {
    float previous = 10.0f;
    for (float speed : {0.0f, 5.0f, 15.0f, 25.0f, 35.0f}) {
        SteeringRun run(speed);
        auto* car = run.car.controller;
        float lock = car->steerLimit();
        EXPECT_LT(lock, previous + 1e-6f) << speed << " m/s";
        previous = lock;
        car->input.keySteer = 1.0f;
        run.Hold(0.1);
        EXPECT_LT(car->steerAngle(), car->steerLimit() * 0.4f)
            << speed << " m/s: a fraction of the lock in 0.1 s";
        run.Hold(0.5);
        EXPECT_NEAR(car->steerAngle(), car->steerLimit(), 0.02f)
            << speed << " m/s: full lock once held";
        car->input.keySteer = 0.0f;
        run.Hold(0.25);
        EXPECT_NEAR(car->steerAngle(), 0.0f, 1e-3f)
            << speed << " m/s: back in the centre when let go";
        car->input.steer = -0.5f;
        run.Hold(0.2);  // the wheels' own speed: 0.5 rad in 0.2 s
        EXPECT_NEAR(car->steerAngle(), -0.5f * car->steerLimit(), 0.01f)
            << speed << " m/s: analog, as it is";
    }
    EXPECT_LT(previous, 0.05f) << "at 35 m/s the lock is under 3 degrees";
}

}  // namespace
}  // namespace sl::test
