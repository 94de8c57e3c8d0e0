// A handbrake turn: the rear wheels lock and let go of the road, so the tail steps out and the
// car turns round much more tightly than on steering alone, losing speed, without spinning away;
// let go, it comes out of the turn and drives on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include <engine/physics/RaycastVehicle.h>

#include "TestCourse.h"

namespace sl::test {
namespace {

using vehicle::CarInput;

constexpr double kFrame = 1.0 / 60.0;

float Heading(const Transform& t) {
    glm::vec3 f = t.forward();
    return std::atan2(f.x, f.z);
}

float YawRateDegrees(const TestCar& car) {
    return glm::degrees(std::abs(car.body()->angularVelocity().y));
}

float FlatSpeed(const TestCar& car) {
    glm::vec3 v = car.body()->velocity();
    return glm::length(glm::vec2(v.x, v.z));
}

// A car on a big flat ground, driven up to `speed` in a straight line.
struct UpToSpeed {
    explicit UpToSpeed(float speed) {
        world.Ground();
        car = BuildCar(world, CarSettings{}, {0, 0.6f, -150.0f});
        world.Simulate(0.5);
        car.controller->input = {1, 0, 0};
        for (int i = 0; i < 900 && car.controller->speed() < speed; ++i)
            world.engine().RunFrame(kFrame);
    }
    // Runs `seconds` with `in`: the heading change (degrees, summed frame by frame) and the
    // fastest spin seen (deg/s).
    std::pair<float, float> Hold(const CarInput& in, double seconds) {
        car.controller->input = in;
        const Transform& t = car.object->transform();
        float last = Heading(t), turned = 0.0f, worstSpin = 0.0f;
        for (int i = 0; i < static_cast<int>(seconds * 60.0); ++i) {
            world.engine().RunFrame(kFrame);
            float h = Heading(t);
            turned += std::remainder(h - last, 2.0f * glm::pi<float>());
            last = h;
            worstSpin = std::max(worstSpin, YawRateDegrees(car));
        }
        return {glm::degrees(std::abs(turned)), worstSpin};
    }
    PhysicsWorld world;
    TestCar car;
};

// 43, 72 and 100 km/h, a second of full right lock off the throttle.
TEST(HandbrakeTurn, TurnsFarTighterThanSteeringAloneLosesSpeedAndDoesNotSpinAway) {
    for (float speed : {12.0f, 20.0f, 28.0f}) {
        SCOPED_TRACE(testing::Message() << speed << " m/s");
        CarInput steer;
        steer.steer = 1.0f;
        float plainTurn = 0.0f, plainSpeed = 0.0f;
        {
            // One engine at a time: the plain run's world goes before the pulled one's is made.
            UpToSpeed plain(speed);
            plainTurn = plain.Hold(steer, 1.0).first;
            plainSpeed = FlatSpeed(plain.car);
        }
        steer.handbrake = true;
        UpToSpeed pulled(speed);
        auto [turn, spin] = pulled.Hold(steer, 1.0);

        EXPECT_GT(turn, 2.0f * plainTurn) << "steering alone turns " << plainTurn << " degrees";
        EXPECT_GT(turn, 70.0f);
        EXPECT_LT(FlatSpeed(pulled.car), plainSpeed - 3.0f) << "the sliding tyres brake";
        // Held to its limit (without it the car spins at up to 290 deg/s here), on its wheels.
        EXPECT_LT(spin, 170.0f);
        EXPECT_GT(pulled.car.upY(), 0.95f);
        EXPECT_EQ(pulled.car.controller->groundedWheels(), 4);
    }
}

// A player's handbrake turn: steering key and handbrake for 0.6 s, then straight on at full
// throttle. The car comes out pointing where it was swung and drives on; it does not slide on
// round on tyres past their grip (without settling it turned another 140-150 degrees).
TEST(HandbrakeTurn, LetGoTheCarComesOutOfTheTurnAndDrivesOn) {
    for (float speed : {12.0f, 20.0f, 28.0f}) {
        SCOPED_TRACE(testing::Message() << speed << " m/s");
        UpToSpeed run(speed);
        CarInput pull;
        pull.keySteer = 1.0f;
        pull.handbrake = true;
        auto [during, spin] = run.Hold(pull, 0.6);
        EXPECT_GT(during, 25.0f) << "the tail stepped out";
        RaycastVehicle& v = *run.car.controller->vehicle();
        const float grip = run.car.controller->settings.frictionSlip;
        for (int i = 0; i < v.wheelCount(); ++i) {
            if (!v.wheelSettings(i).front) {
                EXPECT_LT(v.wheelSettings(i).frictionSlip, grip * 0.5f) << "rear tyres sliding";
            }
        }

        const float slowest = FlatSpeed(run.car);
        auto [after, spinAfter] = run.Hold({1, 0, 0}, 1.5);
        EXPECT_LT(after, 30.0f);
        EXPECT_LT(YawRateDegrees(run.car), 5.0f);
        // Driving on the way it points: its travel along its nose, hardly slower.
        EXPECT_GT(run.car.controller->speed(), 0.85f * slowest);
        EXPECT_GT(run.car.controller->speed(), 0.99f * FlatSpeed(run.car));
        EXPECT_GT(run.car.upY(), 0.95f);
        for (int i = 0; i < v.wheelCount(); ++i)
            EXPECT_EQ(v.wheelSettings(i).frictionSlip, grip) << "the whole grip is back";
    }
}

}  // namespace
}  // namespace sl::test
