/*
 * Drives a real engine through scene loads, activation changes, destroys and frames, and checks
 * which lifecycle calls reach the components and in what order. Recorder components write entries
 * such as "r.create" to a shared journal, which the tests clear before the stretch they want to
 * judge and then compare as a whole, so an extra call fails as surely as a lost one. Further tests
 * cover handles to destroyed objects, look-ups, sibling order and transforms through parents.
 * Destroys take effect only when a frame ends, so tests that need an object gone run a frame
 * first.
 */
#include <algorithm>
#include <functional>

#include <gtest/gtest.h>

#include <engine/core/Engine.h>
#include <engine/core/Log.h>

#include "Recorder.h"

namespace sl::test {
namespace {

using Entries = std::vector<std::string>;

// Gives each test its own engine and journal. Members are destroyed in the reverse of their
// declaration, so the two must keep this order.
struct LifecycleTest : ::testing::Test {
    LifecycleTest() { SetLogPrinting(false); }
    Journal journal;  // outlives the engine, whose teardown still writes to it
    Engine engine;
};

// Create and enable come in pairs, component by component, while the first frames of both
// components run before any frame call. Only r1, made with true, writes its frame calls to the
// journal, so the missing "r2.frame" does not mean that r2 was skipped.
TEST_F(LifecycleTest, ObjectLoadedActiveGetsCreateEnableThenFirstFrameBeforeFrame) {
    engine.scenes().RegisterScene("A", [&](Engine& e) {
        Object* o = e.CreateObject("o");
        o->AddComponent<Recorder>(journal, "r1", true);
        o->AddComponent<Recorder>(journal, "r2", false);
        // Inside the load's batch nothing is called yet.
        EXPECT_TRUE(journal.entries.empty());
    });
    // The scene function runs inside this call, and the calls held back by the batch have been
    // made by the time it returns.
    ASSERT_TRUE(engine.scenes().LoadNow("A").ok());
    EXPECT_EQ(journal.entries, (Entries{"r1.create", "r1.enable", "r2.create", "r2.enable"}));
    journal.Clear();
    engine.RunFrame(1.0 / 60);
    EXPECT_EQ(journal.entries, (Entries{"r1.first", "r2.first", "r1.frame"}));
    journal.Clear();
    engine.RunFrame(1.0 / 60);
    EXPECT_EQ(journal.entries, (Entries{"r1.frame"}));
}

TEST_F(LifecycleTest, ObjectActivatedLaterGetsItsCallsOnActivation) {
    Object* o = engine.CreateObject("late");
    // The object must be off before the component is added: on an active one, create and enable
    // would be called at once.
    o->SetActive(false);
    auto* r = o->AddComponent<Recorder>(journal, "r");
    engine.RunFrames(3);
    EXPECT_TRUE(journal.entries.empty()) << "nothing runs on an object that was never active";
    EXPECT_EQ(r->frames, 0);

    o->SetActive(true);
    EXPECT_EQ(journal.entries, (Entries{"r.create", "r.enable"}));
    engine.RunFrame(1.0 / 60);
    EXPECT_EQ(journal.entries, (Entries{"r.create", "r.enable", "r.first"}));
    // The first frame and the first frame call fall in the same RunFrame, so the count is already
    // 1.
    EXPECT_EQ(r->frames, 1);

    // No frame runs between the two switches, yet both are reported: disable and enable are called
    // at the switch itself.
    o->SetActive(false);
    o->SetActive(true);
    EXPECT_EQ(journal.entries,
              (Entries{"r.create", "r.enable", "r.first", "r.disable", "r.enable"}))
        << "create and first frame run once";
}

// The child's own flag stays on while its parent is off, so switching the parent back on is enough
// to make the child active again.
TEST_F(LifecycleTest, ParentDeactivationSwitchesChildrenAndActiveInHierarchy) {
    Object* parent = engine.CreateObject("p");
    Object* child = engine.CreateObject("c", parent);
    child->AddComponent<Recorder>(journal, "c");
    journal.Clear();

    parent->SetActive(false);
    EXPECT_TRUE(child->activeSelf());
    EXPECT_FALSE(child->activeInHierarchy());
    EXPECT_EQ(journal.entries, (Entries{"c.disable"}));
    parent->SetActive(true);
    EXPECT_TRUE(child->activeInHierarchy());
}

TEST_F(LifecycleTest, DisabledComponentGetsNoFrameCallsAndItsFirstFrameWaits) {
    Object* o = engine.CreateObject("o");
    auto* r = o->AddComponent<Recorder>(journal, "r");
    // The object is active, so adding the component has already called create and enable, and this
    // switch adds the disable. The first frame is owed until the component is on again, however
    // many frames pass.
    r->SetEnabled(false);
    engine.RunFrames(2);
    EXPECT_EQ(r->frames, 0);
    EXPECT_EQ(journal.entries, (Entries{"r.create", "r.enable", "r.disable"}));
    r->SetEnabled(true);
    engine.RunFrame(1.0 / 60);
    EXPECT_EQ(journal.entries.back(), "r.first");
    EXPECT_EQ(r->frames, 1);
}

// Components whose first frame waits (inactive object, switched off) are not looked at again
// until they activate; then they run in creation order with the others waiting, once.
TEST_F(LifecycleTest, WaitingFirstFramesRunInCreationOrderOnceTheyActivate) {
    // Three ways to wait: "a" on an inactive object, "b" switched off itself, and "gone" on an
    // object that is destroyed without ever becoming active.
    Object* sleeping = engine.CreateObject("sleeping");
    sleeping->SetActive(false);
    sleeping->AddComponent<Recorder>(journal, "a");
    Object* awake = engine.CreateObject("awake");
    auto* off = awake->AddComponent<Recorder>(journal, "b");
    off->SetEnabled(false);
    Object* doomed = engine.CreateObject("doomed");
    doomed->SetActive(false);
    doomed->AddComponent<Recorder>(journal, "gone");
    engine.RunFrames(3);
    journal.Clear();

    // Woken in the reverse of their creation order, with a component made meanwhile.
    auto* late = awake->AddComponent<Recorder>(journal, "c");
    off->SetEnabled(true);
    sleeping->SetActive(true);
    engine.Destroy(doomed);
    // Drops the create and enable entries that waking "a" has just written, so the list below
    // holds first frames alone. An entry from "gone" would show up here as a failure.
    journal.Clear();
    engine.RunFrame(1.0 / 60);
    EXPECT_EQ(journal.entries, (Entries{"a.first", "b.first", "c.first"}));
    EXPECT_EQ(late->frames, 1);

    // Off and on again: the first frame does not come back.
    journal.Clear();
    sleeping->SetActive(false);
    sleeping->SetActive(true);
    off->SetEnabled(false);
    off->SetEnabled(true);
    engine.RunFrame(1.0 / 60);
    EXPECT_EQ(journal.entries, (Entries{"a.disable", "a.enable", "b.disable", "b.enable"}));
}

// An object switched on by another component's first frame waits for the next pass, and still
// gets its first frame before its first OnFrame.
TEST_F(LifecycleTest, ObjectWokenByAFirstFrameRunsItsFirstFrameBeforeItsFrames) {
    Object* later = engine.CreateObject("later");
    later->SetActive(false);
    auto* r = later->AddComponent<Recorder>(journal, "r");
    engine.RunFrame(1.0 / 60);
    struct Waker : Component {
        Object* target = nullptr;
        void OnFirstFrame() override { target->SetActive(true); }
    };
    // The target is set after the component is added, which is early enough because OnFirstFrame
    // waits for the next RunFrame.
    engine.CreateObject("waker")->AddComponent<Waker>()->target = later;
    journal.Clear();
    engine.RunFrame(1.0 / 60);
    engine.RunFrame(1.0 / 60);
    ASSERT_FALSE(journal.entries.empty());
    EXPECT_EQ(std::count(journal.entries.begin(), journal.entries.end(), "r.first"), 1);
    EXPECT_EQ(journal.entries, (Entries{"r.create", "r.enable", "r.first"}));
    // Two frames ran and both count, so the first frame of r was made up within the same RunFrame
    // that woke it, ahead of that frame's OnFrame calls.
    EXPECT_EQ(r->frames, 2);
}

TEST_F(LifecycleTest, DestroyTakesEffectAtEndOfFrameAndHandlesReadEmpty) {
    Object* o = engine.CreateObject("doomed");
    Object* child = engine.CreateObject("child", o);
    auto* r = o->AddComponent<Recorder>(journal, "r");
    // Handles to the object, its child and its component are taken beforehand, as destroying the
    // object must empty all three.
    Handle<Object> handle = o;
    Handle<Object> childHandle = child;
    Handle<Recorder> componentHandle = r;
    engine.RunFrame(1.0 / 60);
    journal.Clear();

    struct Killer : Component {
        Object* target = nullptr;
        bool sawAliveAfterDestroy = false;
        void OnFrame() override {
            if (!target)
                return;
            engine().Destroy(target);
            sawAliveAfterDestroy = Handle<Object>(target).alive();
            // The object is freed when this frame ends, so the raw pointer must not be kept for a
            // later frame call.
            target = nullptr;
        }
    };
    auto* killer = engine.CreateObject("killer")->AddComponent<Killer>();
    killer->target = o;
    engine.RunFrame(1.0 / 60);

    EXPECT_TRUE(killer->sawAliveAfterDestroy) << "the object lives until the end of the frame";
    EXPECT_FALSE(handle.alive());
    EXPECT_FALSE(childHandle.alive());
    EXPECT_FALSE(componentHandle.alive());
    EXPECT_EQ(handle.get(), nullptr);
    // The component is disabled before it is destroyed. The child has no component and adds no
    // entry.
    EXPECT_EQ(journal.entries, (Entries{"r.disable", "r.destroy"}));
    EXPECT_EQ(engine.Find("doomed"), nullptr);
}

TEST_F(LifecycleTest, HandleToReusedSlotStaysEmpty) {
    Object* a = engine.CreateObject("a");
    Handle<Object> old = a;
    engine.Destroy(a);
    // Without this frame the destroy would still be pending, and the old handle would rightly read
    // alive.
    engine.RunFrame(1.0 / 60);
    Object* b = engine.CreateObject("b");  // likely takes the freed slot
    // A handle must not come to mean a newer object that took over the slot of its own.
    EXPECT_FALSE(old.alive());
    EXPECT_TRUE(Handle<Object>(b).alive());
}

TEST_F(LifecycleTest, LookUpByNameTagPathAndType) {
    Object* root = engine.CreateObject("Canvas");
    Object* panel = engine.CreateObject("Panel", root);
    Object* button = engine.CreateObject("Next", panel);
    button->SetTag("Player");
    auto* r = button->AddComponent<Recorder>(journal, "r");

    EXPECT_EQ(engine.Find("Next"), button);
    EXPECT_EQ(engine.Find("Canvas/Panel/Next"), button);
    EXPECT_EQ(engine.FindWithTag("Player"), button);
    EXPECT_EQ(engine.FindComponent<Recorder>(), r);
    EXPECT_EQ(root->GetComponentInChildren<Recorder>(), r);
    EXPECT_EQ(button->Path(), "Canvas/Panel/Next");

    // Switching off the panel hides the button too, although the button's own flag is still on.
    panel->SetActive(false);
    EXPECT_EQ(engine.Find("Next"), nullptr) << "plain look-ups see active objects only";
    EXPECT_EQ(engine.FindIncludingInactive("Canvas/Panel/Next"), button);
    EXPECT_EQ(engine.FindWithTag("Player"), nullptr);
    EXPECT_EQ(root->GetComponentInChildren<Recorder>(true), r);
}

TEST_F(LifecycleTest, SiblingIndexMovesAChildAndKeepsTheOthersOrder) {
    Object* parent = engine.CreateObject("p");
    Object* a = engine.CreateObject("a", parent);
    Object* b = engine.CreateObject("b", parent);
    Object* c = engine.CreateObject("c", parent);
    // The order goes from a, b, c to c, a, b. Sending a past the end then gives c, b, a, with a at
    // index 2.
    c->SetSiblingIndex(0);
    EXPECT_EQ(parent->child(0), c);
    EXPECT_EQ(parent->child(1), a);
    EXPECT_EQ(parent->child(2), b);
    a->SetSiblingIndex(99);  // past the end: last
    EXPECT_EQ(parent->child(2), a);
    EXPECT_EQ(a->siblingIndex(), 2);
}

TEST_F(LifecycleTest, TransformsComposeThroughParents) {
    Object* parent = engine.CreateObject("p");
    Object* child = engine.CreateObject("c", parent);
    parent->transform().SetLocalPosition({10, 0, 0});
    parent->transform().SetLocalEulerDegrees({0, 90, 0});
    child->transform().SetLocalPosition({0, 0, 1});
    // The quarter turn about y carries the child's local z onto world x, so it stands at 10 + 1 =
    // 11 on x and 0 on z.
    glm::vec3 p = child->transform().position();
    EXPECT_NEAR(p.x, 11.0f, 1e-4f);
    EXPECT_NEAR(p.z, 0.0f, 1e-4f);

    // Given in world space, this puts the child 10 to the left of its parent on x. When the parent
    // then moves to the origin, that offset remains and x reads -10.
    child->transform().SetPosition({0, 5, 0});
    EXPECT_NEAR(child->transform().position().y, 5.0f, 1e-4f);
    parent->transform().SetLocalPosition({0, 0, 0});
    EXPECT_NEAR(child->transform().position().x, -10.0f, 1e-3f)
        << "moving the parent moves the child";

    child->SetParent(nullptr, true);
    EXPECT_NEAR(child->transform().position().x, -10.0f, 1e-3f)
        << "re-parenting keeps the world pose";
}

// The world-to-local matrix is kept until the object or an ancestor moves. After each change it
// must equal the inverse worked out from the world matrix now, and setting a world pose through a
// parent must land where the two separate setters put it.
TEST_F(LifecycleTest, AKeptWorldToLocalFollowsEveryMoveOfTheObjectAndItsAncestors) {
    Object* top = engine.CreateObject("top");
    Object* middle = engine.CreateObject("middle", top);
    Object* leaf = engine.CreateObject("leaf", middle);
    Object* other = engine.CreateObject("other");
    // Away from the origin, so that moving under this parent really changes the world matrix.
    other->transform().SetLocalPosition({-4, 2, 9});
    leaf->transform().SetLocalPosition({0, 0, 1});
    struct Step {
        const char* what;
        std::function<void()> change;
    };
    // The steps build on one another: each starts from the pose and parent left by those before
    // it, so their order matters. All are judged on the middle object, which has both an ancestor
    // and a child.
    const Step steps[] = {
        {"nothing yet", [] {}},
        {"its own position",
         [&] {
             middle->transform().SetLocalPosition({1, 2, 3});
         }},
        {"its own rotation",
         [&] {
             middle->transform().SetLocalEulerDegrees({10, 20, 30});
         }},
        {"its own scale",
         [&] {
             middle->transform().SetLocalScale({2, 1, 0.5f});
         }},
        {"the parent moved",
         [&] {
             top->transform().SetLocalPosition({5, 0, -2});
         }},
        {"the parent turned",
         [&] { top->transform().SetRotation(glm::quat(glm::vec3(0, 1.2f, 0))); }},
        {"the parent scaled",
         [&] {
             top->transform().SetLocalScale({3, 3, 3});
         }},
        {"a world pose set",
         [&] {
             middle->transform().SetPositionAndRotation({7, 8, 9},
                                                        glm::quat(glm::vec3(0.3f, 0, 0)));
         }},
        {"a child moved (not this)",
         [&] {
             leaf->transform().SetLocalPosition({4, 0, 0});
         }},
        {"moved under another parent", [&] { middle->SetParent(other, false); }},
        {"the new parent moved",
         [&] {
             // Follows the re-parenting on purpose: a move of the new parent must now reach the
             // kept matrix as one of the old parent did.
             other->transform().SetLocalPosition({0, -3, 0});
         }},
        {"a root again", [&] { middle->SetParent(nullptr, true); }},
        {"nothing changed", [] {}},
    };
    const glm::vec3 point(0.5f, -2.0f, 11.0f);
    for (const Step& step : steps) {
        // The result is not needed, only the call. It fills the kept matrix, so a change that
        // fails to mark it as outdated leaves a stale one for the checks below.
        middle->transform().worldToLocal();  // kept from before the change
        step.change();
        const Transform& t = middle->transform();
        const glm::mat4 fresh = glm::inverse(t.localToWorld());
        // Compared exactly, without a tolerance, so the kept matrix has to come from the same
        // calculation as the fresh one.
        EXPECT_EQ(t.worldToLocal(), fresh) << step.what;
        EXPECT_EQ(t.InverseTransformPoint(point), glm::vec3(fresh * glm::vec4(point, 1.0f)))
            << step.what;

        // Both at once lands where the position and rotation set one after the other do.
        const glm::vec3 p(1.5f, -0.5f, 2.0f);
        // The four parts have squares adding up to 0.95, so they are normalized to make a valid
        // rotation.
        const glm::quat q = glm::normalize(glm::quat(0.9f, 0.1f, -0.3f, 0.2f));
        // Both children are new in each step and start from the same local pose, so any difference
        // comes from the setters.
        Object* a = engine.CreateObject("a", middle);
        Object* b = engine.CreateObject("b", middle);
        a->transform().SetPositionAndRotation(p, q);
        b->transform().SetPosition(p);
        b->transform().SetRotation(q);
        EXPECT_EQ(a->transform().localPosition(), b->transform().localPosition()) << step.what;
        EXPECT_EQ(a->transform().localRotation(), b->transform().localRotation()) << step.what;
        EXPECT_EQ(a->transform().localToWorld(), b->transform().localToWorld()) << step.what;
        engine.Destroy(a);
        engine.Destroy(b);
        // Completes the two destroys, so the pairs do not pile up under the middle object from
        // step to step.
        engine.RunFrame(1.0 / 60);
    }
}

}  // namespace
}  // namespace sl::test
