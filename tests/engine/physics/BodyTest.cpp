/*
 * Checks how bodies and colliders behave in a running physics world. The fixture's tests build a
 * small scene through PhysicsWorld, advance it with Simulate, then read back transforms,
 * velocities, ray hits or counts. Several simulate for a moment between setting up and acting, so
 * that the bodies are in the world before they are pushed, moved or edited. Tests that measure
 * motion alone switch gravity off, which leaves the expected numbers easy to derive. The last test
 * builds its scene before the PhysicsSystem exists and lets it outlive the system.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>

#include <engine/physics/MeshCollider.h>
#include <engine/physics/Physics.h>

#include <tests/support/Registration.h>
#include "PhysicsWorld.h"

namespace sl::test {
namespace {

struct BodyTest : ::testing::Test {
    PhysicsWorld world;
};

TEST_F(BodyTest, BoxFallsAndRestsOnGroundWithItsScale) {
    world.Ground(2.0f);
    Rigidbody* box = world.DynamicBox("Box", {0, 6, 0}, {1, 1, 1}, 3.0f);
    box->object().transform().SetLocalScale({2, 0.5f, 2});
    world.Simulate(3.0);
    // The floor is at 2 and the scaled box is 1 × 0.5 high, so its centre rests 0.25 above the
    // floor.
    EXPECT_NEAR(box->object().transform().position().y, 2.25f, 0.03f);
    EXPECT_NEAR(glm::length(box->velocity()), 0.0f, 0.05f);
}

TEST_F(BodyTest, ForceModesChangeVelocityByTheirUnits) {
    world.physics().SetGravity({0, 0, 0});
    struct Case {
        ForceMode mode;
        float mass;
        bool perStep;      // applied in every physics step for one second
        float expectedVx;  // after one second
    };
    // The last row adds 10 m/s at once whatever the mass; the same push as an Impulse gives 10 / 2
    // = 5.
    const Case cases[] = {
        {ForceMode::Force, 2.0f, true, 5.0f},          // 10 N on 2 kg for 1 s
        {ForceMode::Acceleration, 2.0f, true, 10.0f},  // 10 m/s² for 1 s, mass aside
        {ForceMode::Impulse, 2.0f, false, 5.0f},       // 10 N·s on 2 kg once
        {ForceMode::VelocityChange, 2.0f, false, 10.0f},
    };
    // Pushes from the physics step and not from the frame, because a continuous force must act
    // once per step to add up to the right total.
    struct Pusher : Component {
        Rigidbody* body = nullptr;
        ForceMode mode{};
        void OnPhysicsStep() override { body->AddForce({10, 0, 0}, mode); }
    };
    int i = 0;
    for (const Case& c : cases) {
        // The balls move along x and start 5 apart on z, so earlier ones, which keep flying,
        // cannot touch the later ones.
        Rigidbody* b = world.Ball("B" + std::to_string(i), {0, 0, float(i) * 5}, 0.5f, c.mass);
        ++i;
        world.Simulate(1.0 / 60.0);  // in the world
        if (c.perStep) {
            auto* p = b->object().AddComponent<Pusher>();
            p->body = b;
            p->mode = c.mode;
            world.Simulate(1.0);
            p->SetEnabled(false);
        } else {
            b->AddForce({10, 0, 0}, c.mode);
            world.Simulate(1.0);
        }
        EXPECT_NEAR(b->velocity().x, c.expectedVx, 1e-3f) << "mode " << int(c.mode);
    }
}

TEST_F(BodyTest, TorqueAccelerationIgnoresInertiaAndDragSlowsBodies) {
    world.physics().SetGravity({0, 0, 0});
    // A heavy box with three different side lengths: if mass or inertia still had a part in the
    // result, the spin would be far from 2.
    Rigidbody* heavy = world.DynamicBox("Heavy", {0, 0, 0}, {4, 1, 2}, 500.0f);
    // With no drag, 2 rad/s² for one second must give the full 2 rad/s.
    heavy->angularDrag = 0.0f;
    world.Simulate(1.0 / 60.0);
    struct Spinner : Component {
        Rigidbody* body = nullptr;
        void OnPhysicsStep() override { body->AddTorque({0, 2, 0}, ForceMode::Acceleration); }
    };
    auto* s = heavy->object().AddComponent<Spinner>();
    s->body = heavy;
    world.Simulate(1.0);
    s->SetEnabled(false);
    EXPECT_NEAR(heavy->angularVelocity().y, 2.0f, 1e-2f);

    Rigidbody* slow = world.Ball("Slow", {20, 0, 0}, 0.5f);
    slow->drag = 1.0f;
    slow->SetVelocity({10, 0, 0});
    world.Simulate(1.0);
    // Drag makes the speed decay as e^(-drag × t): 10 × e^-1 is about 3.68 after one second. The
    // tolerance leaves room for decay applied in steps.
    EXPECT_NEAR(slow->velocity().x, 10.0f * std::exp(-1.0f), 0.05f);
}

TEST_F(BodyTest, GameMoveOfTheTransformTeleportsTheBodyKeepingItsVelocity) {
    world.physics().SetGravity({0, 0, 0});
    Rigidbody* b = world.Ball("B", {0, 0, 0}, 0.5f);
    b->SetVelocity({1, 0, 0});
    world.Simulate(0.5);
    b->object().transform().SetPosition({100, 50, 0});
    world.Simulate(0.5);
    glm::vec3 p = b->object().transform().position();
    // Half a second at 1 m/s from the new place. The 0.5 covered before the move is dropped, since
    // the game wrote an absolute position.
    EXPECT_NEAR(p.x, 100.5f, 0.03f);
    EXPECT_NEAR(p.y, 50.0f, 1e-4f);
    EXPECT_NEAR(b->velocity().x, 1.0f, 1e-4f);
}

TEST_F(BodyTest, ParentMoveCarriesAStaticColliderAlong) {
    Object* platform = world.engine().CreateObject("Platform");
    Object* deck = world.StaticBox("Deck", {0, 0, 0}, {4, 1, 4});
    deck->SetParent(platform);
    Rigidbody* box = world.DynamicBox("Box", {10, 3, 0}, {1, 1, 1});
    world.Simulate(0.1);
    // Only the parent moves; the deck's local position stays the same, yet its collider has to
    // arrive under the box at x = 10.
    platform->transform().SetPosition({10, 0, 0});
    world.Simulate(2.0);
    // The deck is 1 thick and centred on y = 0, so its top is at 0.5 and the box's centre comes to
    // rest half a metre above that.
    EXPECT_NEAR(box->object().transform().position().y, 1.0f, 0.05f) << "landed on the moved deck";
}

TEST_F(BodyTest, InactiveObjectsAreNotInTheWorld) {
    Object* ground = world.Ground();
    Rigidbody* box = world.DynamicBox("Box", {0, 2, 0}, {1, 1, 1});
    ground->SetActive(false);
    world.Simulate(1.0);
    EXPECT_LT(box->object().transform().position().y, 0.0f)
        << "fell through the switched-off floor";
    box->object().SetActive(false);
    float y = box->object().transform().position().y;
    world.Simulate(0.5);
    EXPECT_EQ(box->object().transform().position().y, y) << "an inactive body does not move";
    EXPECT_EQ(world.physics().stats().bodies, 0);

    ground->SetActive(true);
    // Moved while out of the world: the body must rejoin at this position, not where it was
    // switched off.
    box->object().transform().SetPosition({0, 3, 0});
    box->object().SetActive(true);
    // The speed gained in the earlier fall must be gone, or the box would hit the floor faster
    // than a drop from here allows.
    EXPECT_EQ(box->velocity(), glm::vec3(0.0f)) << "back in the world at rest";
    world.Simulate(2.0);
    EXPECT_NEAR(box->object().transform().position().y, 0.5f, 0.05f);
}

// A course's worth of statics laid end to end, then half of them leaving in one frame (the
// world drops them in bulk and scatters the order they join the broadphase in): every ray still
// finds exactly the boxes that are left, and one made and destroyed before any step never joins.
TEST_F(BodyTest, ThousandsOfStaticsJoinAndLeaveTogether) {
    constexpr int kBoxes = 3000;
    std::vector<Object*> boxes;
    // Box i covers z from i to i + 1 with its top at y = 0, so a ray straight down at z = i + 0.5
    // can meet only box i.
    for (int i = 0; i < kBoxes; ++i)
        boxes.push_back(
            world.StaticBox("Box" + std::to_string(i), {0, -0.5f, i + 0.5f}, {4, 1, 1}));
    world.Simulate(0.1);
    EXPECT_EQ(world.physics().stats().staticColliders, kBoxes);
    // The even boxes leave and the odd ones stay, which is what wrongRays(2, 1) expects.
    for (int i = 0; i < kBoxes; i += 2) world.engine().Destroy(boxes[i]);
    Object* brief = world.StaticBox("Brief", {0, 5, 0.5f}, {4, 1, 1});
    world.engine().Destroy(brief);
    world.Simulate(0.1);
    EXPECT_EQ(world.physics().stats().staticColliders, kBoxes / 2);
    // Counts the rays that disagree with the rule that box i is still there when i % keptEvery
    // equals keptAt. Slot 0 is left out because the Late box tests it separately.
    auto wrongRays = [&](int keptEvery, int keptAt) {
        int wrong = 0;
        for (int i = 1; i < kBoxes; ++i) {
            RaycastHit hit;
            bool found = Physics::Raycast(world.engine(), {1, 10, i + 0.5f}, {0, -1, 0}, 20.0f,
                                          Physics::kDefaultRaycastLayers, &hit);
            bool kept = i % keptEvery == keptAt;
            // The hit is looked at only when the ray found something; the name check catches a ray
            // that reports the wrong box.
            if (found != kept || (found && hit.object()->name() != "Box" + std::to_string(i)))
                ++wrong;
        }
        return wrong;
    };
    EXPECT_EQ(wrongRays(2, 1), 0) << "rays that found a box that left, or missed one that stayed";
    // One that joins after the holes is found where it stands; a second round of leaving (after
    // the lists were packed) takes the right ones.
    Object* late = world.StaticBox("Late", {0, -0.5f, 0.5f}, {4, 1, 1});
    RaycastHit hit;
    // No step has run since Late was made, so a ray has to see a new static before the next step.
    ASSERT_TRUE(Physics::Raycast(world.engine(), {1, 10, 0.5f}, {0, -1, 0}, 20.0f,
                                 Physics::kDefaultRaycastLayers, &hit));
    EXPECT_EQ(hit.object()->name(), "Late");
    world.engine().Destroy(late);
    // Takes 1, 5, 9 and so on out of the odd boxes. What remains is 3, 7, 11 and so on: i % 4 ==
    // 3, or 3000 / 4 = 750 boxes.
    for (int i = 1; i < kBoxes; i += 4) world.engine().Destroy(boxes[i]);
    world.Simulate(0.1);
    EXPECT_EQ(world.physics().stats().staticColliders, kBoxes / 4);
    EXPECT_EQ(wrongRays(4, 3), 0);
    EXPECT_FALSE(Physics::Raycast(world.engine(), {1, 10, 0.5f}, {0, -1, 0}, 20.0f));
}

TEST_F(BodyTest, SleepingBodyFallsWhenItsFloorGoesOrMoves) {
    Object* floor = world.StaticBox("Floor", {0, -0.5f, 0}, {10, 1, 10});
    Object* ledge = world.StaticBox("Ledge", {30, -0.5f, 0}, {10, 1, 10});
    Rigidbody* a = world.DynamicBox("A", {0, 0.5f, 0}, {1, 1, 1});
    Rigidbody* b = world.DynamicBox("B", {30, 0.5f, 0}, {1, 1, 1});
    // Long enough for both boxes to fall asleep. A sleeping body is not moved by the simulation,
    // so losing its support has to wake it.
    world.Simulate(4.0);
    ASSERT_TRUE(a->IsSleeping());
    ASSERT_TRUE(b->IsSleeping());
    floor->SetActive(false);
    // The ledge is 10 deep and moves 20 along z, so it now covers 15 to 25 and nothing is left
    // under box B at z = 0.
    ledge->transform().SetPosition({30, -0.5f, 20});
    world.Simulate(1.0);
    EXPECT_LT(a->object().transform().position().y, -1.0f);
    EXPECT_LT(b->object().transform().position().y, -1.0f);
}

TEST_F(BodyTest, KinematicMoveReachesTheTargetAndPushesDynamicBodies) {
    world.Ground();
    Rigidbody* pusher = world.DynamicBox("Pusher", {-3, 1, 0}, {1, 2, 4});
    pusher->isKinematic = true;
    Rigidbody* crate = world.DynamicBox("Crate", {0, 0.5f, 0}, {1, 1, 1});
    world.Simulate(0.2);
    for (int i = 0; i < 60; ++i) {
        // The target is built from the present position, so in a frame without a physics step it
        // comes out the same and adds nothing.
        pusher->MovePosition(pusher->object().transform().position() + glm::vec3(0.05f, 0, 0));
        world.Simulate(1.0 / 60.0);
    }
    // 60 frames make 50 steps, and a move lasts for one step.
    EXPECT_NEAR(pusher->object().transform().position().x, -3.0f + 0.05f * 50, 1e-3f);
    // The pusher ends at x = -0.5 with its front face at 0, which puts the crate's centre near
    // 0.5; the bound leaves some room.
    EXPECT_GT(crate->object().transform().position().x, 0.2f) << "pushed along";
    EXPECT_NEAR(pusher->object().transform().position().y, 1.0f, 1e-5f)
        << "kinematic bodies feel nothing";
}

TEST_F(BodyTest, MovePositionOnADynamicBodyPutsItThere) {
    world.physics().SetGravity({0, 0, 0});
    Rigidbody* b = world.Ball("B", {0, 0, 0}, 0.5f);
    world.Simulate(0.1);
    // With no gravity and no velocity the ball must stay at 5. Were the move turned into lasting
    // speed, it would run on past the target.
    b->MovePosition({5, 0, 0});
    world.Simulate(0.1);
    EXPECT_NEAR(b->object().transform().position().x, 5.0f, 1e-4f);
}

TEST_F(BodyTest, CentreOfMassLowKeepsATallBodyUpright) {
    world.Ground();
    // A tall block tipped by 35 degrees: with the centre of mass at its middle it falls over;
    // with the centre of mass just above the floor it rights itself.
    auto run = [&](const std::string& name, float x, glm::vec3 com) {
        // Tipped by 35 degrees, the block's lowest corner is about 1.11 below its centre, so a
        // start at 1.2 just clears the floor.
        Rigidbody* b = world.DynamicBox(name, {x, 1.2f, 0}, {1, 2, 1});
        // The block tips over once the centre of mass passes the edge it stands on. From the
        // middle that takes atan(0.5 / 1), about 27 degrees, so 35 is too far; from 0.1 above the
        // base it takes about 79.
        b->centerOfMass = com;
        b->object().transform().SetRotation(
            glm::angleAxis(glm::radians(35.0f), glm::vec3(0, 0, 1)));
        return b;
    };
    Rigidbody* plain = run("Plain", 0, {0, 0, 0});
    Rigidbody* low = run("Low", 10, {0, -0.9f, 0});
    world.Simulate(4.0);
    // up().y is the cosine of the tilt: below 0.5 means leaning by more than 60 degrees, above
    // 0.99 within about 8 degrees of upright.
    EXPECT_LT(plain->object().transform().up().y, 0.5f);
    EXPECT_GT(low->object().transform().up().y, 0.99f);
}

TEST_F(BodyTest, ContinuousCollisionStopsAFastBallAtAThinWall) {
    world.physics().SetGravity({0, 0, 0});
    world.StaticBox("Wall", {10, 0, 0}, {0.05f, 10, 10});
    Rigidbody* bullet = world.Ball("Bullet", {0, 0, 0}, 0.1f);
    bullet->continuousCollision = true;
    bullet->SetVelocity({400, 0, 0});  // 4 m per sub-step, far more than the wall's width
    world.Simulate(0.5);
    // A ball that passed through the wall would be at x = 200 by now.
    EXPECT_LT(bullet->object().transform().position().x, 10.0f);
}

TEST_F(BodyTest, ChildColliderMovedRelativeToTheBodyRebuildsTheShape) {
    world.physics().SetGravity({0, 0, 0});
    Object* body = world.engine().CreateObject("Body");
    Object* arm = world.engine().CreateObject("Arm", body);
    arm->AddComponent<BoxCollider>()->size = {1, 1, 1};
    auto* rb = body->AddComponent<Rigidbody>();
    world.Simulate(0.1);
    // Moves the child within its parent, not the body itself. The shape built in the first step
    // has the box at the body's origin and must be made again with it at z = 4.
    arm->transform().SetLocalPosition({0, 0, 4});
    world.Simulate(0.1);
    RaycastHit hit;
    ASSERT_TRUE(
        Physics::Raycast(world.engine(), {0, 10, 4}, {0, -1, 0}, 20.0f, Physics::kAllLayers, &hit));
    // The collider sits on the arm, but the hit names the body on the parent that owns it.
    EXPECT_EQ(hit.rigidbody, rb);
    // The old place must be empty, or the collider would exist twice.
    EXPECT_FALSE(Physics::Raycast(world.engine(), {0, 10, 0}, {0, -1, 0}, 20.0f));
}

TEST_F(BodyTest, ColliderFieldChangesReachTheWorld) {
    // A static collider: its fields apply with a move or Refresh(); a body's at the next step.
    Object* wall = world.StaticBox("Wall", {0, 0, 0}, {1, 1, 1});
    auto* box = wall->GetComponent<BoxCollider>();
    EXPECT_TRUE(Physics::Raycast(world.engine(), {0, 10, 0}, {0, -1, 0}, 20.0f));
    box->size = {1, 1, 1};
    box->center = {10, 0, 0};
    // Applies the edited fields, which puts the box 10 to the side of its object.
    box->Refresh();
    world.Simulate(0.1);
    EXPECT_FALSE(Physics::Raycast(world.engine(), {0, 10, 0}, {0, -1, 0}, 20.0f));
    EXPECT_TRUE(Physics::Raycast(world.engine(), {10, 10, 0}, {0, -1, 0}, 20.0f));
    box->isTrigger = true;
    wall->transform().SetPosition({0, 1, 0});  // a move reads the fields too
    // Nothing called Refresh() after isTrigger was set, so the move has to bring it in. The box is
    // still under the ray, at (10, 1, 0), and the ray misses because by default it passes over
    // triggers.
    EXPECT_FALSE(Physics::Raycast(world.engine(), {10, 10, 0}, {0, -1, 0}, 20.0f))
        << "a trigger now";

    world.physics().SetGravity({0, 0, 0});
    Rigidbody* ball = world.Ball("Ball", {0, 0, 30}, 0.5f);
    world.Simulate(0.1);
    // No Refresh() here: the collider belongs to a body, so the next step picks the radius up. The
    // ray then meets the top of the ball at y = 2.
    ball->object().GetComponent<SphereCollider>()->radius = 2.0f;
    world.Simulate(0.1);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(world.engine(), {0, 10, 30}, {0, -1, 0}, 20.0f,
                                 Physics::kAllLayers, &hit));
    EXPECT_NEAR(hit.point.y, 2.0f, 1e-3f);
}

TEST_F(BodyTest, BodyOnTriangleMeshFloorRests) {
    Object* o = world.engine().CreateObject("Floor");
    auto* mesh = o->AddComponent<MeshCollider>();
    // Both triangles are wound so that their normals point up, towards the box: for the corners 0,
    // 2, 1 the product (b - a) × (c - a) is (0, 400, 0).
    mesh->SetTriangles({{-10, 0, -10}, {10, 0, -10}, {10, 0, 10}, {-10, 0, 10}},
                       {0, 2, 1, 0, 3, 2});
    Rigidbody* b = world.DynamicBox("Box", {0, 2, 0}, {1, 1, 1});
    world.Simulate(2.0);
    EXPECT_NEAR(b->object().transform().position().y, 0.5f, 0.05f);
}

TEST(PhysicsSystemTest, ComponentsMadeBeforeTheSystemJoinIt) {
    SetLogPrinting(false);
    Engine engine{sl::test::WithModules()};
    Object* ground = engine.CreateObject("Ground");
    ground->transform().SetPosition({0, -0.5f, 0});
    ground->AddComponent<BoxCollider>()->size = {100, 1, 100};
    Object* box = engine.CreateObject("Box");
    box->transform().SetPosition({0, 3, 0});
    box->AddComponent<BoxCollider>();
    box->AddComponent<Rigidbody>();
    {
        // The system has to find the colliders and the body that already exist. The inner scope
        // destroys it while they are still alive, so they must manage without it afterwards.
        PhysicsSystem physics(engine);
        engine.RunFor(2.0);
        EXPECT_NEAR(box->transform().position().y, 0.5f, 0.05f);
    }
    // The system is gone; the scene goes on without physics.
    engine.RunFor(0.5);
    // Nothing moves the box any more, so it keeps the height at which physics left it.
    EXPECT_NEAR(box->transform().position().y, 0.5f, 0.05f);
}

}  // namespace
}  // namespace sl::test
