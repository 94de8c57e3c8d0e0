#pragma once
// The real "GamePlay" scene from content/, loaded headless: an in-memory store, physics, the
// recording audio backend, both simulated ad networks (instant loads and shows) with configured
// controllers, the online state under the test's control and the log captured.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <ads/AdmobAdsController.h>
#include <ads/VideoNetAdsController.h>
#include <engine/app/Platform.h>
#include <engine/audio/AudioSystem.h>
#include <engine/content/FileSceneSource.h>
#include <engine/core/Assets.h>
#include <engine/core/Engine.h>
#include <engine/core/Log.h>
#include <engine/core/Object.h>
#include <engine/input/InputSystem.h>
#include <engine/physics/PhysicsSystem.h>
#include <engine/store/Store.h>
#include <engine/ui/Button.h>
#include <engine/ui/Image.h>
#include <engine/ui/Text.h>
#include <game/GameAssets.h>
#include <game/GameManager.h>
#include <kit/adsdk/SimulatedAdNetworks.h>
#include <tests/support/Registration.h>

namespace game::test {

inline std::string ContentDir() {
    return std::string(STUNTLINE_SOURCE_DIR) + "/content";
}

inline sl::adsdk::AdSettings InstantAds() {
    sl::adsdk::AdSettings s;
    s.display.appId = "test-app";
    s.display.interstitialUnitId = "test-interstitial";
    s.display.bannerUnitId = "test-banner";
    s.display.rewardedUnitId = "test-rewarded";
    s.display.nativeUnitId = "test-native";
    s.display.simulation.loadSeconds = 0.0;
    s.display.simulation.showSeconds = 0.0;
    s.video.gameId = "test-game";
    s.video.videoPlacements = {"video"};
    s.video.rewardedPlacements = {"rewardedVideo"};
    s.video.simulation.loadSeconds = 0.0;
    s.video.simulation.showSeconds = 0.0;
    return s;
}

inline void SetOnline(sl::Engine& engine, bool online) {
    sl::Platform::Of(engine).SetReachabilityOverride(
        online ? sl::InternetReachability::ViaLocalAreaNetwork
               : sl::InternetReachability::NotReachable);
}

struct GamePlayWorld {
    // Saved values to start from, and whether the ad networks have anything to show.
    struct Options {
        std::vector<std::pair<std::string, int>> saved;
        bool online = true;
        bool admobFill = true;
        bool videoFill = true;
        uint64_t seed = 7;
    };

    GamePlayWorld() : GamePlayWorld(Options{}) {}
    explicit GamePlayWorld(const Options& options)
        : store(InstallStore(options)), engine(Settings(options)), networks(engine, InstantAds()) {
        engine.Provide<sl::Store>(store.get());
        networks.display().core().SetFill(options.admobFill);
        networks.video().core().SetFill(options.videoFill);
        SetOnline(engine, options.online);
        auto* admob = engine.CreateObject("Admob")->AddComponent<AdmobAdsController>();
        admob->interstitialAndroidID = "test-interstitial";
        admob->rewardedVideoAndroidID = "test-rewarded";
        admob->bannerAndroidID = "test-banner";
        auto* video = engine.CreateObject("VideoNet")->AddComponent<VideoNetAdsController>();
        video->gameId = "test-game";
        engine.scenes().AddSource(sl::MakeFileSceneSource(ContentDir() + "/scenes"));
        sl::Status loaded = engine.scenes().LoadNow("GamePlay");
        EXPECT_TRUE(loaded.ok()) << (loaded.ok() ? "" : loaded.error());
        // First frames: first-frame calls, ads loaded.
        engine.RunFrames(3);
    }

    GameManager& gm() {
        GameManager* m = GameManager::instance.get();
        EXPECT_NE(m, nullptr) << "no play controller";
        return *m;
    }
    sl::Object& Get(const std::string& path) {
        sl::Object* o = engine.FindIncludingInactive(path);
        EXPECT_NE(o, nullptr) << "no object " << path;
        return *o;
    }
    bool Active(const std::string& path) { return Get(path).activeInHierarchy(); }
    // Clicks a button of the scene through its content bindings.
    void Press(const std::string& path) {
        auto* b = Get(path).GetComponent<sl::ui::Button>();
        ASSERT_NE(b, nullptr) << path << " is no button";
        b->Click();
    }
    std::string CoinsText() {
        auto* t = Get("Canvas/HUD/CoinsValue").GetComponent<sl::ui::Text>();
        return t ? t->text : std::string("<no text>");
    }
    const sl::Sprite* SpriteOf(const std::string& path) {
        auto* image = Get(path).GetComponent<sl::ui::Image>();
        return image ? image->sprite.get() : nullptr;
    }
    // Fixed 1/60 s frames for this much real time.
    void Simulate(double seconds) { engine.RunFor(seconds); }
    void Frames(int n) { engine.RunFrames(n); }

    sl::Object& car() {
        sl::Object* c = gm().car();
        EXPECT_NE(c, nullptr);
        return *c;
    }
    // The car's own collider, as a trigger sees it.
    sl::Component& CarCollider();
    // Delivers what physics would report when the car enters that trigger.
    void Enter(sl::Object& trigger);
    sl::Object& LevelObject() { return *gm().Levels[static_cast<size_t>(gm().currentLevel)].get(); }
    sl::Object& Finish();
    sl::Object& FailZone();
    sl::Object& CheckPointChild(int n) {
        return *gm().checkPointParent()->child(static_cast<size_t>(n));
    }
    // Captures the first n checkpoints of the level as the car would.
    void CaptureCheckPoints(int n) {
        for (int i = 0; i < n; ++i) Enter(CheckPointChild(i));
    }
    bool CarControlsEnabled();
    // Ads put on screen so far, by format ("interstitial", "rewarded").
    int Shown(const std::string& format) {
        int n = 0;
        for (const auto& ad : networks.display().core().Shown()) n += ad.format == format;
        for (const auto& ad : networks.video().core().Shown()) n += ad.format == format;
        return n;
    }
    int Saved(const std::string& key) { return sl::Store::Of(engine).GetInt(key); }
    int Plays(const std::string& clip) {
        return static_cast<int>(audio.recording()->PlaysOf(clip).size());
    }

    sl::LogCapture log;
    std::unique_ptr<sl::Store> store;
    sl::Engine engine;
    sl::InputSystem input{engine};  // first: the frame's input is read before anything else
    sl::PhysicsSystem physics{engine};
    sl::AudioSystem audio{engine, sl::AudioSettings{sl::AudioBackendKind::Recording}};
    sl::adsdk::SimulatedAdNetworks networks;  // goes before the engine

  private:
    static std::unique_ptr<sl::Store> InstallStore(const Options& options) {
        sl::SetLogPrinting(false);
        GameAssets::isSoundOff = false;
        auto s = sl::Store::OpenInMemory();
        for (const auto& [key, value] : options.saved) s->SetInt(key, value);
        return s;
    }
    static sl::EngineSettings Settings(const Options& options) {
        sl::EngineSettings e = sl::test::WithModules();
        e.seed = options.seed;
        return e;
    }
};

}  // namespace game::test
