// Copies of object trees and prefab instances made at run time.
#include <glm/gtc/epsilon.hpp>

#include "ContentFixture.h"

namespace sl::test {
namespace {

bool Near(const glm::vec3& a, const glm::vec3& b) {
    // The tolerance applies to each axis on its own, and all three have to be within it.
    return glm::all(glm::epsilonEqual(a, b, 1e-4f));
}

struct InstancingTest : ContentFixture {};

TEST_F(InstancingTest, ACopyHoldsTheFieldsAndPointsIntoItself) {
    ASSERT_TRUE(engine.scenes().LoadNow("RoundTrip").ok());
    Object* world = engine.Find("World");
    Object* holder = engine.CreateObject("Holder");
    // The offset tells a kept local pose from a kept world pose: the local position checked below
    // is (1, 2, 3), while staying in place in the world would make it (1, -3, 3).
    holder->transform().SetLocalPosition({0, 5, 0});

    Object* copy = CloneObject(*world, holder);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->parent(), holder);
    EXPECT_EQ(copy->name(), "World");
    EXPECT_EQ(copy->tag(), "Respawn");
    EXPECT_EQ(copy->layer(), 3);
    EXPECT_TRUE(Near(copy->transform().localPosition(), {1, 2, 3}))
        << "the original's local pose under the parent";
    EXPECT_TRUE(Near(copy->transform().localScale(), {2, 2, 2}));

    Object* copyLater = copy->FindChild("Later");
    ASSERT_NE(copyLater, nullptr);
    EXPECT_FALSE(copyLater->activeSelf());
    EXPECT_FALSE(copyLater->GetComponent<Probe>()->enabled());

    Probe* p = copy->GetComponent<Probe>();
    Probe* original = world->GetComponent<Probe>();
    // Everything below compares the copy with the original, which would prove nothing if both were
    // the same component.
    ASSERT_NE(p, original);
    EXPECT_EQ(p->count, 7);
    EXPECT_EQ(p->label, "hello");
    EXPECT_EQ(p->tint, original->tint);
    EXPECT_EQ(p->mood, Mood::Sleepy);
    EXPECT_EQ(p->numbers, original->numbers);
    EXPECT_EQ(p->asset, original->asset) << "assets are shared, not copied";
    EXPECT_EQ(p->target.get(), copyLater) << "a reference inside the tree points at the copy";
    EXPECT_EQ(p->other.get(), copyLater->GetComponent<Probe>());
    EXPECT_EQ(p->shape.get(), copyLater->GetComponent<Ball>());
    // Stops here on a wrong size, because the next two lines index the list.
    ASSERT_EQ(p->targets.size(), 2u);
    EXPECT_EQ(p->targets[0].get(), copy);
    EXPECT_EQ(p->targets[1].get(), copyLater);
    // Box1's lid refers to World: the copy of the lid refers to the copy of World.
    EXPECT_EQ(copy->FindChild("Box1/Lid")->GetComponent<Probe>()->target.get(), copy);
    EXPECT_EQ(original->target.get(), engine.FindIncludingInactive("World/Later"))
        << "the original is untouched";
}

TEST_F(InstancingTest, ACopyOfPartOfATreeKeepsReferencesToTheRest) {
    ASSERT_TRUE(engine.scenes().LoadNow("RoundTrip").ok());
    Object* lid = engine.FindIncludingInactive("World/Box1/Lid");
    // The pose given here is used without a parent, so it is also the world pose. glm::quat takes
    // w first, which makes (1, 0, 0, 0) no rotation.
    Object* copy = CloneObject(*lid, glm::vec3(0, 0, 7), glm::quat(1, 0, 0, 0));
    EXPECT_EQ(copy->parent(), nullptr);
    EXPECT_TRUE(Near(copy->transform().position(), {0, 0, 7}));
    // World is not part of the copied Lid, so the reference has no counterpart to move to and
    // keeps the original. In the test above World was copied as well, and the same field followed
    // the copy.
    EXPECT_EQ(copy->GetComponent<Probe>()->target.get(), engine.Find("World"))
        << "outside the copied tree";
}

TEST_F(InstancingTest, CreatedCallsOfACopySeeItsFields) {
    ASSERT_TRUE(engine.scenes().LoadNow("RoundTrip").ok());
    Object* copy = CloneObject(*engine.Find("World"));
    Probe* p = copy->GetComponent<Probe>();
    EXPECT_TRUE(p->created());
    // The probe noted these values during its created call, so they show that the fields and
    // references were filled in before it and not just by the time CloneObject returned.
    EXPECT_EQ(p->countAtCreate, 7);
    EXPECT_TRUE(p->targetAliveAtCreate);
    EXPECT_TRUE(Near(copy->transform().position(), engine.Find("World")->transform().position()));
}

TEST_F(InstancingTest, CopyingIntoItsOwnTreeCopiesTheTreeOnce) {
    Object* a = engine.CreateObject("A");
    Object* b = engine.CreateObject("B", a);
    // The copy is attached inside the tree being copied. Walking the live children after attaching
    // it would meet the copy itself and never end.
    Object* copy = CloneObject(*a, b);
    EXPECT_EQ(copy->parent(), b);
    ASSERT_EQ(copy->childCount(), 1u);
    // The copy holds one B, and that B is empty: the new child of the original B was not copied
    // along.
    EXPECT_EQ(copy->child(0)->childCount(), 0u);
}

// A prefab read by an engine without the prefab's component types has errors there; the next
// engine, which has them, reads the unchanged file afresh instead of keeping the first one's
// verdict.
TEST(PrefabsPerEngine, EachEngineReadsThePrefabForItself) {
    // This test does without the fixture, because it needs two engines of its own with different
    // types, and so it has to silence the log itself.
    SetLogPrinting(false);
    const std::filesystem::path root = FixtureRoot("good");
    {
        EngineSettings bare;
        bare.contentRoot = root;
        // Built without WithModules(), so it lacks the test's component types. It is gone at the
        // closing brace, and anything remembered about the prefab past that point would have to
        // live outside the engine.
        Engine first(bare);
        EXPECT_EQ(InstantiatePrefab(first, "prefabs/Crate.toml"), nullptr)
            << "Probe is unknown here";
    }
    Engine second{WithModules()};
    second.assets().SetRoot(root);
    Object* crate = InstantiatePrefab(second, "prefabs/Crate.toml");
    ASSERT_NE(crate, nullptr);
    ASSERT_NE(crate->GetComponent<Probe>(), nullptr);
    EXPECT_EQ(crate->GetComponent<Probe>()->label, "crate");
}

TEST_F(InstancingTest, PrefabInstancesAreIndependent) {
    Object* parent = engine.CreateObject("Effects");
    Object* first = InstantiatePrefab(engine, "prefabs/Crate.toml", parent);
    Object* second = InstantiatePrefab(engine, "prefabs/Crate.toml", parent);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->parent(), parent);
    EXPECT_EQ(first->name(), "Crate");
    Probe* p1 = first->GetComponent<Probe>();
    Probe* p2 = second->GetComponent<Probe>();
    EXPECT_TRUE(p1->created());
    EXPECT_EQ(p1->countAtCreate, 5);
    // Each instance's reference leads to its own Lid. If instances shared the references resolved
    // for the first, the second would point into the wrong tree.
    EXPECT_EQ(p1->target.get(), first->FindChild("Lid"));
    EXPECT_EQ(p2->target.get(), second->FindChild("Lid"));
    EXPECT_EQ(second->FindChild("Lid")->GetComponent<Probe>()->target.get(), second);

    // Stack contains a Crate, so the path goes through the outer instance into the nested one.
    Object* nested = InstantiatePrefab(engine, "prefabs/Stack.toml");
    ASSERT_NE(nested, nullptr);
    EXPECT_EQ(nested->FindChild("Crate/Lid")->GetComponent<Probe>()->label, "stacked");
}

TEST_F(InstancingTest, ABadPrefabInstancesNothing) {
    // The fixture starts on the "good" folder; the broken prefabs are in "bad".
    Engine::Current().assets().SetRoot(FixtureRoot("bad"));
    // Has to exist before the calls below: they return only null, and the reason goes to the log.
    LogCapture log;
    size_t before = engine.objectCount();
    EXPECT_EQ(InstantiatePrefab(engine, "prefabs/LoopA.toml"), nullptr);
    EXPECT_EQ(InstantiatePrefab(engine, "prefabs/Nope.toml"), nullptr);
    EXPECT_EQ(InstantiatePrefab(engine, "../outside.toml"), nullptr);
    // Counted over the whole engine, so objects left behind by a partly built instance would show
    // even though no pointer to them was returned.
    EXPECT_EQ(engine.objectCount(), before);
    EXPECT_TRUE(log.Contains("LoopB.toml:6:10: prefab cycle"));
    EXPECT_TRUE(log.Contains("prefab 'prefabs/Nope.toml' not found"));
}

}  // namespace
}  // namespace sl::test
