// What an engine keeps is its own: a setting made in one engine is gone for the next one, which
// starts from the defaults (only one engine runs at a time, so "the next" is the only other).
#include <app/App.h>

#include <functional>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include <engine/app/Platform.h>
#include <engine/audio/AudioListener.h>
#include <engine/core/Engine.h>
#include <engine/core/Handle.h>
#include <engine/core/Log.h>
#include <engine/core/Object.h>
#include <engine/render/ParticleSystem.h>
#include <engine/render/RenderQuality.h>
#include <engine/ui/Font.h>

namespace sl {
namespace {

struct Piece {
    const char* what;
    std::function<void(Engine&)> set;        // away from the default
    std::function<bool(Engine&)> atDefault;  // what a new engine reads
};

const Piece kPieces[] = {
    {"render quality", [](Engine& e) { SetRenderQuality(e, RenderQuality::Low); },
     [](Engine& e) { return CurrentRenderQuality(e) == RenderQuality::High; }},
    {"particle gravity",
     [](Engine& e) {
         ParticleSystem::SetGravity(e, {0.0f, -1.62f, 0.0f});
     },
     [](Engine& e) { return ParticleSystem::Gravity(e) == glm::vec3(0.0f, -9.81f, 0.0f); }},
    {"listener volume", [](Engine& e) { AudioListener::SetVolume(e, 0.25f); },
     [](Engine& e) { return AudioListener::volume(e) == 1.0f; }},
    {"listener pause", [](Engine& e) { AudioListener::SetPause(e, true); },
     [](Engine& e) { return !AudioListener::paused(e); }},
    // Overridden to what the machine does not report, so the override shows.
    {"reachability override",
     [](Engine& e) {
         bool machineOnline = Platform().IsOnline();
         Platform::Of(e).SetReachabilityOverride(machineOnline
                                                     ? InternetReachability::NotReachable
                                                     : InternetReachability::ViaLocalAreaNetwork);
     },
     [](Engine& e) { return Platform::Of(e).IsOnline() == Platform().IsOnline(); }},
    {"links asked for", [](Engine& e) { (void)Platform::Of(e).OpenUrl("https://example.org/a"); },
     [](Engine& e) { return Platform::Of(e).requestedUrls().empty(); }},
    {"application identifier",
     [](Engine& e) { Platform::Of(e).SetApplicationIdentifier("org.example.other"); },
     [](Engine& e) {
         return Platform::Of(e).applicationIdentifier() == Platform().applicationIdentifier();
     }},
    {"target frame rate", [](Engine& e) { Platform::Of(e).SetTargetFrameRate(30); },
     [](Engine& e) { return Platform::Of(e).targetFrameRate() == -1; }},
};

TEST(EngineState, ASettingOfOneEngineIsNotSeenByTheNext) {
    SetLogPrinting(false);
    for (const Piece& p : kPieces) {
        SCOPED_TRACE(p.what);
        {
            Engine first{WithModules()};
            ASSERT_TRUE(p.atDefault(first)) << "a new engine starts at the default";
            p.set(first);
            ASSERT_FALSE(p.atDefault(first)) << "the setting took";
        }
        Engine second{WithModules()};
        EXPECT_TRUE(p.atDefault(second));
    }
    SetLogPrinting(true);
}

// A handle kept from an engine that is gone reads as empty in the next one, even where the next
// engine's object sits in the same slot.
TEST(EngineState, AHandleFromTheEngineBeforeReadsEmpty) {
    Handle<Object> kept;
    HandleId keptId{};
    {
        Engine first{WithModules()};
        Object* o = first.CreateObject("First");
        kept = o;
        keptId = o->handleId();
        ASSERT_EQ(kept.get(), o);
    }
    Engine second{WithModules()};
    Object* other = second.CreateObject("Second");
    ASSERT_EQ(other->handleId().index, keptId.index) << "the same slot, so only the tag tells";
    EXPECT_EQ(kept.get(), nullptr);
    EXPECT_EQ(second.handles().Resolve(keptId), nullptr);
    EXPECT_EQ(second.handles().liveCount(), 1u) << "none of the first engine's slots are here";
}

// Each engine reads the default font for itself (the first engine's is not handed to the next).
TEST(EngineState, EachEngineReadsItsOwnDefaultFont) {
    SetLogPrinting(false);
    std::shared_ptr<Font> fromFirst;
    {
        Engine first{WithModules()};
        auto f = Font::Default(first);
        ASSERT_TRUE(f) << f.error();
        fromFirst = f.value();
        EXPECT_EQ(Font::Default(first).value(), fromFirst) << "kept within an engine";
    }
    Engine second{WithModules()};
    auto f = Font::Default(second);
    ASSERT_TRUE(f) << f.error();
    EXPECT_NE(f.value(), fromFirst);
    SetLogPrinting(true);
}

}  // namespace
}  // namespace sl
