#pragma once
// The real front-end scenes from content/, loaded headless: an in-memory store with the saved
// values a test starts from, input and UI (taps go through the UI's hit tests, as a player's do),
// the recording audio backend (button clicks are counted from it), physics for the gameplay scene
// a level button leads to, and both simulated ad networks with the content's ids, loading and
// showing at once. Links are only recorded.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <engine/app/Platform.h>
#include <engine/app/Settings.h>
#include <engine/audio/AudioRecording.h>
#include <engine/audio/AudioSystem.h>
#include <engine/content/FileSceneSource.h>
#include <engine/core/Assets.h>
#include <engine/core/Engine.h>
#include <engine/core/Log.h>
#include <engine/core/Object.h>
#include <engine/input/Input.h>
#include <engine/input/InputSystem.h>
#include <engine/physics/PhysicsSystem.h>
#include <engine/store/Store.h>
#include <engine/ui/Button.h>
#include <engine/ui/Image.h>
#include <engine/ui/Text.h>
#include <engine/ui/TextLayout.h>
#include <engine/ui/UiSystem.h>
#include <game/GameAssets.h>
#include <kit/adsdk/AdSettings.h>
#include <kit/adsdk/SimulatedAdNetworks.h>
#include <tests/support/Registration.h>

namespace fetest {

inline std::string ContentDir() {
    return std::string(STUNTLINE_SOURCE_DIR) + "/content";
}
inline const char* kClick = "sounds/button_click.wav";

// The app settings of the content folder, as the running engine reads them.
inline const sl::Settings& AppSettings() {
    return sl::Settings::Named(sl::Engine::Current(), "app");
}

struct FrontendWorld {
    struct Options {
        std::string scene;
        std::vector<std::pair<std::string, int>> saved;
        bool online = true;
    };

    explicit FrontendWorld(const Options& options)
        : store(InstallStore(options)), networks(engine, InstantAds(engine)) {
        engine.Provide<sl::Store>(store.get());
        sl::Platform::Of(engine).SetReachabilityOverride(
            options.online ? sl::InternetReachability::ViaLocalAreaNetwork
                           : sl::InternetReachability::NotReachable);
        engine.scenes().AddSource(sl::MakeFileSceneSource(ContentDir() + "/scenes"));
        sl::Status loaded = engine.scenes().LoadNow(options.scene);
        EXPECT_TRUE(loaded.ok()) << (loaded.ok() ? "" : loaded.error());
        // No frame has run yet: the scene is as built, its first-frame calls still to come.
    }
    explicit FrontendWorld(std::string scene, std::vector<std::pair<std::string, int>> saved = {})
        : FrontendWorld(Options{std::move(scene), std::move(saved), true}) {}

    ~FrontendWorld() {
        // The objects go while the systems their components use still exist.
        engine.DestroyAllObjects();
    }

    sl::Object* Find(const std::string& path) { return engine.FindIncludingInactive(path); }
    sl::Object& Get(const std::string& path) {
        sl::Object* o = Find(path);
        // gtest reports the exception as the test's failure.
        if (!o)
            throw std::runtime_error("no object " + path + " in " + scene());
        return *o;
    }
    bool Active(const std::string& path) { return Get(path).activeInHierarchy(); }
    float Fill(const std::string& path) {
        auto* image = Get(path).GetComponent<sl::ui::Image>();
        EXPECT_NE(image, nullptr) << path << " has no image";
        return image ? image->fillAmount() : -1.0f;
    }
    std::string TextOf(const std::string& path) {
        auto* t = Get(path).GetComponent<sl::ui::Text>();
        return t ? t->text : std::string("<no text>");
    }
    bool Interactable(const std::string& path) {
        auto* b = Get(path).GetComponent<sl::ui::Button>();
        EXPECT_NE(b, nullptr) << path << " is no button";
        return b && b->interactable;
    }
    // A player's tap on the button: it must be shown, interactable and not covered.
    sl::Status Tap(const std::string& path) { return ui.PressButton(Get(path)); }
    void Press(const std::string& path) {
        sl::Status s = Tap(path);
        EXPECT_TRUE(s.ok()) << "pressing " << path << ": " << (s.ok() ? "" : s.error());
    }

    const std::string& scene() { return engine.scenes().activeSceneName(); }
    // Fixed 1/60 s frames.
    void Frames(int n) { engine.RunFrames(n); }
    void Simulate(double seconds) { engine.RunFor(seconds); }
    // Runs frames until `name` is the scene or `maxSeconds` have passed; the frames it took.
    int RunUntilScene(const std::string& name, double maxSeconds = 10.0) {
        int frames = 0;
        while (scene() != name && frames < static_cast<int>(maxSeconds * 60.0)) {
            engine.RunFrame(1.0 / 60.0);
            ++frames;
        }
        EXPECT_EQ(scene(), name) << "after " << frames << " frames";
        return frames;
    }

    int Saved(const std::string& key) { return sl::Store::Of(engine).GetInt(key); }
    int Clicks() { return static_cast<int>(audio.recording()->PlaysOf(kClick).size()); }
    // Ads put on screen so far, by format ("interstitial", "rewarded", "banner").
    int Shown(const std::string& format) {
        int n = 0;
        for (const auto& ad : networks.display().core().Shown()) n += ad.format == format;
        for (const auto& ad : networks.video().core().Shown()) n += ad.format == format;
        return n;
    }
    std::vector<game::GameAssets::CarData>& Cars() {
        EXPECT_TRUE(game::GameAssets::instance) << "no registry";
        return game::GameAssets::instance->carDataArray;
    }

    sl::LogCapture log;
    std::unique_ptr<sl::Store> store;
    sl::Engine engine{sl::test::WithModules()};
    sl::InputSystem input{engine};  // first: every other system sees this frame's input
    sl::ui::UiSystem ui{engine};
    sl::PhysicsSystem physics{engine};
    sl::AudioSystem audio{engine, sl::AudioSettings{sl::AudioBackendKind::Recording}};
    sl::adsdk::SimulatedAdNetworks networks;  // goes before the engine

    // The content's ad ids (the scenes' controllers use them), with instant loads and shows.
    static sl::adsdk::AdSettings InstantAds(sl::Engine& engine) {
        sl::adsdk::AdSettings s = sl::adsdk::AdSettings::FromContent(engine);
        s.display.simulation.loadSeconds = 0.0;
        s.display.simulation.showSeconds = 0.0;
        s.video.simulation.loadSeconds = 0.0;
        s.video.simulation.showSeconds = 0.0;
        return s;
    }

  private:
    static std::unique_ptr<sl::Store> InstallStore(const Options& options) {
        sl::SetLogPrinting(false);
        game::GameAssets::isSoundOff = false;
        auto s = sl::Store::OpenInMemory();
        for (const auto& [key, value] : options.saved) s->SetInt(key, value);
        return s;
    }
};

// Whether two screen rectangles share any area (touching edges do not).
inline bool Overlap(const sl::ui::Rect& a, const sl::ui::Rect& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height &&
           b.y < a.y + a.height;
}

// Where a label's words are drawn on screen: its glyphs laid out as the label lays them out.
inline sl::ui::Rect Ink(sl::ui::Text& t, const sl::ui::Rect& drawn, float scale) {
    sl::ui::TextLayoutSettings s;
    s.pixelSize = sl::Font::ClampPixelSize(t.fontSize * scale);
    s.alignment = t.alignment;
    s.wrap = t.wrap;
    sl::ui::TextLayoutResult l =
        sl::ui::LayoutText(*t.drawFont(), t.text, drawn.size(), drawn.min(), s);
    glm::vec2 lo(1e9f), hi(-1e9f);
    for (const auto& g : l.glyphs) {
        if (g.rect.empty())
            continue;
        lo = glm::min(lo, drawn.min() + g.rect.min());
        hi = glm::max(hi, drawn.min() + g.rect.max());
    }
    return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

// Every saved value, to start a later launch from (the player closed the game and came back).
inline std::vector<std::pair<std::string, int>> SavedValues() {
    std::vector<std::pair<std::string, int>> out;
    for (const auto& [k, v] : sl::Store::Of(sl::Engine::Current()).All()) out.emplace_back(k, v);
    return out;
}

}  // namespace fetest
