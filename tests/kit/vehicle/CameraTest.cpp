#include <gtest/gtest.h>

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
        {0, 0, 1},    // no turn
        {1, 0, 0},    // a quarter turn right
        {0, 0, -1},   // half a turn
        {1, -1, 2},   // down and to the side
        {0, -1, 0},   // straight down: any heading will do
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
    EXPECT_LT(o.z, -cam->distance * 0.5f) << "keeps up with a car driving away, a little behind its place";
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
    world.StaticBox("Wall", {0, 2, -3.5f}, {10, 6, 0.5f});  // between the car and the camera's place
    for (int i = 0; i < 60; ++i) {
        world.Simulate(1.0 / 60.0);
        float z = cameraObject->transform().position().z;
        ASSERT_GT(z, -3.25f + cam->clearance * 0.5f) << "frame " << i << ": the camera got into or behind the wall";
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

}  // namespace
}  // namespace sl::test
