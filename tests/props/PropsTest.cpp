/*
 * Checks the prop scripts on small scenes built in code: a slow-motion zone, the camera switch for
 * a car in flight, a ramp car, a spinning wheel, and scripts that face or circle a target. The
 * PropsTest fixture joins an engine with a physics system; the wheel and target tests make an
 * engine without one. Tests place objects by hand, run the engine for a set time or number of
 * frames, then read the state the scripts left. Time scale is kept by the engine, so a fresh
 * engine for each test keeps slow motion from leaking into the next.
 */
#include <gtest/gtest.h>

#include <engine/core/Engine.h>
#include <engine/core/Log.h>
#include <engine/physics/BoxCollider.h>
#include <engine/physics/PhysicsSystem.h>
#include <engine/physics/Rigidbody.h>
#include <engine/render/MeshRenderer.h>
#include <engine/render/TrailRenderer.h>
#include <props/Car.h>
#include <props/MotionScripts.h>
#include <props/ShaskaDetection.h>
#include <props/TimeSpeed.h>
#include <tests/support/Registration.h>

namespace {

constexpr double kFrame = 1.0 / 60.0;

struct PropsTest : ::testing::Test {
    PropsTest() {
        sl::SetLogPrinting(false);
        engine.AddSystem(&physics);
    }
    // physics is destroyed before engine, being declared after it, so the engine must drop its
    // pointer first.
    ~PropsTest() override { engine.RemoveSystem(&physics); }

    sl::Object* Box(const char* name, glm::vec3 position, glm::vec3 size, bool trigger = false) {
        sl::Object* o = engine.CreateObject(name);
        o->transform().SetPosition(position);
        auto* box = o->AddComponent<sl::BoxCollider>();
        box->size = size;
        box->isTrigger = trigger;
        return o;
    }

    sl::Engine engine{sl::test::WithModules()};
    sl::PhysicsSystem physics{engine};
};

TEST_F(PropsTest, SlowZoneSetsTimeScaleAndStepOnceThenSwitchesOff) {
    sl::Object* zone = Box("zone", {0, 1, 0}, {4, 2, 4}, true);
    zone->AddComponent<TimeSpeed>()->timeSpeed = 0.3f;
    // The zone spans z -2 to 2 and the car's front starts at -9.5: at 20 m/s it needs 7.5 / 20 =
    // 0.375 s to touch, just inside the 0.4 s run.
    sl::Object* car = Box("car", {0, 1, -10}, {1, 1, 1});
    auto* body = car->AddComponent<sl::Rigidbody>();
    body->useGravity = false;
    body->SetVelocity({0, 0, 20});
    engine.RunFor(0.4);  // the car crosses the zone
    EXPECT_FLOAT_EQ(engine.time().timeScale(), 0.3f);
    // The physics step shrinks with the time scale: 0.02 s * 0.3 = 0.006 s.
    EXPECT_NEAR(engine.time().physicsStepLength(), 0.006f, 1e-6f);
    EXPECT_FALSE(zone->activeSelf());

    // Back through the same place: the zone is gone, nothing changes.
    engine.time().SetTimeScale(1.0f);
    // The scale is back at 1 before the second pass, so a zone that still worked would show up as
    // 0.3 again.
    car->transform().SetPosition({0, 1, -5});
    engine.RunFor(1.0);
    EXPECT_FLOAT_EQ(engine.time().timeScale(), 1.0f);
}

// Ground with its top at y 0, and a detector 1 m above it that has neither collider nor body: it
// stays where a test puts it, so height changes only through SetPosition. The chase camera starts
// active and the car camera inactive, the state expected on the ground.
struct FlightFixture : PropsTest {
    FlightFixture() {
        Box("ground", {0, -0.5f, 0}, {100, 1, 100});
        detector = engine.CreateObject("car");
        detector->transform().SetPosition({0, 1, 0});
        chase = engine.CreateObject("chaseCam");
        carCam = engine.CreateObject("carCam");
        carCam->SetActive(false);
        flight = detector->AddComponent<ShaskaDetection>();
        flight->chaseCam = chase;
        flight->carCam = carCam;
    }
    sl::Object* detector;
    sl::Object* chase;
    sl::Object* carCam;
    ShaskaDetection* flight;
};

TEST_F(FlightFixture, HopShorterThanHalfASecondKeepsTheChaseCamera) {
    engine.RunFor(0.2);
    detector->transform().SetPosition({0, 8, 0});  // 8 m up: nothing within 5 m
    engine.RunFor(0.3);
    EXPECT_FALSE(flight->isColliding);
    detector->transform().SetPosition({0, 1, 0});
    // Longer than the half second that triggers the switch, so a countdown left running after the
    // 0.3 s hop would be caught here.
    engine.RunFor(1.0);
    EXPECT_TRUE(chase->activeSelf());
    EXPECT_FALSE(carCam->activeSelf());
    EXPECT_FLOAT_EQ(engine.time().timeScale(), 1.0f);
}

TEST_F(FlightFixture, LongJumpSwitchesToTheCarCameraAtHalfSpeedUntilGround) {
    engine.RunFor(0.2);
    detector->transform().SetPosition({0, 8, 0});
    // 0.45 s and then 0.1 s more bracket the half-second limit: no switch at 0.45, switched by
    // 0.55.
    engine.RunFor(0.45);
    EXPECT_TRUE(chase->activeSelf()) << "not yet half a second in the air";
    engine.RunFor(0.1);
    EXPECT_FALSE(chase->activeSelf());
    EXPECT_TRUE(carCam->activeSelf());
    EXPECT_FLOAT_EQ(engine.time().timeScale(), 0.5f);

    engine.RunFor(2.0);
    EXPECT_TRUE(carCam->activeSelf()) << "still airborne";

    // Ground within 5 units again (4.5 m above it): the next step switches back.
    detector->transform().SetPosition({0, 4.5f, 0});
    engine.RunFor(0.1);
    EXPECT_TRUE(flight->isColliding);
    EXPECT_TRUE(chase->activeSelf());
    EXPECT_FALSE(carCam->activeSelf());
    EXPECT_FLOAT_EQ(engine.time().timeScale(), 1.0f);
}

// The ground is looked for along the car's own down axis, not the world's: a car riding a wall
// (rolled 90 degrees, the wall 1 m under its wheels, nothing below it for 20 m) is on the ground;
// the same car rolled the other way, its wheels towards the open air, is flying.
struct WallCase {
    // Used by the name generator below as part of the test's name, so it may hold only letters,
    // digits and underscores.
    const char* what;
    float rollDegrees;  // about the car's forward axis; -90 turns its down axis towards the wall
    bool onTheGround;
};

class FlightAlongTheCarsDownAxis : public PropsTest,
                                   public ::testing::WithParamInterface<WallCase> {};

TEST_P(FlightAlongTheCarsDownAxis, FindsTheWallUnderItsWheels) {
    const WallCase& c = GetParam();
    // The wall reaches from y 0 to 40 and no ground box is made, so a search straight down from
    // the car at y 20 would find nothing. The car at x -1 is 1 m from the wall's face.
    Box("wall", {-2.5f, 20, 0}, {1, 40, 100});  // its face at x = -2
    sl::Object* car = engine.CreateObject("car");
    car->transform().SetPosition({-1, 20, 0});
    car->transform().SetRotation(glm::angleAxis(glm::radians(c.rollDegrees), glm::vec3(0, 0, 1)));
    // Guards the sign of the roll: turning (0, -1, 0) by -90 degrees about z gives (-1, 0, 0),
    // towards the wall, and +90 gives (1, 0, 0). With the sign the wrong way round, the two cases
    // would swap meaning.
    ASSERT_LT(glm::distance(car->transform().rotation() * glm::vec3(0, -1, 0),
                            glm::vec3(c.rollDegrees < 0 ? -1.0f : 1.0f, 0, 0)),
              1e-4f)
        << "the fixture rolls the car as meant";
    sl::Object* chase = engine.CreateObject("chaseCam");
    sl::Object* carCam = engine.CreateObject("carCam");
    carCam->SetActive(false);
    auto* flight = car->AddComponent<ShaskaDetection>();
    flight->chaseCam = chase;
    flight->carCam = carCam;
    // More than the half second of flight needed, so the airborne case has had time to change
    // cameras.
    engine.RunFor(1.0);
    EXPECT_EQ(flight->isColliding, c.onTheGround) << c.what;
    EXPECT_EQ(chase->activeSelf(), c.onTheGround) << c.what;
    EXPECT_EQ(carCam->activeSelf(), !c.onTheGround) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Table, FlightAlongTheCarsDownAxis,
                         ::testing::Values(WallCase{"wheelsOnTheWall", -90.0f, true},
                                           WallCase{"wheelsToTheAir", 90.0f, false}),
                         [](const auto& info) { return std::string(info.param.what); });

// The ramp's throw is an impulse of moveSpeed N s towards a point 2 m above the target: a heavier
// car leaves the ramp slower, in proportion to its mass.
class RampThrow : public PropsTest, public ::testing::WithParamInterface<float> {};

TEST_P(RampThrow, IsAnImpulseSoTheSpeedFallsWithTheMass) {
    const float mass = GetParam();
    sl::Object* target = engine.CreateObject("target");
    target->transform().SetPosition({0, 1, 10});
    sl::Object* car = Box("rampCar", {0, 1, 0}, {1, 1, 2});
    auto* rb = car->AddComponent<sl::Rigidbody>();
    rb->useGravity = false;
    rb->mass = mass;
    auto* ramp = car->AddComponent<Car>();
    ramp->target = target;
    ramp->moveSpeed = 12.0f;
    sl::Object* tramplin = engine.CreateObject(Car::kRampName);
    // A frame is run first so that the component is live before the callback is called by hand.
    // The velocity is then zeroed and gravity is off, which leaves the impulse as the only source
    // of the speed measured.
    engine.RunFrame(kFrame);
    rb->SetVelocity({0, 0, 0});
    ramp->OnCollisionEntered(*tramplin);
    glm::vec3 toward = glm::normalize(target->transform().position() - car->transform().position() +
                                      glm::vec3(0, 2, 0));
    // Impulse divided by mass is the change of speed. The aim is along (0, 2, 10), so for mass 2
    // the speed is 12 / 2 = 6 m/s, about (0, 1.18, 5.88); for mass 6 it is 2 m/s.
    glm::vec3 expected = toward * (12.0f / mass);
    EXPECT_LT(glm::distance(rb->velocity(), expected), 1e-3f)
        << "mass " << mass << ": velocity (" << rb->velocity().x << ", " << rb->velocity().y << ", "
        << rb->velocity().z << ")";
}

INSTANTIATE_TEST_SUITE_P(Masses, RampThrow, ::testing::Values(1.0f, 2.0f, 6.0f),
                         [](const auto& info) {
                             // The cast gives "mass6"; to_string on the float would give
                             // "6.000000", and a dot is not allowed in a test name.
                             return "mass" + std::to_string(static_cast<int>(info.param));
                         });

TEST_F(PropsTest, RampCarIsHiddenUntilItTouchesTheRampAndJumpsOnEachTouch) {
    sl::Object* target = engine.CreateObject("target");
    target->transform().SetPosition({0, 0, 10});
    sl::Object* car = Box("rampCar", {0, 1, 0}, {1, 1, 2});
    sl::Object* body = engine.CreateObject("body", car);
    auto* mesh = body->AddComponent<sl::MeshRenderer>();
    auto* trail = car->AddComponent<sl::TrailRenderer>();
    sl::Object* lights = engine.CreateObject("lights", car);
    sl::Object* boom = engine.CreateObject("boom", car);
    auto* rb = car->AddComponent<sl::Rigidbody>();
    rb->useGravity = false;
    rb->mass = 2.0f;
    auto* ramp = car->AddComponent<Car>();
    ramp->target = target;
    ramp->moveSpeed = 10.0f;
    ramp->carlights = lights;
    ramp->ExplosionParticle = boom;

    sl::Object* wall = Box("Wall", {0, 1, 4}, {4, 2, 1});  // in the way, but not the ramp
    engine.RunFor(0.1);
    EXPECT_FALSE(mesh->enabled());
    EXPECT_FALSE(lights->activeSelf());
    EXPECT_FALSE(boom->activeSelf());
    // The test never sets trailRenderer, so the script must have found the component on its own
    // object.
    EXPECT_EQ(ramp->trailRenderer.get(), trail);

    engine.RunFor(0.5);  // into the wall
    EXPECT_FALSE(mesh->enabled()) << "only \"Tramplin\" shows the car";
    EXPECT_FALSE(lights->activeSelf());
    // The wall covers z 3.5 to 4.5 and would overlap the car, 2 m long, when it is put back at z
    // 3.
    engine.Destroy(wall);

    Box("Tramplin", {0, 1, 6}, {4, 2, 1});
    for (int touch = 1; touch <= 2; ++touch) {
        car->transform().SetPosition({0, 1, 3});
        rb->SetVelocity({0, 0, 0});
        // Both widths are reset on each pass, so the second touch has to set them again; values
        // left from the first would otherwise pass.
        trail->startWidth = 0.1f;
        trail->endWidth = 0.1f;
        // Stops on the frame the widening shows, so the velocity is read close to the throw; 30
        // frames, half a second, is the limit if no touch comes.
        for (int frame = 0; frame < 30 && trail->startWidth != 2.0f; ++frame)
            engine.RunFrame(kFrame);
        EXPECT_TRUE(mesh->enabled()) << "touch " << touch;
        EXPECT_TRUE(lights->activeSelf());
        EXPECT_TRUE(boom->activeSelf());
        EXPECT_FLOAT_EQ(trail->startWidth, 2.0f) << "touch " << touch;
        EXPECT_FLOAT_EQ(trail->endWidth, 1.0f);
        // The aim point is 2 m above the target, at y 2, and the car is at y 1. From z 3 an
        // impulse of 10 on mass 2 gives 5 m/s along (0, 1, 7), about 0.7 upwards, well over the
        // bound.
        EXPECT_GT(rb->velocity().y, 0.3f) << "thrown upwards on touch " << touch;
    }
}

struct SpinCase {
    // Printed only when a check fails, so unlike the name in WallCase it may hold spaces and a
    // colon.
    const char* what;
    int framesPerSecond;
    float expectedDegreesPerSecond;
};

class RotateWheelTest : public ::testing::TestWithParam<SpinCase> {};

// The wheel turns by a fixed angle per frame, whatever the frame's length, so doubling the frame
// rate doubles the spin.
TEST_P(RotateWheelTest, SpinFollowsTheFrameRate) {
    sl::SetLogPrinting(false);
    sl::Engine engine{sl::test::WithModules()};
    sl::Object* wheel = engine.CreateObject("wheel");
    wheel->AddComponent<RotateWheel>()->rotateSpeed = 10.0f;
    engine.RunFrame(1.0 / GetParam().framesPerSecond);   // first frame: 10 degrees
    const int frames = GetParam().framesPerSecond / 10;  // a tenth of a second
    // Taken after the first frame, so only the frames counted below add to the angle.
    glm::quat before = wheel->transform().localRotation();
    engine.RunFrames(frames, 1.0 / GetParam().framesPerSecond);
    // The inverse removes the starting rotation and leaves the turn in between: 3 frames give 30
    // degrees at 30 fps, 6 give 60 at 60 fps. Times 10 makes it degrees per second.
    float degrees =
        glm::degrees(glm::angle(glm::inverse(before) * wheel->transform().localRotation()));
    EXPECT_NEAR(degrees * 10.0f, GetParam().expectedDegreesPerSecond, 0.5f) << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(
    FrameRates, RotateWheelTest,
    ::testing::Values(SpinCase{"30 fps: 300 degrees a second", 30, 300.0f},
                      // 60 frames of 10 degrees would wrap; a tenth of a second is 60.
                      SpinCase{"60 fps: 600 degrees a second", 60, 600.0f}));

TEST(MotionScriptsTest, LookAtFacesItsTargetAndCameraRotateCirclesIt) {
    sl::SetLogPrinting(false);
    sl::Engine engine{sl::test::WithModules()};
    sl::Object* target = engine.CreateObject("target");
    target->transform().SetPosition({10, 0, 0});
    sl::Object* looker = engine.CreateObject("looker");
    looker->AddComponent<LookAt>()->target = target;
    engine.RunFrame(kFrame);
    glm::vec3 f = looker->transform().forward();
    EXPECT_NEAR(f.x, 1.0f, 1e-4f);

    sl::Object* cam = engine.CreateObject("cam");
    // Starts 5 m from the target on the -z side, so facing the target its right is +x and the
    // first movement raises x above 10.
    cam->transform().SetPosition({10, 0, -5});
    cam->AddComponent<CameraRotate>()->rotateAround = target;
    engine.RunFor(1.0);
    float distance = glm::length(cam->transform().position() - target->transform().position());
    // A straight sideways step ends slightly outside the circle (0.1 m at radius 5 gives about
    // 5.001), so the distance is checked loosely.
    EXPECT_NEAR(distance, 5.0f, 0.2f) << "circles at about its distance";
    EXPECT_GT(cam->transform().position().x, 10.0f) << "moved along its right, around the target";
}

}  // namespace
