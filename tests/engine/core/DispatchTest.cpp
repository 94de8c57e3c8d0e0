// The per-step, per-frame and after-frame calls go only to running components that have them,
// through lists the engine keeps as components come, go, switch on and off and as their objects
// activate: no call may be lost, doubled or reordered, also when a call changes the lists.
#include <gtest/gtest.h>

#include <functional>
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

    // A destroy moves every index.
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

// Has a per-frame call that records nothing: listed like any other.
struct Quiet : Component {
    void OnFrame() override {}
};

// Runs `action` in its frame call, once, when armed.
struct Actor : Component {
    std::string tag;
    std::function<void()> action;
    void OnFrame() override {
        gCalls.push_back("F" + tag);
        if (auto run = std::move(action)) {
            action = nullptr;
            run();
        }
    }
};

// Switched off, a component may keep its entry (skipped) or lose it in a prune (a destroy of
// any listed component prunes): both must come back the same way.
void SwitchedOffFor(Engine& engine, bool pruned, const std::function<void()>& switchOff) {
    Object* doomed = engine.CreateObject("doomed");
    doomed->AddComponent<Quiet>();
    engine.RunFrame(1.0 / 60.0);  // its first frame: listed
    switchOff();
    if (pruned)
        engine.Destroy(doomed);
    engine.RunFrame(1.0 / 60.0);
}

TEST(Dispatch, ComponentsSwitchedBackOnRunInCreationOrder) {
    SetLogPrinting(false);
    for (bool pruned : {false, true}) {
        SCOPED_TRACE(pruned ? "entries pruned while off" : "entries kept while off");
        gCalls.clear();
        Engine engine;
        engine.time().SetPhysicsStepLength(1.0f / 60.0f);
        Add<Everything>(engine, "a");
        Object* parent = engine.CreateObject("p");
        parent->AddComponent<Everything>()->tag = "p";
        engine.CreateObject("c1", parent)->AddComponent<Everything>()->tag = "c1";
        Add<Everything>(engine, "b");
        engine.CreateObject("c2", parent)->AddComponent<Everything>()->tag = "c2";
        auto* d = Add<Everything>(engine, "d");
        engine.RunFrame(1.0 / 60.0);

        SwitchedOffFor(engine, pruned, [&] {
            parent->SetActive(false);
            d->SetEnabled(false);
        });
        gCalls.clear();
        engine.RunFrame(1.0 / 60.0);
        EXPECT_EQ(gCalls, (std::vector<std::string>{"Sa", "Sb", "Fa", "Fb", "Aa", "Ab"}));

        // Back on in the reverse of their creation order: they still run in it.
        d->SetEnabled(true);
        parent->SetActive(true);
        gCalls.clear();
        engine.RunFrame(1.0 / 60.0);
        engine.RunFrame(1.0 / 60.0);
        const std::vector<std::string> frame = {"Sa", "Sp", "Sc1", "Sb", "Sc2", "Sd",
                                                "Fa", "Fp", "Fc1", "Fb", "Fc2", "Fd",
                                                "Aa", "Ap", "Ac1", "Ab", "Ac2", "Ad"};
        std::vector<std::string> twice = frame;
        twice.insert(twice.end(), frame.begin(), frame.end());
        EXPECT_EQ(gCalls, twice) << "each once a frame, in creation order";
    }
}

// A frame call that switches components on or off, or destroys one: the others of the same pass
// are called as the lists stand when the pass reaches them, each at most once.
TEST(Dispatch, ChangesMadeByAFrameCallTakeEffectInTheSamePass) {
    SetLogPrinting(false);
    using Calls = std::vector<std::string>;
    struct Case {
        const char* what;
        std::vector<std::string> offBefore;  // switched off in an earlier frame
        std::function<void(Engine&, std::function<Actor*(const char*)>)> action;  // r does this
        Calls thisFrame, nextFrame;
    };
    auto enable = [](const char* tag, bool on) {
        return [tag, on](Engine&, std::function<Actor*(const char*)> find) {
            find(tag)->SetEnabled(on);
        };
    };
    const Case cases[] = {
        {"switch on one before",
         {"q"},
         enable("q", true),
         {"p", "r", "s", "t"},
         {"p", "q", "r", "s", "t"}},
        {"switch on one after",
         {"s"},
         enable("s", true),
         {"p", "q", "r", "s", "t"},
         {"p", "q", "r", "s", "t"}},
        {"switch on one before and one after",
         {"q", "s"},
         [](Engine&, std::function<Actor*(const char*)> find) {
             find("s")->SetEnabled(true);
             find("q")->SetEnabled(true);
         },
         {"p", "r", "s", "t"},
         {"p", "q", "r", "s", "t"}},
        {"switch off one before",
         {},
         enable("p", false),
         {"p", "q", "r", "s", "t"},
         {"q", "r", "s", "t"}},
        {"switch off one after",
         {},
         enable("s", false),
         {"p", "q", "r", "t"},
         {"p", "q", "r", "t"}},
        {"switch off one before and one after",
         {},
         [](Engine&, std::function<Actor*(const char*)> find) {
             find("q")->SetEnabled(false);
             find("t")->SetEnabled(false);
         },
         {"p", "q", "r", "s"},
         {"p", "r", "s"}},
        {"destroy one after",
         {},
         [](Engine& engine, std::function<Actor*(const char*)> find) {
             engine.Destroy(&find("s")->object());
         },
         {"p", "q", "r", "t"},
         {"p", "q", "r", "t"}},
        {"switch itself off and on",
         {},
         [](Engine&, std::function<Actor*(const char*)> find) {
             find("r")->SetEnabled(false);
             find("r")->SetEnabled(true);
         },
         {"p", "q", "r", "s", "t"},
         {"p", "q", "r", "s", "t"}},
        {"switch one after off and on",
         {},
         [](Engine&, std::function<Actor*(const char*)> find) {
             find("s")->SetEnabled(false);
             find("s")->SetEnabled(true);
         },
         {"p", "q", "r", "s", "t"},
         {"p", "q", "r", "s", "t"}},
        {"switch off the object of one before, on again one after",
         {"t"},
         [](Engine&, std::function<Actor*(const char*)> find) {
             find("q")->object().SetActive(false);
             find("t")->SetEnabled(true);
         },
         {"p", "q", "r", "s", "t"},
         {"p", "r", "s", "t"}},
    };
    auto framed = [](const Calls& tags) {
        Calls out;
        for (const std::string& tag : tags) out.push_back("F" + tag);
        return out;
    };
    for (const Case& c : cases) {
        for (bool pruned : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (pruned ? ", entries pruned" : ", entries kept"));
            gCalls.clear();
            Engine engine;
            std::vector<Actor*> actors;
            for (const char* tag : {"p", "q", "r", "s", "t"})
                actors.push_back(Add<Actor>(engine, tag));
            auto find = [&](const char* tag) -> Actor* {
                for (Actor* a : actors) {
                    if (a->tag == tag)
                        return a;
                }
                ADD_FAILURE() << "no actor " << tag;
                return actors.front();
            };
            engine.RunFrame(1.0 / 60.0);
            SwitchedOffFor(engine, pruned, [&] {
                for (const std::string& tag : c.offBefore) find(tag.c_str())->SetEnabled(false);
            });
            find("r")->action = [&] { c.action(engine, find); };
            gCalls.clear();
            engine.RunFrame(1.0 / 60.0);
            EXPECT_EQ(gCalls, framed(c.thisFrame)) << "the frame of the change";
            gCalls.clear();
            engine.RunFrame(1.0 / 60.0);
            EXPECT_EQ(gCalls, framed(c.nextFrame)) << "the frame after";
        }
    }
}

// A frame call may clear the scene at once: the kept objects after it are still called in
// that pass, the freed ones never again.
TEST(Dispatch, SceneClearedByAFrameCallLeavesTheKeptOnesCalled) {
    SetLogPrinting(false);
    gCalls.clear();
    Engine engine;
    Add<FrameOnly>(engine, "a");
    auto* keeper = Add<Actor>(engine, "k");
    engine.DontDestroyOnLoad(&keeper->object());
    Add<FrameOnly>(engine, "b");
    engine.DontDestroyOnLoad(&Add<FrameOnly>(engine, "c")->object());
    engine.RunFrame(1.0 / 60.0);
    keeper->action = [&] { engine.DestroySceneObjects(); };
    gCalls.clear();
    engine.RunFrame(1.0 / 60.0);
    EXPECT_EQ(gCalls, (std::vector<std::string>{"Fa", "Fk", "Fc"}));
    gCalls.clear();
    engine.RunFrame(1.0 / 60.0);
    EXPECT_EQ(gCalls, (std::vector<std::string>{"Fk", "Fc"}));
}

}  // namespace
}  // namespace sl
