// The per-step, per-frame and after-frame calls go only to components that have them, through
// lists the engine keeps as components come and go: no call may be lost, doubled or reordered.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <engine/core/Engine.h>
#include <engine/core/Log.h>

namespace sl {
namespace {

std::vector<std::string> gCalls;

struct Idle : Component {};  // none of the three

struct FrameOnly : Component {
    std::string tag;
    void OnFrame() override { gCalls.push_back("F" + tag); }
};

struct Everything : Component {
    std::string tag;
    void OnPhysicsStep() override { gCalls.push_back("S" + tag); }
    void OnFrame() override { gCalls.push_back("F" + tag); }
    void OnAfterFrame() override { gCalls.push_back("A" + tag); }
};

// Adds a component from its own frame call: it is called from the next frame on.
struct Spawner : Component {
    bool done = false;
    void OnFrame() override {
        gCalls.push_back("Fspawner");
        if (done)
            return;
        done = true;
        object().AddComponent<FrameOnly>()->tag = "spawned";
    }
};

template <class T>
T* Add(Engine& engine, const std::string& tag) {
    auto* c = engine.CreateObject(tag)->AddComponent<T>();
    c->tag = tag;
    return c;
}

TEST(Dispatch, CallsFollowCreationOrderThroughDestroysDisablesAndAdditions) {
    SetLogPrinting(false);
    gCalls.clear();
    Engine engine;
    engine.time().SetPhysicsStepLength(1.0f / 60.0f);  // one step a frame
    Add<Everything>(engine, "a");
    for (int i = 0; i < 5; ++i) engine.CreateObject("idle")->AddComponent<Idle>();
    auto* b = Add<FrameOnly>(engine, "b");
    Add<Everything>(engine, "c");
    Add<FrameOnly>(engine, "d");

    engine.RunFrame(1.0 / 60.0);  // first frames; the idle ones drop out of the lists
    gCalls.clear();
    engine.RunFrame(1.0 / 60.0);
    EXPECT_EQ(gCalls, (std::vector<std::string>{"Sa", "Sc", "Fa", "Fb", "Fc", "Fd", "Aa", "Ac"}));

    // A destroy moves every index (the lists are rebuilt at the end of the frame).
    engine.Destroy(&b->object());
    engine.RunFrame(1.0 / 60.0);
    gCalls.clear();
    engine.RunFrame(1.0 / 60.0);
    EXPECT_EQ(gCalls, (std::vector<std::string>{"Sa", "Sc", "Fa", "Fc", "Fd", "Aa", "Ac"}));

    // Disabled components are skipped and come back in their place.
    auto* c = engine.Find("c")->GetComponent<Everything>();
    c->SetEnabled(false);
    gCalls.clear();
    engine.RunFrame(1.0 / 60.0);
    EXPECT_EQ(gCalls, (std::vector<std::string>{"Sa", "Fa", "Fd", "Aa"}));
    c->SetEnabled(true);
    gCalls.clear();
    engine.RunFrame(1.0 / 60.0);
    EXPECT_EQ(gCalls, (std::vector<std::string>{"Sa", "Sc", "Fa", "Fc", "Fd", "Aa", "Ac"}));

    // Added during a frame call: not called in that pass, then after the others created before it.
    engine.CreateObject("spawner")->AddComponent<Spawner>();
    engine.RunFrame(1.0 / 60.0);
    gCalls.clear();
    engine.RunFrame(1.0 / 60.0);
    engine.RunFrame(1.0 / 60.0);
    const std::vector<std::string> frame = {"Sa",       "Sc",       "Fa", "Fc", "Fd",
                                            "Fspawner", "Fspawned", "Aa", "Ac"};
    std::vector<std::string> twice = frame;
    twice.insert(twice.end(), frame.begin(), frame.end());
    EXPECT_EQ(gCalls, twice);
}

}  // namespace
}  // namespace sl
