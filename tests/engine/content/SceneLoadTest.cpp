// Scene files build the objects they describe: every kind of field value, references to later
// nodes, prefab instances with overrides, nested prefabs; loads over frames; failed loads.
#include <glm/gtc/epsilon.hpp>

#include "ContentFixture.h"

namespace sl::test {
namespace {

// Each axis may differ by just under 1e-4, so rounding passes: 10 against 10.00005 is near, 10
// against 10.001 is not.
bool Near(const glm::vec3& a, const glm::vec3& b) {
    return glm::all(glm::epsilonEqual(a, b, 1e-4f));
}
// A quaternion and its negative are the same turn, hence the absolute value. For unit quaternions
// the dot product is the cosine of half the angle between them, so 0.9999 lets through a
// difference of about 1.6 degrees.
bool SameRotation(const glm::quat& a, const glm::quat& b) {
    return std::abs(glm::dot(a, b)) > 0.9999f;
}

struct SceneLoadTest : ContentFixture {};

TEST_F(SceneLoadTest, EveryKindOfFieldHoldsTheWrittenValue) {
    ASSERT_TRUE(engine.scenes().LoadNow("RoundTrip").ok());

    Object* world = engine.Find("World");
    // This node is switched off, as checked further down, so it is looked up by the call that
    // includes inactive objects.
    Object* later = engine.FindIncludingInactive("World/Later");
    ASSERT_NE(world, nullptr);
    ASSERT_NE(later, nullptr);
    EXPECT_EQ(world->tag(), "Respawn");
    EXPECT_EQ(world->layer(), 3);
    EXPECT_TRUE(Near(world->transform().localPosition(), {1, 2, 3}));
    // glm builds a quaternion from Euler angles in radians, so the expected quarter turn about y
    // is written in degrees and converted first.
    EXPECT_TRUE(SameRotation(world->transform().localRotation(),
                             glm::quat(glm::radians(glm::vec3(0, 90, 0)))));
    EXPECT_TRUE(Near(world->transform().localScale(), {2, 2, 2}));

    Probe* p = world->GetComponent<Probe>();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->count, 7);
    EXPECT_FLOAT_EQ(p->speed, 2.5f);
    EXPECT_TRUE(p->flag);
    EXPECT_EQ(p->label, "hello");
    EXPECT_TRUE(Near(p->offset, {1.5f, -2, 3}));
    EXPECT_EQ(p->size, glm::vec2(4, 5));
    // Green is a byte channel scaled to the unit range: 128 / 255 is about 0.502, unlike the plain
    // 0.5 in glow below.
    EXPECT_EQ(p->tint, Color(1.0f, 128.0f / 255.0f, 0.0f, 1.0f));
    EXPECT_EQ(p->glow, Color(0, 0.5f, 1, 0.25f));
    // Sleepy is third in the enum but has the value 5, so a reader that stored the position, 2,
    // would fail here.
    EXPECT_EQ(p->mood, Mood::Sleepy);
    EXPECT_EQ(p->numbers, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(p->names, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(p->target.get(), later) << "a reference to a node declared further down";
    EXPECT_EQ(p->other.get(), later->GetComponent<Probe>());
    EXPECT_EQ(p->shape.get(), later->GetComponent<Ball>())
        << "a reference through a registered base type";
    // The handle's type is the common base Component, so what it must hold is the very first
    // component on the node.
    EXPECT_EQ(p->anything.get(), later->components().front().get());
    ASSERT_NE(p->asset, nullptr);
    EXPECT_EQ(p->asset->text, "hello from a file");
    EXPECT_EQ(p->asset->assetPath(), "notes/hello.txt");
    ASSERT_NE(p->builtin, nullptr);
    // LoadNote gets no file for a built-in note and uses the name itself as the text.
    EXPECT_EQ(p->builtin->text, "Answer");
    ASSERT_EQ(p->targets.size(), 2u);
    EXPECT_EQ(p->targets[0].get(), world);
    EXPECT_EQ(p->targets[1].get(), later);
    EXPECT_TRUE(SameRotation(p->turn, glm::quat(glm::radians(glm::vec3(0, 0, 45)))));

    EXPECT_FALSE(later->activeSelf());
    Probe* laterProbe = later->GetComponent<Probe>();
    // The component's own switch is separate from the object's: both are off here, and each is
    // checked by itself.
    EXPECT_FALSE(laterProbe->enabled());
    EXPECT_EQ(laterProbe->count, 1);
    // The size field belongs to Shape; Ball gets it through the base type named in its
    // registration.
    EXPECT_FLOAT_EQ(later->GetComponent<Ball>()->size, 0.5f);
}

TEST_F(SceneLoadTest, CreatedCallsComeOnceEveryFieldIsSet) {
    ASSERT_TRUE(engine.scenes().LoadNow("RoundTrip").ok());
    Probe* p = ComponentAt<Probe>("World");
    ASSERT_NE(p, nullptr);
    // The probe starts this at -1 and copies count into it in OnCreate. A 7 therefore proves both
    // that the call came and that count was set before it; a call made too early would leave 0.
    EXPECT_EQ(p->countAtCreate, 7);
    EXPECT_TRUE(p->targetAliveAtCreate) << "the node it refers to comes later in the file";
}

TEST_F(SceneLoadTest, PrefabInstancesTakeTheirOverrides) {
    ASSERT_TRUE(engine.scenes().LoadNow("RoundTrip").ok());
    Object* world = engine.Find("World");

    // Named instance, with values on its root and an override of a node inside.
    Object* box = engine.Find("World/Box1");
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(Near(box->transform().localPosition(), {10, 0, 0}));
    Probe* boxProbe = box->GetComponent<Probe>();
    EXPECT_EQ(boxProbe->count, 42) << "the scene's value wins";
    EXPECT_EQ(boxProbe->label, "crate") << "the prefab's value stays where the scene writes none";
    // The scene's override switches the lid off, so a plain Find is not used for it.
    Object* lid = engine.FindIncludingInactive("World/Box1/Lid");
    ASSERT_NE(lid, nullptr);
    EXPECT_EQ(boxProbe->target.get(), lid) << "a path inside the prefab points into this instance";
    EXPECT_FALSE(lid->activeSelf());
    EXPECT_TRUE(Near(lid->transform().localPosition(), {0, 1, 0}));
    EXPECT_EQ(lid->GetComponent<Probe>()->label, "open");
    EXPECT_EQ(lid->GetComponent<Probe>()->target.get(), world)
        << "an override's reference is a scene path";

    // Unnamed instance: keeps the prefab root's name, and its references stay its own.
    Object* crate = engine.Find("World/Crate");
    ASSERT_NE(crate, nullptr);
    EXPECT_EQ(crate->GetComponent<Probe>()->count, 5);
    EXPECT_EQ(crate->GetComponent<Probe>()->target.get(), engine.Find("World/Crate/Lid"));
    // The two references cross: the crate points at its lid and the lid back at the crate, both
    // within this one instance.
    EXPECT_EQ(engine.Find("World/Crate/Lid")->GetComponent<Probe>()->target.get(), crate);

    // Nested: the outer file's override wins over the middle one's, which wins over the prefab's.
    Object* towerLid = engine.Find("Tower/Crate/Lid");
    ASSERT_NE(towerLid, nullptr);
    EXPECT_EQ(towerLid->GetComponent<Probe>()->count, 99);
    EXPECT_EQ(towerLid->GetComponent<Probe>()->label, "stacked");
    EXPECT_EQ(engine.Find("Tower/Crate")->GetComponent<Probe>()->target.get(), towerLid);
}

TEST_F(SceneLoadTest, SeveralComponentsOfOneTypeKeepTheirOrder) {
    ASSERT_TRUE(engine.scenes().LoadNow("Small").ok());
    Object* panel = engine.Find("Canvas/PausePanel");
    ASSERT_NE(panel, nullptr);
    auto markers = panel->GetComponents<Marker>();
    // The count is asserted first because the lines below index both entries.
    ASSERT_EQ(markers.size(), 2u);
    EXPECT_EQ(markers[0]->id, 1);
    EXPECT_EQ(markers[1]->id, 2);
}

TEST_F(SceneLoadTest, AsyncLoadSpreadsItsWorkOverFrames) {
    ASSERT_TRUE(engine.scenes().LoadNow("Small").ok());
    // No time budget: one piece of work per frame, so progress is visible.
    engine.scenes().asyncBudgetSeconds = 0.0;
    auto load = engine.scenes().LoadSceneAsync("RoundTrip");
    std::vector<float> progress;
    // The cap of 200 frames ends the loop if the load neither finishes nor fails, so a stuck load
    // fails the test and does not hang it.
    while (!load->isDone() && !load->failed() && progress.size() < 200) {
        EXPECT_NE(engine.Find("Canvas"), nullptr) << "the old scene runs until the switch";
        EXPECT_EQ(engine.Find("World"), nullptr);
        engine.RunFrame(1.0 / 60);
        // Progress is taken after the frame, so the last entry belongs to the frame that finished
        // the load.
        progress.push_back(load->progress());
    }
    ASSERT_TRUE(load->isDone());
    // More than five entries shows that the work was spread out, and also keeps the index size() -
    // 2 below in range.
    ASSERT_GT(progress.size(), 5u);
    // The last entry is left out and checked by itself: with 7 entries, i runs from 1 to 5 and
    // compares entries 0 to 5.
    for (size_t i = 1; i + 1 < progress.size(); ++i)
        EXPECT_GT(progress[i], progress[i - 1]) << "frame " << i;
    // Until the switch to the new scene, progress stays at 0.9 or less; the finishing frame takes
    // it to 1.
    EXPECT_LE(progress[progress.size() - 2], 0.9f);
    EXPECT_FLOAT_EQ(progress.back(), 1.0f);
    EXPECT_EQ(engine.Find("Canvas"), nullptr);
    EXPECT_EQ(ComponentAt<Probe>("World")->count, 7);
}

TEST_F(SceneLoadTest, ABadSceneLeavesTheCurrentSceneRunning) {
    ASSERT_TRUE(engine.scenes().LoadNow("Small").ok());
    // The root and the extra source change only after Small is loaded, so Small comes from the
    // good fixtures and BadMany from the bad ones.
    Engine::Current().assets().SetRoot(FixtureRoot("bad"));
    engine.scenes().AddSource(MakeFileSceneSource(FixtureRoot("bad") / "scenes"));

    LogCapture log;
    engine.scenes().LoadScene("BadMany");
    engine.RunFrame(1.0 / 60);
    EXPECT_NE(engine.Find("Canvas/PausePanel"), nullptr);
    EXPECT_EQ(engine.scenes().activeSceneName(), "Small");
    EXPECT_TRUE(log.Contains(
        "BadMany.toml:4:9: expected a layer (an integer from 0 to 31), found a string"));
    EXPECT_TRUE(
        log.Contains("BadMany.toml:10:9: Probe.count: expected an integer, found a number"));

    auto load = engine.scenes().LoadSceneAsync("BadMany");
    engine.RunFrames(5);
    // A failed load does not count as done, so code that waits for a load has to ask for both, as
    // the loop in the async test does.
    EXPECT_TRUE(load->failed());
    EXPECT_FALSE(load->isDone());
    EXPECT_NE(engine.Find("Canvas/PausePanel"), nullptr);
    EXPECT_EQ(engine.Find("Panel"), nullptr) << "nothing of the bad scene was built";
}

TEST_F(SceneLoadTest, NodeHeadersInsideStringsAreText) {
    // Three lines of this text begin with a node header, but two of them are inside multi-line
    // strings. Splitting the text at such lines would give three nodes where there is one.
    const char* text =
        "[[node]]\n"
        "name = \"Note\"\n"
        "[node.components.Probe]\n"
        "label = \"\"\"\n"
        "[[node]]\n"
        "name = \"NotANode\"\n"
        "\"\"\"\n"
        "names = ['''\n"
        "[[node]]''']\n";
    auto plan = SceneFilePlan::FromText(engine, text, "t.toml");
    // The message is evaluated only when PrepareAll fails, so front() is not called on the empty
    // error list of a good plan.
    ASSERT_TRUE(plan->PrepareAll()) << plan->errors().front().ToString();
    EXPECT_EQ(plan->nodeCount(), 1u);
    engine.BeginObjectBatch();
    Object* note = plan->Build(engine, nullptr);
    engine.EndObjectBatch();
    ASSERT_NE(note, nullptr);
    // TOML drops the newline right after the opening quotes, so the label starts at the header
    // text; the newline before the closing quotes stays.
    EXPECT_EQ(note->GetComponent<Probe>()->label, "[[node]]\nname = \"NotANode\"\n");
    EXPECT_EQ(note->GetComponent<Probe>()->names, (std::vector<std::string>{"[[node]]"}));
}

TEST_F(SceneLoadTest, SceneNamesCannotReachOutsideTheFolder) {
    FileSceneSource source(root / "scenes");
    EXPECT_TRUE(source.HasScene("Small"));
    // This path leads back to the same Small that was just found, so it is refused for its form
    // and not because the file is absent.
    EXPECT_FALSE(source.HasScene("../scenes/Small"));
    EXPECT_FALSE(source.HasScene("prefabs/Crate"));
    EXPECT_FALSE(source.HasScene(""));
    // Prepare refuses such a name by itself, without relying on a HasScene call before it. The
    // file it points at does exist; the next test reads it.
    EXPECT_FALSE(source.Prepare(engine, "../prefabs/Crate").ok());
}

TEST_F(SceneLoadTest, AStoredPlanBuildsAgainWithFreshReferences) {
    auto plan =
        SceneFilePlan::FromFile(engine, root / "prefabs/Crate.toml", SceneFilePlan::Kind::Prefab);
    ASSERT_TRUE(plan->PrepareAll());
    engine.BeginObjectBatch();
    // Two builds from one prepared plan: if the plan kept the objects it resolved the first time,
    // the second crate would point at the first one's lid.
    Object* a = plan->Build(engine, nullptr);
    Object* b = plan->Build(engine, nullptr);
    engine.EndObjectBatch();
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(a->GetComponent<Probe>()->target.get(), a->FindChild("Lid"));
    EXPECT_EQ(b->GetComponent<Probe>()->target.get(), b->FindChild("Lid"));
}

}  // namespace
}  // namespace sl::test
