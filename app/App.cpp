#include <app/App.h>
#include <app/Autoplay.h>

#include <chrono>
#include <cstdio>
#include <iostream>
#include <thread>

#include <ads/AdsClickSound.h>
#include <engine/app/Platform.h>
#include <engine/audio/AudioSystem.h>
#include <engine/input/InputSystem.h>
#include <engine/physics/PhysicsSystem.h>
#include <engine/render/RenderQuality.h>
#include <engine/render/RenderSystem.h>
#include <engine/ui/UiSystem.h>
#include <game/SoundManager.h>
#include <kit/adsdk/AdSettings.h>
#include <kit/adsdk/SimulatedAdNetworks.h>
#include <engine/app/Settings.h>
#include <engine/automation/ScriptDriver.h>
#include <engine/content/Content.h>
#include <engine/core/Assets.h>
#include <engine/core/Engine.h>
#include <engine/core/Log.h>
#include <engine/store/Store.h>

#ifndef STUNTLINE_SOURCE_CONTENT_DIR
#define STUNTLINE_SOURCE_CONTENT_DIR "content"
#endif

namespace sl {

namespace {

// Keeps the WAL small: its checkpoints happen when a scene has loaded, never in the middle of play.
class StoreCheckpoints final : public EngineSystem {
public:
    void OnSceneLoaded(const std::string&) override { Store::Current().Checkpoint(); }
};

std::unique_ptr<Store> OpenStore(const AppOptions& options) {
    std::filesystem::path path = options.savePath.value_or(DefaultStorePath());
    auto store = Store::Open(path);
    if (store) return std::move(store.value());
    LogError("STORE: no save file can be used at " + path.string() + " (" + store.error() +
             "); this run keeps its progress in memory only");
    return Store::OpenInMemory();
}

}  // namespace

std::filesystem::path FindContentDir(const char* argv0) {
    std::error_code ec;
    auto exe = std::filesystem::canonical("/proc/self/exe", ec);
    if (ec && argv0) exe = std::filesystem::absolute(argv0, ec);
    if (!ec) {
        for (auto dir = exe.parent_path(); !dir.empty() && dir != dir.root_path(); dir = dir.parent_path()) {
            if (std::filesystem::is_directory(dir / "content" / "scenes")) return dir / "content";
        }
    }
    return STUNTLINE_SOURCE_CONTENT_DIR;
}

int RunApp(const AppOptions& options) {
    Assets::Shared().SetRoot(options.contentDir);
    if (options.checkContent) return RunContentCheck(options.contentDir, std::cout);

    // The campaign run plays on a fresh save of its own unless --save names one.
    std::optional<AutoplaySaveFile> autoplaySave;
    if (options.autoplay) autoplaySave.emplace(options.savePath);
    std::unique_ptr<Store> store = autoplaySave ? autoplaySave->OpenStore() : OpenStore(options);
    Store::SetCurrent(store.get());

    if (options.offline) Platform::SetReachabilityOverride(InternetReachability::NotReachable);
    Platform::SetOpensLinks(options.backend == Backend::Window);
    const Settings& app = Settings::Named("app");
    Platform::SetApplicationIdentifier(app.GetString("applicationIdentifier", Platform::applicationIdentifier()));

    int exitCode = 0;
    {
        EngineSettings settings;
        settings.seed = options.seed;
        Engine engine(settings);
        engine.scenes().AddSource(MakeFileSceneSource(options.contentDir / "scenes"));

        // Input first: every other system sees this frame's input state.
        InputSystem input(engine);
        // The UI lays out and takes taps before the renderer draws its triangles.
        ui::UiSystem uiSystem(engine);
        RenderSystemDesc renderDesc;
        renderDesc.backend = options.backend == Backend::Window      ? RenderBackendKind::Window
                             : options.backend == Backend::Offscreen ? RenderBackendKind::Offscreen
                                                                     : RenderBackendKind::Null;
        renderDesc.width = static_cast<int>(app.GetInt("window.width", 1280));
        renderDesc.height = static_cast<int>(app.GetInt("window.height", 720));
        renderDesc.targetFrameRate = static_cast<int>(app.GetInt("window.targetFrameRate", 60));
        Platform::SetTargetFrameRate(renderDesc.targetFrameRate);
        std::string quality = app.GetString("render.quality", "high");
        if (auto q = ParseRenderQuality(quality)) {
            SetRenderQuality(*q);
        } else {
            LogWarning("APP: settings/app.toml: render.quality is \"" + quality + "\"; it is \"low\" or \"high\" (using high)");
            SetRenderQuality(RenderQuality::High);
        }
        auto render = RenderSystem::Create(engine, renderDesc);
        if (!render) {
            std::fprintf(stderr, "stuntline: %s\n", render.error().c_str());
            Store::SetCurrent(nullptr);
            return 2;
        }
        AudioSettings audioSettings;
        // Headless runs keep a record of every play instead of using a device.
        audioSettings.backend = options.backend == Backend::Window ? AudioBackendKind::Device
                                : options.backend == Backend::Headless ? AudioBackendKind::Recording
                                                                       : AudioBackendKind::Silent;
        AudioSystem audio(engine, audioSettings);
        PhysicsSystem physics(engine);
        // The two ad networks are simulated; in a window their ads are cards a player closes.
        adsdk::SimulatedAdNetworksOptions adOptions;
        // An unattended --autoplay run cannot close ad cards, so its ads end on their own.
        adOptions.interactive = options.backend == Backend::Window && !options.autoplay;
        adsdk::SimulatedAdNetworks adNetworks(engine, adsdk::AdSettings::FromContent(), adOptions);
        SetAdsClickSound([] { SoundManager::PlaySound(SoundManager::Sound::ButtonClick); });
        StoreCheckpoints checkpoints;
        engine.AddSystem(&checkpoints);

        std::unique_ptr<ScriptDriver> driver;
        if (options.script) {
            driver = std::make_unique<ScriptDriver>(engine);
            if (Status s = driver->LoadFile(*options.script); !s) {
                std::fprintf(stderr, "%s\n", s.error().c_str());
                Store::SetCurrent(nullptr);
                return 2;
            }
        }

        std::unique_ptr<Autoplay> autoplay;
        if (options.autoplay) autoplay = std::make_unique<Autoplay>(engine);

        std::string first = options.scene.empty() ? app.GetString("firstScene", "Splash") : options.scene;
        if (engine.scenes().HasScene(first)) {
            if (Status s = engine.scenes().LoadNow(first); !s) {
                LogError("APP: the first scene '" + first + "' cannot load: " + s.error());
                exitCode = 3;
            }
        } else if (!options.scene.empty() || !options.script) {
            LogError("APP: there is no scene named '" + first + "'");
            exitCode = 3;
        }

        // Headless and offscreen runs advance a fixed 1/60 s of real time per frame, so a run is
        // the same for the same seed; a window runs on the clock.
        const bool fixedClock = options.backend != Backend::Window;
        // An asynchronous load spreads its work by wall-clock time; a run on the fixed clock does
        // it in one slice instead, so that the same seed gives the same frames on any machine.
        if (fixedClock) engine.scenes().asyncBudgetSeconds = 1e9;
        const double fixedFrame = 1.0 / 60.0;
        auto last = std::chrono::steady_clock::now();
        int64_t frames = 0;
        while (exitCode == 0 && !engine.quitRequested()) {
            double frameSeconds = fixedFrame;
            if (!fixedClock) {
                auto now = std::chrono::steady_clock::now();
                frameSeconds = std::chrono::duration<double>(now - last).count();
                last = now;
            }
            // Game code sets the frame rate through the platform service.
            if (Platform::targetFrameRate() != render.value()->targetFrameRate()) {
                render.value()->SetTargetFrameRate(Platform::targetFrameRate());
            }
            engine.RunFrame(frameSeconds);
            ++frames;
            if (options.screenshot && frames == options.screenshotFrame) {
                if (Status s = render.value()->SaveScreenshot(options.screenshot->string()); !s) {
                    LogError("APP: screenshot failed: " + s.error());
                    exitCode = 4;
                }
                if (!driver) break;
            }
            if (options.maxFrames >= 0 && frames >= options.maxFrames) break;
        }
        if (driver && driver->failures() > 0) {
            std::fprintf(stderr, "stuntline: %d expectation(s) failed\n", driver->failures());
            exitCode = 1;
        }
        if (autoplay) {
            int result = autoplay->Report(std::cout, std::cerr);
            if (exitCode == 0) exitCode = result;
        }
        engine.RemoveSystem(&checkpoints);
        // The objects go before the systems their components use.
        engine.DestroyAllObjects();
    }
    Store::SetCurrent(nullptr);
    return exitCode;
}

}  // namespace sl
