#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include <kit/vehicle/CarCamera.h>
#include <kit/vehicle/ChaseCamera.h>

#include "TestCourse.h"

namespace sl::test {
namespace {

using vehicle::CarCamera;
using vehicle::ChaseCamera;
using vehicle::LookRotation;

TEST(LookRotationTest, ForwardPointsAlongTheDirectionWithUpKept) {
    const glm::vec3 directions[] = {
        {0, 0, 1},   // no turn
        {1, 0, 0},   // a quarter turn right
        {0, 0, -1},  // half a turn
        {1, -1, 2},  // down and to the side
        {0, -1, 0},  // straight down: any heading will do
    };
    for (const glm::vec3& d : directions) {
        glm::quat q = LookRotation(d);
        glm::vec3 f = q * glm::vec3(0, 0, 1);
        EXPECT_NEAR(glm::distance(f, glm::normalize(d)), 0.0f, 1e-5f);
        EXPECT_NEAR(glm::length(q), 1.0f, 1e-5f);
        if (std::abs(d.y) < glm::length(d) * 0.99f) {
            EXPECT_NEAR((q * glm::vec3(1, 0, 0)).y, 0.0f, 1e-5f) << "no roll";
            EXPECT_GT((q * glm::vec3(0, 1, 0)).y, 0.0f) << "up stays up";
        }
    }
}

struct ChaseCameraTest : ::testing::Test {
    PhysicsWorld world;
    TestCar car = MakeCar();
    Object* cameraObject = world.engine().CreateObject("ChaseCam");
    ChaseCamera* cam = cameraObject->AddComponent<ChaseCamera>();

    TestCar MakeCar() {
        world.Road(600.0f);
        return BuildCar(world, CarSettings{}, {0, 0.6f, 0});
    }
    ChaseCameraTest() { cam->target = car.object; }

    // Where the camera sits in the car's heading frame: x right, y up, z forward.
    glm::vec3 OffsetFromCar() const {
        glm::vec3 d = cameraObject->transform().position() - car.position();
        return glm::vec3(d.x, d.y, d.z);  // the test car heads along +z
    }
    bool LooksAtCar() const {
        glm::vec3 look = car.position() + glm::vec3(0, cam->lookHeight, 0);
        glm::vec3 dir = glm::normalize(look - cameraObject->transform().position());
        return glm::dot(cameraObject->transform().forward(), dir) > 0.999f;
    }
};

TEST_F(ChaseCameraTest, SitsBehindAndAboveAndLooksAtTheCar) {
    world.Simulate(0.1);
    glm::vec3 o = OffsetFromCar();
    EXPECT_NEAR(o.z, -cam->distance, 0.05f) << "snapped into place on its first frame";
    EXPECT_NEAR(o.y, cam->height, 0.05f);
    EXPECT_TRUE(LooksAtCar());

    car.controller->input = {1, 0, 0};
    world.Simulate(4.0);
    o = OffsetFromCar();
    EXPECT_LT(o.z, -cam->distance * 0.5f)
        << "keeps up with a car driving away, a little behind its place";
    EXPECT_GT(o.z, -cam->distance * 2.0f);
    EXPECT_TRUE(LooksAtCar());
}

TEST_F(ChaseCameraTest, PullsBackAndUpWhenGameCodeGrowsDistanceAndHeight) {
    world.Simulate(1.0);
    cam->distance += 10.0f;
    cam->height += 5.0f;
    world.Simulate(3.0);
    glm::vec3 o = OffsetFromCar();
    EXPECT_NEAR(o.z, -16.0f, 0.1f);
    EXPECT_NEAR(o.y, 7.5f, 0.1f);
    EXPECT_TRUE(LooksAtCar());
}

TEST_F(ChaseCameraTest, JumpsToANewTargetAndAfterARespawnButGlidesOtherwise) {
    world.Simulate(0.5);
    TestCar other = BuildCar(world, CarSettings{}, {20, 0.6f, 50}, 0.0f, "Other");
    cam->target = other.object;
    world.Simulate(1.0 / 60.0);
    glm::vec3 o = cameraObject->transform().position() - other.position();
    EXPECT_NEAR(o.z, -cam->distance, 0.05f) << "behind the new car at once";

    other.object->transform().SetPosition({20, 0.6f, 55});  // a short hop: glides
    world.Simulate(1.0 / 60.0);
    o = cameraObject->transform().position() - other.position();
    EXPECT_LT(o.z, -cam->distance - 1.0f);

    other.object->transform().SetPosition({-80, 0.6f, 300});  // a respawn far away: jumps
    world.Simulate(1.0 / 60.0);
    o = cameraObject->transform().position() - other.position();
    EXPECT_NEAR(glm::length(o - glm::vec3(0, cam->height, -cam->distance)), 0.0f, 0.2f);
}

TEST_F(ChaseCameraTest, WallBehindTheCarPullsTheCameraInFrontOfIt) {
    world.StaticBox("Wall", {0, 2, -3.5f},
                    {10, 6, 0.5f});  // between the car and the camera's place
    for (int i = 0; i < 60; ++i) {
        world.Simulate(1.0 / 60.0);
        float z = cameraObject->transform().position().z;
        ASSERT_GT(z, -3.25f + cam->clearance * 0.5f)
            << "frame " << i << ": the camera got into or behind the wall";
    }
    EXPECT_TRUE(LooksAtCar());
}

TEST_F(ChaseCameraTest, HeadingFollowsTheMotionNotASpinningCar) {
    world.Simulate(0.5);
    car.controller->input = {1, 0, 0};
    world.Simulate(3.0);
    // The car spins about its vertical axis while it carries on straight.
    car.body()->SetAngularVelocity({0, 6, 0});
    car.controller->SetEnabled(false);
    world.Simulate(0.3);
    glm::vec3 o = cameraObject->transform().position() - car.position();
    EXPECT_LT(o.z, -0.5f * cam->distance) << "still behind the line of travel";
    EXPECT_NEAR(o.x, 0.0f, 0.6f);
}

TEST(CarCameraTest, FollowsTheCarWithALevelHorizon) {
    PhysicsWorld world;
    world.Ground();
    TestCar car = BuildCar(world, CarSettings{}, {0, 0.6f, 0}, glm::radians(90.0f));  // facing +x
    Object* camObject = world.engine().CreateObject("CarCam", car.object);
    auto* cam = camObject->AddComponent<CarCamera>();
    world.Simulate(0.5);
    glm::vec3 rel = camObject->transform().position() - car.position();
    EXPECT_NEAR(rel.x, cam->offset.z, 0.05f) << "behind a car that faces +x";
    EXPECT_NEAR(rel.y, cam->offset.y, 0.05f);
    EXPECT_GT(glm::dot(camObject->transform().forward(), glm::vec3(1, 0, 0)), 0.9f);

    // Rolled by 30 degrees (on a banked ramp, in the air): the view does not roll with it.
    car.object->transform().SetRotation(glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0)) *
                                        glm::angleAxis(glm::radians(30.0f), glm::vec3(0, 0, 1)));
    world.engine().RunFrame(1.0 / 60.0);
    EXPECT_NEAR(camObject->transform().right().y, 0.0f, 1e-4f);
}

// The view from frame to frame: how far it turned (degrees) and how far it moved apart from the
// car's own motion (m). A cut between two cameras shows as a jump in one or both.
struct ViewStep {
    float degrees = 0.0f;
    float jump = 0.0f;
};

ViewStep Step(const glm::vec3& beforePos, const glm::quat& beforeRot, const glm::vec3& beforeCar,
              const glm::vec3& position, const glm::quat& rotation, const glm::vec3& car) {
    ViewStep s;
    float d = std::abs(glm::dot(beforeRot, rotation));
    s.degrees = glm::degrees(2.0f * std::acos(std::min(d, 1.0f)));
    s.jump = glm::length((position - beforePos) - (car - beforeCar));
    return s;
}

// Switching between the chase camera and the car's own camera, as the flight detector does, at
// full throttle: no frame turns the view by more than 2 degrees or moves it by more than 0.6 m
// beyond the car's own motion (a cut moves it the whole way, over 6 m here: the chase camera
// trails a fast car); each blend ends at the camera's own place.
TEST(CameraBlendTest, SwitchingCamerasBlendsWithoutAJump) {
    PhysicsWorld world;
    world.Road(1000.0f);
    TestCar car = BuildCar(world, CarSettings{}, {0, 0.6f, 0});
    Object* chaseObject = world.engine().CreateObject("ChaseCam");
    auto* chase = chaseObject->AddComponent<ChaseCamera>();
    chase->target = car.object;
    Object* closeObject = world.engine().CreateObject("CarCam", car.object);
    auto* close = closeObject->AddComponent<CarCamera>();
    closeObject->SetActive(false);
    world.Simulate(0.5);
    car.controller->input = {1, 0, 0};
    world.Simulate(4.0);  // up to speed, the chase camera settled behind
    const float cut = glm::distance(chaseObject->transform().position() - car.position(),
                                    car.object->transform().rotation() * close->offset);
    ASSERT_GT(cut, 3.0f) << "a cut would move the view this far in one frame";

    glm::vec3 lastPos = chaseObject->transform().position();
    glm::quat lastRot = chaseObject->transform().rotation();
    // The cameras follow the car where it is drawn (between physics steps).
    auto drawnCar = [&] { return car.object->transform().drawnPosition(); };
    glm::vec3 lastCar = drawnCar();
    ViewStep worst;
    auto frame = [&] {
        world.Simulate(1.0 / 60.0);
        Transform& now = (closeObject->activeSelf() ? closeObject : chaseObject)->transform();
        ViewStep s = Step(lastPos, lastRot, lastCar, now.position(), now.rotation(), drawnCar());
        worst.degrees = std::max(worst.degrees, s.degrees);
        worst.jump = std::max(worst.jump, s.jump);
        lastPos = now.position();
        lastRot = now.rotation();
        lastCar = drawnCar();
    };
    for (int round = 0; round < 2; ++round) {
        chaseObject->SetActive(false);
        closeObject->SetActive(true);
        for (int i = 0; i < 40; ++i) frame();
        EXPECT_FALSE(close->blending()) << "done in 0.4 s";
        glm::vec3 rel = glm::inverse(car.object->transform().drawnRotation()) *
                        (closeObject->transform().position() - drawnCar());
        EXPECT_NEAR(glm::distance(rel, close->offset), 0.0f, 0.05f)
            << "at the car camera's own place";
        closeObject->SetActive(false);
        chaseObject->SetActive(true);
        for (int i = 0; i < 40; ++i) frame();
        EXPECT_FALSE(chase->blending());
        glm::vec3 o = chaseObject->transform().position() - drawnCar();
        EXPECT_LT(o.z, -chase->distance + 0.3f)
            << "back behind the car (further at speed: it trails)";
        EXPECT_NEAR(o.x, 0.0f, 0.3f);
        EXPECT_NEAR(o.y, chase->height, 0.2f);
    }
    // And straight back before a blend is done: it turns round from where it is, no jump either.
    chaseObject->SetActive(false);
    closeObject->SetActive(true);
    for (int i = 0; i < 10; ++i) frame();
    closeObject->SetActive(false);
    chaseObject->SetActive(true);
    for (int i = 0; i < 40; ++i) frame();
    EXPECT_LT(worst.degrees, 2.0f);
    EXPECT_LT(worst.jump, 0.6f) << "of a " << cut << " m difference between the two views";
}

// Backing up, the chase camera stays behind the car's nose instead of swinging round to its front.
TEST_F(ChaseCameraTest, ReversingCarKeepsTheCameraBehindItsNose) {
    world.Simulate(0.5);
    car.controller->input = {-1, 0, 0};
    float worstTurn = 0.0f;
    glm::quat last = cameraObject->transform().rotation();
    for (int i = 0; i < 240; ++i) {
        world.Simulate(1.0 / 60.0);
        glm::vec3 o = cameraObject->transform().position() - car.position();
        ASSERT_LT(glm::dot(o, car.object->transform().forward()), -0.7f * cam->distance)
            << "frame " << i << ": behind the nose";
        glm::quat now = cameraObject->transform().rotation();
        worstTurn =
            std::max(worstTurn,
                     glm::degrees(2.0f * std::acos(std::min(std::abs(glm::dot(last, now)), 1.0f))));
        last = now;
    }
    EXPECT_LT(car.controller->speed(), -5.0f) << "it did back up fast";
    EXPECT_TRUE(cam->reversing());
    EXPECT_LT(worstTurn, 1.0f);
}

}  // namespace
}  // namespace sl::test

namespace sl::test {
namespace {

using vehicle::CameraShake;
using vehicle::CameraView;

// The shake's offset from a still view after `seconds` of real time in steps of `frame`.
glm::vec3 ShakeOffsetAfter(CameraShake shake, double seconds, double frame) {
    const CameraView still{{1, 2, 3}, LookRotation({0, 0, 1})};
    CameraView shown = still;
    for (double t = 0; t + 1e-9 < seconds; t += frame)
        shown = shake.Apply(still, static_cast<float>(frame));
    return shown.position - still.position;
}

TEST(CameraShakeTest, NothingUntilKickedThenItDiesAwayToExactlyNothing) {
    CameraShake shake;
    const CameraView still{{1, 2, 3}, LookRotation({1, 0, 1})};
    for (int i = 0; i < 120; ++i) {
        CameraView shown = shake.Apply(still, 1.0f / 60.0f);
        ASSERT_EQ(shown.position, still.position) << "no kick, no offset (frame " << i << ")";
        ASSERT_EQ(shown.rotation, still.rotation);
    }
    shake.Kick(1.0f);
    float largest = 0.0f, largestStep = 0.0f, lastEnvelope = shake.envelope();
    glm::vec3 before = still.position;
    int frames = 0;
    while (shake.active() && frames < 600) {
        CameraView shown = shake.Apply(still, 1.0f / 60.0f);
        largest = std::max(largest, glm::distance(shown.position, still.position));
        largestStep = std::max(largestStep, glm::distance(shown.position, before));
        before = shown.position;
        EXPECT_LE(shake.envelope(), lastEnvelope) << "it only dies away";
        lastEnvelope = shake.envelope();
        ++frames;
    }
    EXPECT_GT(largest, shake.amplitude * 0.3f) << "a shake one can see";
    EXPECT_LE(largest, shake.amplitude * 1.42f) << "and no more than its amplitude each way";
    EXPECT_LT(largestStep, shake.amplitude) << "a smooth motion, no frame-to-frame jitter";
    EXPECT_NEAR(frames / 60.0f, shake.duration, 1.0f / 60.0f + 1e-4f) << "brief";
    CameraView after = shake.Apply(still, 1.0f / 60.0f);
    EXPECT_EQ(after.position, still.position) << "exactly still again";
    EXPECT_EQ(after.rotation, still.rotation);
}

TEST(CameraShakeTest, TheSameMotionAtAnyFrameRateAndAWeakerKickChangesNothing) {
    CameraShake kicked;
    kicked.Kick(0.8f);
    const glm::vec3 at30 = ShakeOffsetAfter(kicked, 0.2, 1.0 / 30.0);
    const glm::vec3 at144 = ShakeOffsetAfter(kicked, 0.2, 1.0 / 144.0);
    EXPECT_GT(glm::length(at30), 1e-3f);
    EXPECT_NEAR(glm::distance(at30, at144), 0.0f, 2e-3f)
        << "the shake follows real time, not frames";

    CameraShake strong = kicked;
    strong.Apply({}, 0.05f);
    const float envelope = strong.envelope();
    strong.Kick(0.1f);
    EXPECT_FLOAT_EQ(strong.envelope(), envelope) << "a weak kick does not cut a strong shake short";
    CameraShake none;
    none.Kick(0.0f);
    none.Kick(-1.0f);
    EXPECT_FALSE(none.active());
}

// The chase camera adds the shake to the view it shows and follows on from its own place: once
// the shake is over it is exactly where it would have been without one.
TEST_F(ChaseCameraTest, AShakeMovesTheViewButNotThePlaceItFollows) {
    world.Simulate(2.0);  // the car has settled, the camera is at its place
    const glm::vec3 resting = cameraObject->transform().position();
    cam->Shake(1.0f);
    float largest = 0.0f;
    for (int i = 0; i < 12; ++i) {
        world.Simulate(1.0 / 60.0);
        largest = std::max(largest, glm::distance(cameraObject->transform().position(), resting));
    }
    EXPECT_GT(largest, cam->shake.amplitude * 0.3f);
    world.Simulate(1.0);
    EXPECT_FALSE(cam->shake.active());
    EXPECT_NEAR(glm::distance(cameraObject->transform().position(), resting), 0.0f, 1e-3f);
    EXPECT_TRUE(LooksAtCar());
}

// Per-frame moves of a followed view: the largest change from one frame's move to the next, as a
// share of the mean move. Steps of 20 ms against 16.7 ms frames (or slow motion) show as moves
// of nothing on some frames and a whole step on others.
float Unevenness(const std::vector<glm::vec3>& at) {
    std::vector<float> moves;
    for (size_t i = 1; i < at.size(); ++i) moves.push_back(glm::distance(at[i], at[i - 1]));
    float mean = 0.0f, worst = 0.0f;
    for (float m : moves) mean += m / static_cast<float>(moves.size());
    for (size_t i = 1; i < moves.size(); ++i)
        worst = std::max(worst, std::abs(moves[i] - moves[i - 1]));
    return mean > 0.0f ? worst / mean : 1e9f;
}

// A car at speed in slow motion (the flight detector's half speed): both cameras follow where it
// is drawn, so the view and the car in it move evenly from frame to frame, while the car's own
// transform moves in physics steps.
TEST(CameraFollowTest, BothCamerasMoveEvenlyInSlowMotion) {
    for (bool chase : {true, false}) {
        SCOPED_TRACE(chase ? "chase camera" : "car camera");
        PhysicsWorld world;
        world.Road(600.0f);
        TestCar car = BuildCar(world, CarSettings{}, {0, 0.6f, 0});
        Object* camObject = chase ? world.engine().CreateObject("ChaseCam")
                                  : world.engine().CreateObject("CarCam", car.object);
        if (chase)
            camObject->AddComponent<ChaseCamera>()->target = car.object;
        else
            camObject->AddComponent<CarCamera>();
        car.controller->input = {1, 0, 0};
        world.Simulate(2.5);
        car.controller->input = {};  // coasting: an even speed
        world.engine().time().SetTimeScale(0.5f);
        world.Simulate(0.2);

        std::vector<glm::vec3> views, cars, carInView;
        for (int frame = 0; frame < 36; ++frame) {
            world.engine().RunFrame(1.0 / 60.0);
            const Transform& ct = camObject->transform();
            views.push_back(ct.position());
            cars.push_back(car.position());
            carInView.push_back(glm::inverse(ct.rotation()) *
                                (car.object->transform().drawnPosition() - ct.position()));
            EXPECT_EQ(ct.drawnPosition(), ct.position()) << "a camera placed once, not twice";
        }
        EXPECT_GT(glm::distance(views.front(), views.back()), 2.0f) << "the car is under way";
        EXPECT_LT(Unevenness(views), 0.1f);
        EXPECT_GT(Unevenness(cars), 0.5f) << "the stepped pose moves in steps";
        // The car holds its place in the view: no frame-to-frame shudder beyond a few cm.
        for (size_t i = 1; i < carInView.size(); ++i)
            EXPECT_LT(glm::distance(carInView[i], carInView[i - 1]), 0.03f) << "frame " << i;
    }
}

}  // namespace
}  // namespace sl::test
