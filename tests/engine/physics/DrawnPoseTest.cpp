// Bodies are drawn between their last two physics steps, so they move evenly on screen however
// the frames fall against the steps; game code and the simulation keep reading the stepped pose.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include <glm/gtc/quaternion.hpp>

#include "PhysicsWorld.h"

namespace sl::test {
namespace {

constexpr float kSpeed = 10.0f;  // m/s along x
constexpr float kSpin = 3.0f;    // rad/s about y
constexpr double kFrame = 1.0 / 60.0;

// A ball coasting along x and spinning about y, with nothing to slow it, and a marker fixed to
// it 1 m ahead (as a car's model and wheels are children of its body).
struct Coasting {
    explicit Coasting(PhysicsWorld& world) {
        world.physics().SetGravity(glm::vec3(0.0f));
        ball = world.Ball("Ball", {0, 0, 0}, 0.5f);
        ball->drag = 0.0f;
        ball->angularDrag = 0.0f;
        ball->SetVelocity({kSpeed, 0, 0});
        ball->SetAngularVelocity({0, kSpin, 0});
        marker = world.engine().CreateObject("Marker");
        marker->SetParent(&ball->object());
        marker->transform().SetLocalPosition({0, 0, 1});
    }
    Rigidbody* ball = nullptr;
    Object* marker = nullptr;
};

float Yaw(const glm::quat& q) {
    glm::vec3 f = q * glm::vec3(0, 0, 1);
    return std::atan2(f.x, f.z);
}

float Wrapped(float a) {
    return std::remainder(a, 2.0f * 3.14159265f);
}

TEST(DrawnPose, MovesEvenlyPerFrameWhereTheSteppedPoseMovesInSteps) {
    struct Case {
        float timeScale;
        float step;
        const char* what;
    };
    const Case cases[] = {
        {0.5f, 0.02f, "slow motion: a step on 5 frames in 12"},
        {1.0f, 0.02f, "50 steps a second against 60 frames"},
        {0.3f, 0.006f, "a slow zone's own step length"},
        {1.0f, 0.0125f, "80 steps a second against 60 frames"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PhysicsWorld world;
        world.engine().time().SetTimeScale(c.timeScale);
        world.engine().time().SetPhysicsStepLength(c.step);
        Coasting body(world);
        world.engine().RunFrames(10);  // under way

        const Transform& t = body.ball->object().transform();
        const Transform& m = body.marker->transform();
        const float perFrame = kSpeed * static_cast<float>(kFrame) * c.timeScale;
        const float turnPerFrame = kSpin * static_cast<float>(kFrame) * c.timeScale;
        glm::vec3 drawn = t.drawnPosition(), raw = t.position(), marker = m.drawnPosition();
        float yaw = Yaw(t.drawnRotation());
        float rawMin = 1e9f, rawMax = -1e9f;
        for (int frame = 0; frame < 48; ++frame) {
            world.engine().RunFrame(kFrame);
            glm::vec3 d = t.drawnPosition(), r = t.position(), mk = m.drawnPosition();
            EXPECT_NEAR(d.x - drawn.x, perFrame, 2e-3f) << "frame " << frame;
            EXPECT_NEAR(glm::distance(mk, marker), perFrame, 0.05f)
                << "what rides on the body moves with it, frame " << frame;
            EXPECT_NEAR(glm::distance(d, mk), 1.0f, 1e-4f) << "and stays fixed to it";
            EXPECT_NEAR(Wrapped(Yaw(t.drawnRotation()) - yaw), turnPerFrame, 2e-3f)
                << "frame " << frame;
            rawMin = std::min(rawMin, r.x - raw.x);
            rawMax = std::max(rawMax, r.x - raw.x);
            drawn = d;
            raw = r;
            marker = mk;
            yaw = Yaw(t.drawnRotation());
        }
        // The fixture shows the fault: the stepped pose itself moves unevenly from frame to frame.
        EXPECT_GT(rawMax - rawMin, perFrame * 0.5f);
    }
}

TEST(DrawnPose, GameCodeAndTheSimulationReadTheSteppedPose) {
    PhysicsWorld world;
    world.engine().time().SetTimeScale(0.5f);
    Coasting body(world);
    world.engine().RunFrames(5);
    const Transform& t = body.ball->object().transform();
    int between = 0;
    for (int frame = 0; frame < 24; ++frame) {
        world.engine().RunFrame(kFrame);
        EXPECT_EQ(t.position(), body.ball->position());
        EXPECT_GT(std::abs(glm::dot(t.rotation(), body.ball->rotation())), 1.0f - 1e-6f);
        if (glm::distance(t.drawnPosition(), t.position()) > 0.01f)
            ++between;
    }
    EXPECT_GT(between, 12) << "most frames draw the body between its steps";

    // Stopped (a pause): it stays drawn where it was, neither jumping to the step nor running on.
    world.engine().time().SetTimeScale(0.0f);
    glm::vec3 shown = t.drawnPosition();
    world.engine().RunFrames(10);
    EXPECT_EQ(t.drawnPosition(), shown);
}

TEST(DrawnPose, ATeleportIsDrawnAtTheNewPlaceOnItsFirstFrame) {
    PhysicsWorld world;
    world.engine().time().SetTimeScale(0.5f);
    Coasting body(world);
    world.engine().RunFrames(7);
    Transform& t = body.ball->object().transform();
    ASSERT_GT(glm::distance(t.drawnPosition(), t.position()), 0.01f) << "between steps";

    // A respawn, between frames, as game code does it: the transform is put somewhere else.
    const glm::vec3 there{0, 0, 500};
    t.SetPosition(there);
    EXPECT_EQ(t.drawnPosition(), there);
    EXPECT_EQ(body.marker->transform().drawnPosition(), body.marker->transform().position());
    world.engine().RunFrame(kFrame);
    // From there on it goes on from the new place, never from between the old and the new.
    const float perFrame = kSpeed * static_cast<float>(kFrame) * 0.5f;
    glm::vec3 last = t.drawnPosition();
    EXPECT_LT(glm::distance(last, there), 2.0f * perFrame + 1e-3f);
    for (int frame = 0; frame < 12; ++frame) {
        world.engine().RunFrame(kFrame);
        glm::vec3 d = t.drawnPosition();
        EXPECT_LT(glm::distance(d, last), 2.0f * perFrame + 1e-3f) << "frame " << frame;
        EXPECT_LT(std::abs(d.z - there.z), 1e-3f);
        last = d;
    }
}

// The drawn matrix says whether it is moved from the stepped one, so that drawing can keep
// what it made from the stepped pose (culling bounds) for everything else.
TEST(DrawnPose, TheDrawnMatrixSaysWhenItIsMovedFromTheSteppedOne) {
    PhysicsWorld world;
    world.engine().time().SetTimeScale(0.5f);
    Coasting body(world);
    Object* aside = world.engine().CreateObject("Aside");
    aside->transform().SetPosition({3, 0, 0});
    world.engine().RunFrames(7);
    Transform& t = body.ball->object().transform();
    ASSERT_GT(glm::distance(t.drawnPosition(), t.position()), 0.01f) << "between steps";

    struct Part {
        const char* what;
        const Transform* transform;
        bool moved;
    };
    auto check = [](const Part& p) {
        glm::mat4 drawn(0.0f);
        EXPECT_EQ(p.transform->DrawnLocalToWorld(drawn), p.moved) << p.what;
        EXPECT_EQ(drawn, p.transform->drawnLocalToWorld()) << p.what;
        EXPECT_LT(glm::distance(glm::vec3(drawn[3]), p.transform->drawnPosition()), 1e-5f)
            << p.what;
        if (!p.moved) {
            EXPECT_EQ(drawn, p.transform->localToWorld()) << p.what;
        }
    };
    const Part between[] = {
        {"the body between its steps", &t, true},
        {"a part it carries", &body.marker->transform(), true},
        {"an object of its own", &aside->transform(), false},
    };
    for (const Part& p : between) check(p);

    // Put somewhere else by game code: drawn where it is until the next step.
    t.SetPosition({0, 0, 500});
    const Part teleported[] = {
        {"the body put somewhere else", &t, false},
        {"the part it carries", &body.marker->transform(), false},
    };
    for (const Part& p : teleported) check(p);
}

TEST(DrawnPose, ABodyOutOfTheSimulationIsDrawnWhereItIs) {
    PhysicsWorld world;
    world.engine().time().SetTimeScale(0.5f);
    Coasting body(world);
    world.engine().RunFrames(7);
    const Transform& t = body.ball->object().transform();
    ASSERT_GT(glm::distance(t.drawnPosition(), t.position()), 0.01f);
    // Switched off while time stands still (no step follows to outdate its last one).
    world.engine().time().SetTimeScale(0.0f);
    body.ball->SetEnabled(false);
    world.engine().RunFrame(kFrame);
    EXPECT_EQ(t.drawnPosition(), t.position());
    EXPECT_EQ(t.drawnRotation(), t.rotation());
}

}  // namespace
}  // namespace sl::test
