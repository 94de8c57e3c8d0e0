/*
 * Casts rays into small worlds and checks whether they hit, and the distance, point, normal,
 * object and rigidbody they report. The tests build colliders through PhysicsWorld or by hand and
 * call Physics::Raycast at once, without running a frame, so a query has to see colliders and
 * transforms as they stand at the call. Expected values are worked out from the shapes' geometry,
 * with small tolerances for float rounding. The last test uses a bare engine with no physics
 * system.
 */
#include <gtest/gtest.h>

#include <vector>

#include <glm/gtc/quaternion.hpp>

#include <engine/physics/CapsuleCollider.h>
#include <engine/physics/MeshCollider.h>
#include <engine/physics/Physics.h>
#include <engine/render/Mesh.h>

#include <tests/support/Registration.h>
#include "PhysicsWorld.h"

namespace sl::test {
namespace {

struct RaycastTest : ::testing::Test {
    PhysicsWorld world;
};

TEST_F(RaycastTest, DownwardRayOfFiveUnitsFindsGroundAtFourButNotAtSix) {
    world.Ground(0.0f);
    struct Case {
        float height;
        bool hits;
        const char* why;
    };
    // The 4.999 and 5.001 cases lie 1 mm either side of the 5 m reach, so they pin down where the
    // ray ends.
    const Case cases[] = {
        {4.0f, true, "ground 4 below, within reach"},
        {4.999f, true, "just within reach"},
        {6.0f, false, "ground 6 below, out of reach"},
        {5.001f, false, "just out of reach"},
    };
    for (const Case& c : cases) {
        RaycastHit hit;
        bool found = Physics::Raycast(world.engine(), {1, c.height, 2}, {0, -1, 0}, 5.0f,
                                      Physics::kDefaultRaycastLayers, &hit);
        EXPECT_EQ(found, c.hits) << c.why;
        if (found) {
            // The ground's top is at y = 0 and the ray goes straight down, so the distance equals
            // the starting height.
            EXPECT_NEAR(hit.distance, c.height, 1e-3f) << c.why;
            EXPECT_NEAR(hit.point.y, 0.0f, 1e-3f);
            EXPECT_NEAR(hit.normal.y, 1.0f, 1e-4f);
            ASSERT_NE(hit.object(), nullptr);
            EXPECT_EQ(hit.object()->name(), "Ground");
            // Ground is a collider without a Rigidbody, and such a hit reports null here.
            EXPECT_EQ(hit.rigidbody, nullptr);
        }
    }
}

TEST_F(RaycastTest, RayDirectionNeedNotBeUnitAndBadRaysMiss) {
    world.Ground(0.0f);
    RaycastHit hit;
    EXPECT_TRUE(
        Physics::Raycast(world.engine(), {0, 3, 0}, {0, -10, 0}, 5.0f, Physics::kAllLayers, &hit));
    // Distance is in world units, not multiples of the direction's length: with a direction 10
    // long the result is 3, not 0.3.
    EXPECT_NEAR(hit.distance, 3.0f, 1e-3f);
    EXPECT_TRUE(Physics::Raycast(world.engine(), {0, 300, 0}, {0, -1, 0}))
        << "unbounded by default";
    // The ground is 3 m below in these two calls, so the miss comes from the ray itself and not
    // from an empty path.
    EXPECT_FALSE(Physics::Raycast(world.engine(), {0, 3, 0}, {0, 0, 0}, 5.0f)) << "no direction";
    EXPECT_FALSE(Physics::Raycast(world.engine(), {0, 3, 0}, {0, -1, 0}, 0.0f)) << "no length";
    EXPECT_FALSE(Physics::Raycast(world.engine(), {0, 3, 0}, {0, 1, 0}, 50.0f)) << "nothing above";
}

TEST_F(RaycastTest, LayerMaskTriggersAndIgnoredBodiesAreRespected) {
    world.Ground(0.0f);
    Object* glass = world.StaticBox("Glass", {0, 2, 0}, {4, 0.2f, 4});
    glass->SetLayer(5);
    // The zone spans y = 2.75 to 3.25, above the glass whose top is at 2.1, so a ray from above
    // would meet it first if triggers counted.
    world.Trigger("Zone", {0, 3, 0}, {4, 0.5f, 4});

    RaycastHit hit;
    ASSERT_TRUE(
        Physics::Raycast(world.engine(), {0, 5, 0}, {0, -1, 0}, 10.0f, Physics::kAllLayers, &hit));
    EXPECT_EQ(hit.object()->name(), "Glass") << "the trigger volume is not ground";

    // The mask has one bit per layer; ~(1u << 5) keeps all of them but the glass's.
    ASSERT_TRUE(Physics::Raycast(world.engine(), {0, 5, 0}, {0, -1, 0}, 10.0f, ~(1u << 5), &hit));
    EXPECT_EQ(hit.object()->name(), "Ground") << "layer 5 masked out";

    // Direction and reach stay at their defaults, which the hits below need to point down and to
    // cover at least 5.9 m, from y = 8 to the glass at 2.1.
    RaycastQuery q;
    q.origin = {0, 5, 0};
    q.hitTriggers = true;
    ASSERT_TRUE(Physics::Raycast(world.engine(), q, &hit));
    EXPECT_EQ(hit.object()->name(), "Zone");

    Rigidbody* car = world.DynamicBox("Car", {0, 6, 0}, {2, 1, 4});
    car->useGravity = false;
    q.origin = {0, 8, 0};
    q.hitTriggers = false;
    ASSERT_TRUE(Physics::Raycast(world.engine(), q, &hit));
    EXPECT_EQ(hit.rigidbody, car);
    // With the car left out, the ray passes the zone too, since hitTriggers is false again, and
    // ends on the glass.
    q.ignore = car;
    ASSERT_TRUE(Physics::Raycast(world.engine(), q, &hit));
    EXPECT_EQ(hit.object()->name(), "Glass");
}

TEST_F(RaycastTest, RayFromInsideASolidDoesNotHitIt) {
    world.Ground(0.0f);
    Rigidbody* car = world.DynamicBox("Car", {0, 1, 0}, {2, 1, 4});
    car->useGravity = false;
    Object* pillar = world.engine().CreateObject("Pillar");
    pillar->transform().SetPosition({5, 2, 0});
    // Only the height is set. The 2.5 m expected from outside is 8 - 5 - 0.5, so it rests on a
    // default radius of 0.5.
    pillar->AddComponent<CapsuleCollider>()->height = 4.0f;

    RaycastHit hit;
    ASSERT_TRUE(
        Physics::Raycast(world.engine(), {0, 1, 0}, {0, -1, 0}, 5.0f, Physics::kAllLayers, &hit));
    EXPECT_EQ(hit.object()->name(), "Ground") << "a ray from inside the car finds the road";
    EXPECT_NEAR(hit.distance, 1.0f, 1e-3f);
    // The 3 m reach carries the ray out through the capsule's side at x = 5.5, and leaving a solid
    // must not count as a hit.
    EXPECT_FALSE(Physics::Raycast(world.engine(), {5, 2, 0}, {1, 0, 0}, 3.0f))
        << "from inside the capsule";
    ASSERT_TRUE(
        Physics::Raycast(world.engine(), {8, 2, 0}, {-1, 0, 0}, 5.0f, Physics::kAllLayers, &hit));
    EXPECT_NEAR(hit.distance, 2.5f, 1e-3f) << "the capsule from outside";
}

// Static boxes (a course's pieces) are met on their faces: the exact point and the face's
// normal, tilted or turned. Two pieces laid end to end meet with a rounding gap of a few
// micrometres between them (each box is placed from its own centre and length); a ray straight
// down that gap, as from a car standing on the joint, must still find the road.
TEST_F(RaycastTest, StaticBoxesAreMetOnTheirFacesAndAtTheirJoints) {
    const glm::quat tilt = glm::angleAxis(glm::radians(20.0f), glm::vec3(1, 0, 0));
    world.StaticBox("Ramp", {0, 0, 0}, {4, 1, 10}, tilt);
    world.StaticBox("Wall", {40, 2, 0}, {1, 4, 10});
    const glm::quat turn = glm::angleAxis(glm::radians(37.0f), glm::vec3(0, 1, 0));
    const glm::vec3 joint(30.0f, 0.0f, -17.0f);
    // At x = 30 neighbouring floats are about 2e-6 apart, so a gap of 1e-5 survives the rounding
    // of the box positions; a much smaller one could vanish.
    const float gap = 1e-5f;
    // Each centre is half a length plus half the gap from the joint, which leaves the facing ends
    // 1e-5 apart. The -0.5 puts both top faces at y = 0.
    world.StaticBox("Left", joint + turn * glm::vec3(-5 - gap / 2, -0.5f, 0), {10, 1, 10}, turn);
    world.StaticBox("Right", joint + turn * glm::vec3(5 + gap / 2, -0.5f, 0), {10, 1, 10}, turn);

    struct Case {
        const char* what;
        glm::vec3 from, direction;
        bool hits;
        float distance;  // when it hits
        glm::vec3 normal;
    };
    // The ramp's top face: the plane through tilt * (0, 0.5, 0) facing tilt * (0, 1, 0).
    const glm::vec3 up = tilt * glm::vec3(0, 1, 0);
    const glm::vec3 rampFrom(1.0f, 5.0f, 2.0f);
    // Solves the plane equation for a ray going straight down: the height above the plane along
    // its normal, divided by the normal's y. Here up is about (0, 0.940, 0.342), so (5.383 - 0.5)
    // / 0.940 gives about 5.20.
    const float rampDistance = glm::dot(up, rampFrom - tilt * glm::vec3(0, 0.5f, 0)) / up.y;
    const glm::vec3 slanted = glm::normalize(glm::vec3(1.0f, 0.0f, 0.2f));
    // The wall spans x 39.5 to 40.5 and y 0 to 4. The slanted ray covers 9.5 m in x, so its length
    // is 9.5 / 0.981, about 9.69, just within the 10 m reach. The ray going down at x = 40.51
    // passes 1 cm outside the side face.
    std::vector<Case> cases = {
        {"down onto the tilted top", rampFrom, {0, -1, 0}, true, rampDistance, up},
        {"slanted into the wall's side", {30, 1, -1}, slanted, true, 9.5f / slanted.x, {-1, 0, 0}},
        {"up into the wall from below", {40.2f, -3, 1}, {0, 1, 0}, true, 3.0f, {0, -1, 0}},
        {"down past the wall's side", {40.51f, 9, 0}, {0, -1, 0}, false, 0, {}},
        {"along the wall's side, outside", {40.51f, 1, -20}, {0, 0, 1}, false, 0, {}},
        {"short of the wall", {25, 1, 0}, {1, 0, 0}, false, 0, {}},  // reach 10 m
    };
    // 21 rays run along the joint from -4.5 to 4.5, short of the ends at 5. After the turn each
    // start rounds differently, so a single ray could find the road by luck. Each starts 2 m above
    // the top face, hence the distance 2.
    for (int i = 0; i <= 20; ++i) {
        const float along = -4.5f + 0.45f * static_cast<float>(i);
        cases.push_back({"down the joint",
                         joint + turn * glm::vec3(0, 2, along),
                         {0, -1, 0},
                         true,
                         2.0f,
                         {0, 1, 0}});
    }
    for (const Case& c : cases) {
        RaycastHit hit;
        const bool found = Physics::Raycast(world.engine(), c.from, c.direction, 10.0f,
                                            Physics::kDefaultRaycastLayers, &hit);
        // A wrong hit or miss ends the test here, because the values compared below would mean
        // nothing.
        ASSERT_EQ(found, c.hits) << c.what << " from " << c.from.x << ", " << c.from.y << ", "
                                 << c.from.z;
        if (!found)
            continue;
        EXPECT_NEAR(hit.distance, c.distance, 5e-4f) << c.what;
        // Point and distance must agree with each other; this form needs directions of unit
        // length, which is why slanted is normalized.
        EXPECT_NEAR(glm::distance(hit.point, c.from + c.direction * hit.distance), 0.0f, 1e-4f)
            << c.what;
        EXPECT_NEAR(glm::dot(hit.normal, c.normal), 1.0f, 1e-5f) << c.what;
    }
}

TEST_F(RaycastTest, RaySeesMovesAndCollidersOfChildrenWithoutAStep) {
    Object* body = world.engine().CreateObject("Body");
    body->transform().SetPosition({0, 10, 0});
    Object* arm = world.engine().CreateObject("Arm", body);
    arm->transform().SetLocalPosition({3, 0, 0});
    arm->AddComponent<BoxCollider>()->size = {1, 1, 1};
    Object* ball = world.engine().CreateObject("Ball", body);
    ball->transform().SetLocalPosition({-3, 0, 0});
    ball->AddComponent<SphereCollider>()->radius = 0.75f;
    body->AddComponent<BoxCollider>()->size = {1, 1, 1};
    // The Rigidbody comes last, when the children's colliders are already in place, and it has to
    // take them in as parts of one body.
    auto* rb = body->AddComponent<Rigidbody>();
    rb->useGravity = false;

    RaycastHit hit;
    ASSERT_TRUE(
        Physics::Raycast(world.engine(), {3, 20, 0}, {0, -1, 0}, 20.0f, Physics::kAllLayers, &hit));
    EXPECT_EQ(hit.object()->name(), "Arm") << "the compound child is reported as itself";
    EXPECT_EQ(hit.rigidbody, rb);
    ASSERT_TRUE(Physics::Raycast(world.engine(), {-3, 20, 0}, {0, -1, 0}, 20.0f,
                                 Physics::kAllLayers, &hit));
    EXPECT_EQ(hit.object()->name(), "Ball") << "a round child too";
    // The ball's top is its centre height plus its radius: 10 + 0.75.
    EXPECT_NEAR(hit.point.y, 10.75f, 1e-3f);
    ASSERT_TRUE(
        Physics::Raycast(world.engine(), {0, 20, 0}, {0, -1, 0}, 20.0f, Physics::kAllLayers, &hit));
    EXPECT_EQ(hit.object()->name(), "Body");

    body->transform().SetPosition({0, 5, 0});  // game code moves it; no step in between
    ASSERT_TRUE(
        Physics::Raycast(world.engine(), {3, 20, 0}, {0, -1, 0}, 20.0f, Physics::kAllLayers, &hit));
    // The arm follows its parent down to y = 5, and its box is 1 m high, so the top is at 5.5. A
    // stale pose would give 10.5.
    EXPECT_NEAR(hit.point.y, 5.5f, 1e-3f);
}

TEST_F(RaycastTest, MeshColliderIsHitOnItsTriangles) {
    Object* o = world.engine().CreateObject("Terrain");
    o->transform().SetPosition({0, 1, 0});
    o->transform().SetLocalScale({2, 1, 2});
    auto* mesh = o->AddComponent<MeshCollider>();
    // A 10 x 10 quad (20 x 20 after the scale) sloping up along +x by 0.5 per unit.
    mesh->SetTriangles({{-5, -2.5f, -5}, {5, 2.5f, -5}, {5, 2.5f, 5}, {-5, -2.5f, 5}},
                       {0, 2, 1, 0, 3, 2});
    RaycastHit hit;
    ASSERT_TRUE(
        Physics::Raycast(world.engine(), {4, 20, 0}, {0, -1, 0}, 40.0f, Physics::kAllLayers, &hit));
    // World x = 4 is local x = 2 after the scale, where the quad is 1 high; with the object at y =
    // 1 the hit is at y = 2.
    EXPECT_NEAR(hit.point.y, 1.0f + 0.25f * 4.0f,
                1e-3f);  // slope 0.25 per world unit after scaling x by 2
    // The scaled quad ends at x = 10, so a ray at 12 has nothing below it.
    EXPECT_FALSE(Physics::Raycast(world.engine(), {12, 20, 0}, {0, -1, 0}, 40.0f))
        << "past the edge";
}

TEST_F(RaycastTest, MeshColliderTakesARenderMesh) {
    std::shared_ptr<Mesh> wedge = Mesh::Builtin("wedge");  // a unit ramp rising along +z
    ASSERT_NE(wedge, nullptr);
    Object* o = world.engine().CreateObject("Ramp");
    o->transform().SetLocalScale({4, 2, 10});
    o->AddComponent<MeshCollider>()->mesh = wedge;
    RaycastHit low, high;
    ASSERT_TRUE(Physics::Raycast(world.engine(), {0, 10, -3}, {0, -1, 0}, 20.0f,
                                 Physics::kAllLayers, &low));
    ASSERT_TRUE(Physics::Raycast(world.engine(), {0, 10, 3}, {0, -1, 0}, 20.0f, Physics::kAllLayers,
                                 &high));
    // The slope runs from the bottom of the back to the top of the front.
    const Bounds& b = wedge->bounds();
    // Takes a world z back to the mesh (divide by the scale of 10), finds its share of the length,
    // and scales that share of the height by 2. Bounds of -0.5 to 0.5 would give shares of 0.2 at
    // z = -3 and 0.8 at z = 3, a rise of 1.2 m.
    auto surface = [&](float worldZ) {
        float share = (worldZ / 10.0f - b.min.z) / b.size().z;
        return 2.0f * (b.min.y + share * b.size().y);
    };
    EXPECT_NEAR(low.point.y, surface(-3.0f), 1e-3f);
    EXPECT_NEAR(high.point.y, surface(3.0f), 1e-3f);
    EXPECT_GT(high.point.y, low.point.y + 1.0f) << "higher up the ramp";
}

TEST_F(RaycastTest, MeshWithBrokenIndicesIsLoadedWithoutTheBadTriangles) {
    // Has to exist before the mesh is given its triangles, so that the message about it is
    // captured whenever it is written.
    LogCapture log;
    Object* o = world.engine().CreateObject("Broken");
    auto* mesh = o->AddComponent<MeshCollider>();
    // There are four vertices, so index 99 spoils the second triangle. The first, 0-2-1, covers
    // the half of the square where x is greater than z.
    mesh->SetTriangles({{-5, 0, -5}, {5, 0, -5}, {5, 0, 5}, {-5, 0, 5}}, {0, 2, 1, 0, 3, 99});
    RaycastHit hit;
    // The point (3, -1) lies in the half that is kept, while (-3, 1) below lies in the half that
    // was dropped.
    EXPECT_TRUE(
        Physics::Raycast(world.engine(), {3, 5, -1}, {0, -1, 0}, 10.0f, Physics::kAllLayers, &hit));
    EXPECT_FALSE(Physics::Raycast(world.engine(), {-3, 5, 1}, {0, -1, 0}, 10.0f))
        << "the broken triangle is left out";
    EXPECT_TRUE(log.Contains("PHYSICS: mesh collider 'Broken'"));
}

}  // namespace
}  // namespace sl::test

// Without a physics system (a run that never set one up) queries miss instead of crashing.
TEST(RaycastWithoutWorld, Misses) {
    // PhysicsWorld turns log printing off in its constructor; this test does without it and has to
    // do so itself.
    sl::SetLogPrinting(false);
    sl::Engine engine{sl::test::WithModules()};
    sl::RaycastHit hit;
    EXPECT_FALSE(
        sl::Physics::Raycast(engine, {0, 1, 0}, {0, -1, 0}, 5.0f, sl::Physics::kAllLayers, &hit));
}
