/*
 * Steps small physics worlds and checks which trigger and collision callbacks reach a component,
 * how often, and which object they name. A test builds zones and bodies through its PhysicsWorld,
 * attaches a ContactLog or a counting component, runs Simulate and compares the recorded names in
 * order. Components go on before the Simulate call that makes the contact, since a report marks an
 * entry and is not repeated while the overlap lasts. Some callbacks switch objects on or off or
 * destroy them while a report is being delivered.
 */
#include <gtest/gtest.h>

#include <engine/physics/BoxCollider.h>

#include "PhysicsWorld.h"

namespace sl::test {
namespace {

using Names = std::vector<std::string>;

// Switches its object off on the first entry, as one-shot zones do.
class OneShotZone : public Component {
  public:
    void OnTriggerEntered(Component&) override {
        ++entries;
        // The object goes inactive in the middle of its own report, so whatever delivers the call
        // must cope with the collider leaving at that moment.
        object().SetActive(false);
    }
    int entries = 0;
};

// Shows the next object and hides its own when the car passes, as a course's checkpoints do.
class GateChain : public Component {
  public:
    void OnTriggerEntered(Component&) override {
        ++entries;
        // The next object joins before this one leaves, both inside one callback; with a null next
        // the gate merely hides itself.
        if (next)
            next->SetActive(true);
        object().SetActive(false);
    }
    Object* next = nullptr;
    int entries = 0;
};

struct ContactReportTest : ::testing::Test {
    PhysicsWorld world;
};

TEST_F(ContactReportTest, TriggerEnteredByTaggedBodyFiresOncePerEntryOnEveryComponentWithTheTag) {
    Object* zone = world.Trigger("Zone", {0, 1, 0}, {2, 2, 2});
    auto* first = zone->AddComponent<ContactLog>();
    auto* second = zone->AddComponent<ContactLog>();
    // The zone reaches from x = -1 to 1 and the car from 9.5 to 10.5, so they start well apart.
    Rigidbody* car = world.DynamicBox("Car", {10, 1, 0}, {1, 1, 1});
    car->useGravity = false;
    car->object().SetTag("Player");

    world.Simulate(0.2);
    EXPECT_TRUE(first->triggeredBy.empty()) << "nothing inside yet";

    car->object().transform().SetPosition({0, 1, 0});  // teleported inside, and it stays there
    world.Simulate(1.0);
    EXPECT_EQ(first->triggeredBy, (Names{"Car"}));
    EXPECT_EQ(first->triggerTags, (Names{"Player"}));
    EXPECT_EQ(second->triggeredBy, (Names{"Car"}))
        << "every component of the trigger's object hears it";

    car->object().transform().SetPosition({10, 1, 0});
    // Stepping with the car outside is what ends the first overlap; without it, the two teleports
    // would look like a move within the zone.
    world.Simulate(0.2);
    car->object().transform().SetPosition({0.5f, 1, 0});
    world.Simulate(0.5);
    EXPECT_EQ(first->triggeredBy, (Names{"Car", "Car"})) << "a second entry is a second report";
    // Exact equality can be asked for because gravity is off and the car was given no velocity, so
    // a push would show.
    EXPECT_EQ(car->object().transform().position(), glm::vec3(0.5f, 1, 0))
        << "a trigger does not push";
}

TEST_F(ContactReportTest, BodyDrivingThroughTriggerReportsOnce) {
    Object* zone = world.Trigger("Checkpoint", {0, 1, 0}, {1, 4, 6});
    auto* log = zone->AddComponent<ContactLog>();
    Rigidbody* car = world.DynamicBox("Car", {-10, 1, 0}, {1, 1, 2});
    car->useGravity = false;
    // Zone and car are both 1 m long in x, so they overlap while the car's centre is between -1
    // and 1: about 0.2 s at 10 m/s, which must still give one name.
    car->SetVelocity({10, 0, 0});
    world.Simulate(2.0);
    EXPECT_GT(car->object().transform().position().x, 5.0f) << "went through";
    EXPECT_EQ(log->triggeredBy, (Names{"Car"}));
}

TEST_F(ContactReportTest, TriggerThatSwitchesItselfOffFiresAgainOnlyWhenSwitchedBackOn) {
    Object* zone = world.Trigger("Slow", {0, 1, 0}, {2, 2, 2});
    auto* shot = zone->AddComponent<OneShotZone>();
    Rigidbody* car = world.DynamicBox("Car", {0, 1, 0}, {1, 1, 1});
    car->useGravity = false;
    world.Simulate(0.5);
    EXPECT_EQ(shot->entries, 1);
    EXPECT_FALSE(zone->activeSelf());
    world.Simulate(0.5);
    zone->SetActive(true);  // the car is still inside
    world.Simulate(0.5);
    // The car was never moved: the first entry came from starting inside, the second from the zone
    // joining the world again around it.
    EXPECT_EQ(shot->entries, 2);
}

TEST_F(ContactReportTest, TriggerReportsColliderOfCompoundBodyAndKinematicBodies) {
    Object* zone = world.Trigger("Zone", {0, 5, 0}, {2, 2, 2});
    auto* log = zone->AddComponent<ContactLog>();

    // A body whose only collider sits on a child object.
    Object* body = world.engine().CreateObject("Body");
    body->transform().SetPosition({0, 5, -6});
    Object* nose = world.engine().CreateObject("Nose", body);
    // The sphere's centre starts at z = -6 + 3 = -3 and its front at -2.5, short of the zone's
    // near face at z = -1.
    nose->transform().SetLocalPosition({0, 0, 3});
    // Only the child is tagged, so the recorded tag shows which object the report was made for.
    nose->SetTag("Player");
    nose->AddComponent<SphereCollider>()->radius = 0.5f;
    auto* rb = body->AddComponent<Rigidbody>();
    rb->isKinematic = true;
    world.Simulate(0.1);
    EXPECT_TRUE(log->triggeredBy.empty());
    for (int i = 0; i < 30; ++i) {
        // The target is taken from the current pose each time, so 30 moves carry the body at most
        // 3 m, which would bring the nose from z = -3 to the zone's middle.
        rb->MovePosition(body->transform().position() + glm::vec3(0, 0, 0.1f));
        world.Simulate(1.0 / 60.0);
    }
    EXPECT_EQ(log->triggeredBy, (Names{"Nose"}))
        << "the entering collider is the child's, a kinematic body counts";
    EXPECT_EQ(log->triggerTags, (Names{"Player"}));
}

TEST_F(ContactReportTest, CollisionReportsOtherObjectToBothSidesOncePerNewContact) {
    Object* ramp = world.StaticBox("Tramplin", {0, -0.5f, 0}, {20, 1, 20});
    auto* rampLog = ramp->AddComponent<ContactLog>();
    Rigidbody* box = world.DynamicBox("RampCar", {0, 3, 0}, {1, 1, 1});
    auto* boxLog = box->object().AddComponent<ContactLog>();

    world.Simulate(3.0);  // lands and rests for a couple of seconds
    EXPECT_NEAR(box->object().transform().position().y, 0.5f, 0.05f);
    EXPECT_EQ(boxLog->collidedWith, (Names{"Tramplin"})) << "resting contact must not report again";
    EXPECT_EQ(rampLog->collidedWith, (Names{"RampCar"}));

    // The hop has to break the contact; only then is the landing a new one.
    box->SetVelocity({0, 8, 0});  // hop and land again
    world.Simulate(3.0);
    EXPECT_EQ(boxLog->collidedWith, (Names{"Tramplin", "Tramplin"}));
}

TEST_F(ContactReportTest, TwoBodiesCollideAndTriggersNeverMeetTriggers) {
    world.Ground();
    Rigidbody* a = world.Ball("A", {-3, 0.5f, 0}, 0.5f);
    Rigidbody* b = world.Ball("B", {3, 0.5f, 0}, 0.5f);
    auto* logA = a->object().AddComponent<ContactLog>();
    auto* logB = b->object().AddComponent<ContactLog>();
    // The two zones fill the same space, so if triggers reported each other, logT would hold T2.
    Object* t1 = world.Trigger("T1", {20, 1, 0}, {2, 2, 2});
    Object* t2 = world.Trigger("T2", {20, 1, 0}, {2, 2, 2});
    auto* logT = t1->AddComponent<ContactLog>();
    (void)t2;
    // Both balls touch the ground before they are set moving, which puts Ground ahead of the other
    // ball in each log.
    world.Simulate(0.5);
    a->SetVelocity({4, 0, 0});
    b->SetVelocity({-4, 0, 0});
    // The gap between the balls is 6 - 2 * 0.5 = 5 m and closes at 8 m/s, so they meet after about
    // 0.6 s.
    world.Simulate(1.5);
    EXPECT_EQ(logA->collidedWith, (Names{"Ground", "B"}));
    EXPECT_EQ(logB->collidedWith, (Names{"Ground", "A"}));
    EXPECT_TRUE(logT->triggeredBy.empty());
}

TEST_F(ContactReportTest, DestroyingTheOtherObjectInsideACallbackIsSafe) {
    struct Destroyer : Component {
        void OnTriggerEntered(Component& other) override { engine().Destroy(&other.object()); }
    };
    Object* zone = world.Trigger("Zone", {0, 1, 0}, {4, 2, 4});
    zone->AddComponent<Destroyer>();
    // Added after the Destroyer on purpose: a log called first would have recorded A before the
    // destruction, and the check for an empty list would fail.
    auto* log = zone->AddComponent<ContactLog>();
    Rigidbody* a = world.DynamicBox("A", {0, 1, 0}, {1, 1, 1});
    a->useGravity = false;
    world.Simulate(0.5);
    EXPECT_EQ(world.engine().Find("A"), nullptr);
    EXPECT_TRUE(log->triggeredBy.empty()) << "a collider being destroyed is not reported further";
    world.Simulate(0.5);  // the destroyed body left the world without dangling
    EXPECT_EQ(world.physics().stats().bodies, 0);
}

// Colliders switched on in play take entries made ahead when the scene loaded, or left by those
// switched off; each must join as the collider it is (the gates triggers, the wall behind them
// solid), also when more join than were made ahead and when none were.
TEST(ColliderJoiningInPlay, GatesShownOneByOneReportOnceAndTheWallShownLastStopsTheCar) {
    struct Case {
        const char* what;
        bool sceneLoaded;  // entries made ahead for the hidden gates
        int gatesAddedAfterLoad;
    };
    for (const Case& c :
         {Case{"entries made at the load", true, 0}, Case{"none made ahead", false, 0},
          Case{"more gates than made ahead", true, 3}}) {
        SCOPED_TRACE(c.what);
        PhysicsWorld world;
        Object* wall = world.StaticBox("Wall", {40, 1, 0}, {1, 4, 4});
        auto* wallLog = wall->AddComponent<ContactLog>();
        wall->SetActive(false);
        std::vector<GateChain*> gates;
        auto addGate = [&](float x) {
            Object* gate =
                world.Trigger("Gate" + std::to_string(gates.size()), {x, 1, 0}, {1, 4, 4});
            gates.push_back(gate->AddComponent<GateChain>());
            // The gate is already in the list here, so the size is 1 for the first gate only and
            // the others start hidden.
            gate->SetActive(gates.size() == 1);
        };
        for (float x : {0.0f, 5.0f, 10.0f}) addGate(x);
        // Must run after the first three gates exist and before the late ones. In the last case
        // two gates and the wall are hidden at this point, but five gates and the wall join later.
        if (c.sceneLoaded)
            world.physics().OnSceneLoaded("Gates");
        for (int i = 0; i < c.gatesAddedAfterLoad; ++i)
            addGate(15.0f + 5.0f * static_cast<float>(i));
        // Linking waits until the late gates are in the list, or the chain would end too early.
        for (size_t i = 0; i + 1 < gates.size(); ++i) gates[i]->next = &gates[i + 1]->object();
        gates.back()->next = wall;

        Rigidbody* car = world.DynamicBox("Car", {-5, 1, 0}, {1, 1, 1});
        car->useGravity = false;
        car->SetVelocity({10, 0, 0});
        // The car's front meets the wall's face at x = 39.5 when its centre is at 39: 44 m at 10
        // m/s, about 4.4 s.
        world.Simulate(6.0);
        // A gate that joined as a solid would stop the car there, and one that never joined would
        // count 0.
        for (size_t i = 0; i < gates.size(); ++i) EXPECT_EQ(gates[i]->entries, 1) << "gate " << i;
        EXPECT_EQ(wallLog->collidedWith, (Names{"Car"}));
        EXPECT_LT(car->object().transform().position().x, 40.0f) << "the wall is solid";
    }
}

}  // namespace
}  // namespace sl::test
