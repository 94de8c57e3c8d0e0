#include <gtest/gtest.h>

#include <vector>

#include <engine/core/TypeRegistry.h>
#include <engine/input/Input.h>
#include <engine/input/InputSystem.h>
#include <engine/physics/RaycastVehicle.h>
#include <tests/support/Registration.h>

#include "TestCourse.h"

namespace sl::test {
namespace {

using vehicle::CarInput;

struct CarControllerTest : ::testing::Test {
    PhysicsWorld world;
    TestCar car = MakeCar();

    TestCar MakeCar() {
        world.Road(2000.0f);
        return BuildCar(world, CarSettings{}, {0, 0.6f, 0});
    }

    void Settle() { world.Simulate(2.0); }
};

constexpr int kRear = 2;  // a wheel that does not steer, at its rest pose

// A wheel's drawn turn as the drawn body sees it: its rolling about the axle.
glm::quat RollDrawn(const TestCar& car, int wheel = kRear) {
    return glm::inverse(car.object->transform().drawnRotation()) *
           car.wheels[wheel]->transform().drawnRotation();
}

TEST_F(CarControllerTest, RestsOnItsWheelsAtTheSpringsLoad) {
    Settle();
    EXPECT_EQ(car.controller->groundedWheels(), 4);
    EXPECT_NEAR(car.upY(), 1.0f, 1e-3f);
    // Load per wheel: m g / 4 = stiffness · compression · m  ->  compression = g / (4 · stiffness).
    float expected = 9.81f / (4.0f * car.controller->settings.suspensionStiffness);
    EXPECT_NEAR(car.controller->vehicle()->wheel(0).compression, expected, 0.01f);
    glm::vec3 at = car.position();
    world.Simulate(1.0);
    EXPECT_NEAR(glm::distance(car.position(), at), 0.0f, 1e-3f) << "stays put";
}

// Each case builds a world of its own (one engine at a time), so no fixture world here.
TEST(CarControllerInputs, MoveTheCarTheWayTheySay) {
    struct Case {
        CarInput input;
        float seconds;
        const char* expect;
    };
    const Case cases[] = {
        {{1, 0, 0}, 2.0f, "ahead"},
        {{1, 0.3f, 0}, 2.0f, "ahead and right"},
        {{1, -0.3f, 0}, 2.0f, "ahead and left"},
        {{-1, 0, 0}, 2.0f, "back"},
    };
    for (const Case& c : cases) {
        PhysicsWorld w;
        w.Ground();
        TestCar t = BuildCar(w, CarSettings{}, {0, 0.6f, 0});
        w.Simulate(0.5);
        t.controller->input = c.input;
        w.Simulate(c.seconds);
        glm::vec3 p = t.position();
        std::string what = c.expect;
        if (c.input.throttle > 0) {
            EXPECT_GT(p.z, 5.0f) << what;
        } else {
            EXPECT_LT(p.z, -2.0f) << what;
            EXPECT_LE(-t.controller->speed(), t.controller->settings.reverseTopSpeed + 0.1f)
                << what;
        }
        if (c.input.steer > 0) {
            EXPECT_GT(p.x, 1.0f) << what;
        } else if (c.input.steer < 0) {
            EXPECT_LT(p.x, -1.0f) << what;
        } else {
            EXPECT_NEAR(p.x, 0.0f, 0.05f) << what;
        }
        EXPECT_NEAR(t.upY(), 1.0f, 0.05f) << what;
    }
}

TEST_F(CarControllerTest, BrakeStopsAndTopSpeedHolds) {
    Settle();
    car.controller->input = {1, 0, 0};
    world.Simulate(25.0);
    float top = car.controller->settings.topSpeed;
    EXPECT_LE(car.controller->speed(), top + 0.1f);
    EXPECT_GT(car.controller->speed(), 0.8f * top);

    car.controller->input = {0, 0, 1};
    float z = car.position().z;
    world.Simulate(8.0);
    EXPECT_NEAR(car.controller->speed(), 0.0f, 0.05f);
    // Full brake of 9000 N on 1200 kg is 7.5 m/s²: about v²/(2a) = 110 m from top speed, or more
    // when the tyres lock up and slide.
    EXPECT_LT(car.position().z - z, 200.0f);
}

TEST_F(CarControllerTest, DisabledControllerIgnoresControlsAndRollsToAStop) {
    Settle();
    car.controller->input = {1, 0, 0};
    world.Simulate(3.0);
    float speed = car.controller->speed();
    ASSERT_GT(speed, 10.0f);

    car.controller->SetEnabled(false);
    car.controller->input = {1, 0.5f, 0};  // pressed, but nobody listens
    world.Simulate(1.0);
    EXPECT_LT(car.controller->speed(), speed) << "no engine force any more";
    world.Simulate(30.0);
    EXPECT_LT(std::abs(car.controller->speed()), 0.05f) << "came to a stop";
    EXPECT_NEAR(car.position().x, 0.0f, 0.1f) << "the steering input was ignored";

    // Wheels still follow the rolling car while the controller is off.
    const WheelState& fl = car.controller->vehicle()->wheel(0);
    EXPECT_NEAR(glm::distance(car.wheels[0]->transform().position(), fl.position), 0.0f, 1e-3f);

    car.controller->SetEnabled(true);
    car.controller->input = {1, 0, 0};
    world.Simulate(1.0);
    EXPECT_GT(car.controller->speed(), 3.0f) << "switched on again, it drives";
}

TEST_F(CarControllerTest, WheelObjectsFollowTheSimulatedWheelsAndSpin) {
    glm::quat restLeft =
        glm::angleAxis(glm::pi<float>(), glm::vec3(0, 1, 0));  // a mirrored left wheel
    car.wheels[0]->transform().SetLocalRotation(restLeft);
    car.controller->ApplySettings();  // takes the wheels' rest poses again
    Settle();
    car.controller->input = {0.5f, 0.3f, 0};
    world.Simulate(1.0);
    for (int i = 0; i < 4; ++i) {
        const WheelState& w = car.controller->vehicle()->wheel(i);
        EXPECT_NEAR(glm::distance(car.wheels[i]->transform().position(), w.position), 0.0f, 1e-3f)
            << "wheel " << i;
        // The wheel's centre is one radius from where its ray met the road, up its suspension.
        ASSERT_TRUE(w.grounded) << "wheel " << i;
        const float radius = car.controller->vehicle()->wheelSettings(i).radius;
        EXPECT_NEAR(glm::distance(w.position, w.contactPoint), radius, 1e-3f) << "wheel " << i;
    }
    const WheelState& fl = car.controller->vehicle()->wheel(0);
    EXPECT_GT(fl.spin, 1.0f) << "rolled forwards";
    EXPECT_GT(fl.steering, 0.05f) << "steered right";
    glm::quat expected = fl.rotation * restLeft;
    EXPECT_NEAR(std::abs(glm::dot(car.wheels[0]->transform().rotation(), expected)), 1.0f, 1e-4f);
}

// Frames come at 60 a second and physics steps at another rate: between steps the wheels are
// drawn part way, as the body is, so their spin turns on by about as much every frame (drawn at
// the last step's spin, a frame without a step would not turn them at all).
TEST_F(CarControllerTest, WheelsAreDrawnSpinningEvenlyBetweenSteps) {
    Settle();
    car.controller->input = {0.6f, 0.0f, 0};
    world.Simulate(1.5);
    car.controller->input = {0.0f, 0.0f, 0};  // coasting: the spin rate barely changes
    ASSERT_GT(car.controller->speed(), 4.0f);
    Engine& e = world.engine();
    auto spinDrawn = [&](int wheel) { return RollDrawn(car, wheel); };
    for (int wheel : {0, 3}) {
        std::vector<float> turns;
        glm::quat last = spinDrawn(wheel);
        for (int frame = 0; frame < 24; ++frame) {
            e.RunFrame(1.0 / 60.0);
            glm::quat now = spinDrawn(wheel);
            turns.push_back(glm::angle(glm::normalize(glm::inverse(last) * now)));
            last = now;
        }
        float mean = 0.0f;
        for (float t : turns) mean += t / static_cast<float>(turns.size());
        ASSERT_GT(mean, 0.05f) << "wheel " << wheel << " turns";
        for (size_t i = 0; i < turns.size(); ++i) {
            EXPECT_NEAR(turns[i], mean, mean * 0.15f) << "wheel " << wheel << ", frame " << i;
        }
    }
}

// The drawn spin between two frames is what the eye sees: a wheel turned on by more than half a
// turn (or half a spoke's repeat, for spokes) looks as if it turned back. At every speed up to and
// past the fastest car's top speed the drawn wheel turns the way the car rolls, every frame; a
// slow wheel is drawn turning as fast as it rolls, a fast one held back and marked blurred.
TEST_F(CarControllerTest, DrawnWheelsTurnTheWayTheCarRollsAtAnySpeed) {
    constexpr float kFiveSpokes = glm::two_pi<float>() / 5.0f;
    car.controller->settings.topSpeed = 80.0f;
    car.controller->ApplySettings();
    Settle();
    Engine& e = world.engine();
    const float radius = car.controller->vehicle()->wheelSettings(kRear).radius;
    struct Case {
        float pattern;  // rad between spokes; 0 = a plain wheel
        float speed;    // m/s, forwards (+) or backwards (-)
    };
    const Case cases[] = {
        {kFiveSpokes, 5.0f},   // turns slower than the spokes strobe: drawn as it rolls
        {kFiveSpokes, 20.0f},  // spokes would strobe
        {kFiveSpokes, 50.0f},  // the fastest car's top speed
        {kFiveSpokes, -6.0f},  // reversing
        {0.0f, 5.0f},         {0.0f, 30.0f},
        {0.0f, 50.0f},  // more than half a turn a step (180 km/h on 0.35 m wheels)
        {0.0f, 65.0f},  // downhill past top speed
    };
    for (const Case& c : cases) {
        car.controller->wheelPatternAngle = c.pattern;
        const float limit = 0.5f * (c.pattern > 0.0f ? c.pattern : glm::two_pi<float>());
        glm::quat last = RollDrawn(car);
        float rolled = 0.0f, drawn = 0.0f;
        for (int frame = 0; frame < 30; ++frame) {
            // Held at the case's speed along the road.
            car.body()->SetVelocity({0.0f, 0.0f, c.speed});
            const float before = car.controller->vehicle()->wheel(kRear).spin;
            e.RunFrame(1.0 / 60.0);
            glm::quat now = RollDrawn(car);
            glm::quat turn = glm::inverse(last) * now;
            if (turn.w < 0.0f)
                turn = -turn;
            const float seen = 2.0f * std::atan2(turn.x, turn.w);  // the shorter way, signed
            last = now;
            if (frame < 5)
                continue;  // the wheel takes up the speed
            EXPECT_GT(seen * c.speed, 0.0f) << c.speed << " m/s, frame " << frame;
            EXPECT_LT(std::abs(seen), limit) << c.speed << " m/s, frame " << frame;
            rolled += car.controller->vehicle()->wheel(kRear).spin - before;
            drawn += seen;
        }
        const float trueRate = std::abs(c.speed) / radius / 60.0f;  // rad a frame
        ASSERT_NEAR(std::abs(rolled) / 25.0f, trueRate, trueRate * 0.1f) << "the wheel rolls";
        const float repeat = 2.0f * limit;
        if (trueRate < 0.3f * repeat) {
            EXPECT_NEAR(drawn, rolled, std::abs(rolled) * 0.05f) << c.speed << " m/s: as it rolls";
            EXPECT_EQ(car.controller->wheelBlur(kRear), 0.0f) << c.speed << " m/s";
        } else if (trueRate > 0.45f * repeat) {
            EXPECT_GT(car.controller->wheelBlur(kRear), 0.1f) << c.speed << " m/s: blurred";
        }
    }
}

TEST_F(CarControllerTest, KeysDriveThePlayerCarAndOthersIgnoreThem) {
    Input& keys = Input::Of(Engine::Current());
    InputSystem input(world.engine());
    world.engine().AddSystem(&input);
    TestCar other = BuildCar(world, CarSettings{}, {10, 0.6f, 0}, 0.0f, "Other");
    car.controller->playerInput = true;
    Settle();

    keys.KeyDown(Key::W);
    keys.KeyDown(Key::D);
    world.Simulate(2.0);
    EXPECT_GT(car.position().z, 3.0f) << "W drives ahead";
    EXPECT_GT(car.position().x, 0.3f) << "D steers right";
    EXPECT_NEAR(other.position().z, 0.0f, 0.01f) << "a car without player input stays";
    keys.KeyDown(Key::Space);
    world.Simulate(0.1);
    EXPECT_TRUE(car.controller->appliedInput().handbrake);
    keys.KeyUp(Key::W);
    keys.KeyUp(Key::D);
    keys.KeyUp(Key::Space);
    world.Simulate(0.5);
    EXPECT_EQ(car.controller->appliedInput().throttle, 0.0f);
    EXPECT_FALSE(car.controller->appliedInput().handbrake);
    EXPECT_EQ(vehicle::CarController::Player(world.engine()), car.controller);
    world.engine().RemoveSystem(&input);
    keys.Reset();
}

TEST_F(CarControllerTest, DriveForHoldsTheInputForItsTime) {
    Settle();
    car.controller->DriveFor({1, 0, 0}, 1.0f);
    EXPECT_TRUE(car.controller->driving());
    world.Simulate(0.9);
    EXPECT_TRUE(car.controller->driving());
    EXPECT_GT(car.controller->appliedInput().throttle, 0.99f);
    world.Simulate(0.2);
    EXPECT_FALSE(car.controller->driving());
    EXPECT_EQ(car.controller->input.throttle, 0.0f);
}

TEST_F(CarControllerTest, FlippedCarIsPutBackOnItsWheels) {
    car.object->transform().SetPositionAndRotation(
        {0, 1.0f, 0}, glm::angleAxis(glm::pi<float>(), glm::vec3(0, 0, 1)));
    world.Simulate(1.0);
    EXPECT_LT(car.upY(), 0.0f) << "on its roof";
    world.Simulate(3.0);
    EXPECT_EQ(car.controller->flipRecoveries(), 1);
    world.Simulate(1.0);
    EXPECT_GT(car.upY(), 0.99f);
    EXPECT_EQ(car.controller->groundedWheels(), 4);
}

TEST_F(CarControllerTest, FastCarDoesNotTunnelThroughAThinWall) {
    world.StaticBox("Wall", {0, 1, 60}, {10, 4, 0.2f});
    Settle();
    car.body()->SetVelocity({0, 0, 70});  // 0.7 m per sub-step, more than the wall is thick
    world.Simulate(2.0);
    EXPECT_LT(car.position().z, 60.0f);
}

// A car thrown up tumbling: its air help levels it before it lands; without it, it lands crooked.
TEST(CarAirTest, SelfRightingLandsATumblingCarOnItsWheels) {
    struct Case {
        const char* name;
        float selfRighting, damping;
        bool upright;
    };
    const Case cases[] = {{"with air help", 5.0f, 1.5f, true}, {"without", 0.0f, 0.0f, false}};
    for (const Case& c : cases) {
        PhysicsWorld world;
        world.Ground();
        CarSettings s;
        s.selfRighting = c.selfRighting;
        s.airAngularDamping = c.damping;
        s.flipRecoveryDelay = 0.0f;
        TestCar car = BuildCar(world, s, {0, 12.0f, 0});
        world.Simulate(0.05);
        car.body()->SetAngularVelocity({1.6f, 0.0f, 1.2f});
        // How it meets the ground: its attitude as it comes down past 3 m, before anything touches.
        float upNearGround = 1.0f;
        for (int i = 0; i < 300; ++i) {
            world.Simulate(1.0 / 60.0);
            if (car.position().y < 3.0f) {
                upNearGround = car.upY();
                break;
            }
        }
        if (c.upright)
            EXPECT_GT(upNearGround, 0.97f) << c.name;
        else
            EXPECT_LT(upNearGround, 0.5f) << c.name;
    }
}

uint64_t DriveAndHash(uint64_t seed, float steerBias) {
    PhysicsWorld world(seed);
    world.Ground();
    world.StaticBox("Bump", {0, -0.2f, 25}, {6, 0.6f, 1.0f});
    TestCar car = BuildCar(world, CarSettings{}, {0, 0.6f, 0});
    // Recorded input: throttle, a weave, a brake, for 10 s.
    for (int frame = 0; frame < 600; ++frame) {
        float t = frame / 60.0f;
        CarInput in;
        in.throttle = t < 7.0f ? 1.0f : 0.0f;
        in.steer = std::sin(t * 1.3f) * 0.6f + steerBias;
        in.brake = t >= 7.0f ? 0.6f : 0.0f;
        car.controller->input = in;
        world.Simulate(1.0 / 60.0);
    }
    std::vector<float> state;
    AppendPose(state, car.object->transform());
    glm::vec3 v = car.body()->velocity();
    state.insert(state.end(), {v.x, v.y, v.z});
    for (Object* w : car.wheels) AppendPose(state, w->transform());
    return HashFloats(state);
}

TEST(CarDeterminismTest, SameSeedAndInputGiveTheSameCarAfterTenSeconds) {
    uint64_t a = DriveAndHash(42, 0.0f);
    uint64_t b = DriveAndHash(42, 0.0f);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, DriveAndHash(42, 0.01f)) << "the hash sees a small change of input";
}

TEST(CarSettingsTest, ContentTableSetsNamedValuesAndRejectsUnknownOnes) {
    Engine engine{test::WithModules()};  // the drive wheels' names are registered with it
    struct NoRefs final : FieldContext {
        Result<Object*> ResolveObject(const Value&) override { return Error{"none"}; }
        Result<std::shared_ptr<Asset>> LoadAsset(std::type_index, const Value&) override {
            return Error{"none"};
        }
    } ctx;
    CarSettings s;
    Value::Table t{{"mass", Value(850)},
                   {"drive", Value("all")},
                   {"centerOfMassOffset", Value(Value::List{0.0, -0.6, 0.1})}};
    ASSERT_TRUE(FieldCodec<CarSettings>::Read(Value(t), s, ctx).ok());
    EXPECT_EQ(s.mass, 850.0f);
    EXPECT_EQ(s.drive, vehicle::DriveWheels::All);
    EXPECT_EQ(s.centerOfMassOffset, glm::vec3(0.0f, -0.6f, 0.1f));
    EXPECT_EQ(s.engineForce, CarSettings{}.engineForce) << "absent names keep their defaults";

    CarSettings round;
    ASSERT_TRUE(FieldCodec<CarSettings>::Read(FieldCodec<CarSettings>::Write(s), round, ctx).ok());
    EXPECT_EQ(round.mass, 850.0f);
    EXPECT_EQ(round.drive, vehicle::DriveWheels::All);

    struct Bad {
        Value::Table table;
        const char* fragment;
    };
    const Bad bad[] = {
        {{{"masss", Value(900)}}, "unknown car setting 'masss'"},
        {{{"mass", Value("heavy")}}, "mass: expected a number"},
        {{{"drive", Value("four")}}, "drive: expected"},
    };
    for (const Bad& b : bad) {
        CarSettings kept;
        Status st = FieldCodec<CarSettings>::Read(Value(b.table), kept, ctx);
        ASSERT_FALSE(st.ok());
        EXPECT_NE(st.error().find(b.fragment), std::string::npos) << st.error();
        EXPECT_EQ(kept.mass, CarSettings{}.mass) << "a bad table changes nothing";
    }
    const ComponentType* type = engine.types().Find("CarController");
    ASSERT_NE(type, nullptr);
    EXPECT_NE(type->FindField("settings"), nullptr);
}

}  // namespace
}  // namespace sl::test
