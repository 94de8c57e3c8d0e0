#include <app/App.h>
#include <app/Autoplay.h>
#ifdef __EMSCRIPTEN__
#include <app/web/BrowserRun.h>
#endif

#include <chrono>
#include <cstdio>
#include <iostream>
#include <memory>
#include <optional>

#include <ads/AdsClickSound.h>
#include <ads/AdsModule.h>
#include <effects/breakup/BreakupModule.h>
#include <effects/breakup/demo/BreakupDemoModule.h>
#include <engine/app/Platform.h>
#include <engine/app/Settings.h>
#include <engine/audio/AudioModule.h>
#include <engine/audio/AudioSystem.h>
#include <engine/automation/AutomationModule.h>
#include <engine/automation/ScriptDriver.h>
#include <engine/content/Content.h>
#include <engine/core/Assets.h>
#include <engine/core/Engine.h>
#include <engine/core/Log.h>
#include <engine/input/InputModule.h>
#include <engine/input/InputSystem.h>
#include <engine/physics/PhysicsModule.h>
#include <engine/physics/PhysicsSystem.h>
#include <engine/platform/PlatformContext.h>
#include <engine/render/RenderModule.h>
#include <engine/render/RenderQuality.h>
#include <engine/render/RenderSystem.h>
#include <engine/store/Store.h>
#include <engine/ui/UiModule.h>
#include <engine/ui/UiSystem.h>
#include <frontend/FrontendModule.h>
#include <game/GameModule.h>
#include <game/GhostRun.h>
#include <game/RaceClock.h>
#include <game/RewardLedger.h>
#include <game/SaveKeys.h>
#include <game/SaveNotice.h>
#include <game/SoundManager.h>
#include <kit/adsdk/AdSdkModule.h>
#include <kit/adsdk/AdSettings.h>
#include <kit/adsdk/SimulatedAdNetworks.h>
#include <kit/camfilter/CamFilterModule.h>
#include <kit/vehicle/VehicleModule.h>
#include <props/PropsModule.h>

#ifndef STUNTLINE_SOURCE_CONTENT_DIR
#define STUNTLINE_SOURCE_CONTENT_DIR "content"
#endif

namespace sl {

namespace {

// Keeps the WAL small: its checkpoints happen when a scene has loaded, never in the middle of play.
class StoreCheckpoints final : public EngineSystem {
  public:
    explicit StoreCheckpoints(Store& store) : store_(store) {}
    SystemPhase phase() const override { return SystemPhase::Simulation; }
    void OnSceneLoaded(const std::string&) override { store_.Checkpoint(); }

  private:
    Store& store_;
};

std::unique_ptr<Store> OpenStore(const AppOptions& options) {
    std::filesystem::path path = options.savePath.value_or(DefaultStorePath());
    auto store = Store::Open(path);
    if (store)
        return std::move(store.value());
    LogError("STORE: no save file can be used at " + path.string() + " (" + store.error() +
             "); this run keeps its progress in memory only");
    return Store::OpenInMemory();
}

}  // namespace

Result<std::pair<int, int>> ParseFrameSize(std::string_view text) {
    constexpr int kMin = kMinFrameSide, kMax = kMaxFrameSide;
    const std::string expected = "expected WIDTHxHEIGHT in pixels, each " + std::to_string(kMin) +
                                 " to " + std::to_string(kMax) + " (such as 1920x1080), found '" +
                                 std::string(text) + "'";
    size_t x = text.find_first_of("xX");
    if (x == std::string_view::npos)
        return Error{expected};
    auto side = [](std::string_view digits, int& out) {
        if (digits.empty() || digits.size() > 6)
            return false;
        out = 0;
        for (char c : digits) {
            if (c < '0' || c > '9')
                return false;
            out = out * 10 + (c - '0');
        }
        return true;
    };
    int w = 0, h = 0;
    if (!side(text.substr(0, x), w) || !side(text.substr(x + 1), h))
        return Error{expected};
    if (w < kMin || h < kMin || w > kMax || h > kMax)
        return Error{expected};
    return std::pair<int, int>{w, h};
}

void AddAppCommands(Registry& registry);            // AppCommands.cpp
Status AddAutoplayState(ScriptCommands& commands);  // Autoplay.cpp

void RegisterModules(Registry& registry) {
    RegisterAutomation(registry);
    RegisterInput(registry);
    RegisterRender(registry);
    RegisterUi(registry);
    RegisterAudio(registry);
    RegisterPhysics(registry);
    RegisterVehicle(registry);
    RegisterAdSdk(registry);
    RegisterCamFilter(registry);
    RegisterAds(registry);
    breakup::RegisterBreakup(registry);
    game::RegisterGame(registry);
    breakup::RegisterBreakupDemo(registry);
    RegisterProps(registry);
    RegisterFrontend(registry);
    AddAppCommands(registry);
    registry.Check(AddAutoplayState(ScriptCommands::Of(registry)));
}

EngineSettings WithModules() {
    EngineSettings settings;
    settings.modules = &RegisterModules;
    return settings;
}

std::filesystem::path FindContentDir(const char* argv0) {
    std::error_code ec;
    auto exe = std::filesystem::canonical("/proc/self/exe", ec);
    if (ec && argv0)
        exe = std::filesystem::absolute(argv0, ec);
    if (!ec) {
        for (auto dir = exe.parent_path(); !dir.empty() && dir != dir.root_path();
             dir = dir.parent_path()) {
            if (std::filesystem::is_directory(dir / "content" / "scenes"))
                return dir / "content";
        }
    }
    return STUNTLINE_SOURCE_CONTENT_DIR;
}

namespace {

// A name taken twice by two modules stops the app before it runs anything.
bool RegistrationOk(const Engine& engine) {
    if (engine.registration())
        return true;
    std::fprintf(stderr, "stuntline: %s\n", engine.registration().error().c_str());
    return false;
}

// One run of the game: the store, the engine and its systems, from set-up to the report at the
// end. It lives on the heap so that the browser, which calls back once per animation frame long
// after RunApp has returned, can drive the same frames the desktop loop drives.
class AppRun {
  public:
    explicit AppRun(const AppOptions& options) : options_(options) {}
    AppRun(const AppRun&) = delete;
    AppRun& operator=(const AppRun&) = delete;
    ~AppRun() {
        if (engine_) {
            engine_->RemoveSystem(checkpoints_.get());
            // The objects go before the systems their components use.
            engine_->DestroyAllObjects();
        }
        autoplay_.reset();
        driver_.reset();
        saveNotice_.reset();
        rewardLedger_.reset();
        adNetworks_.reset();
        physics_.reset();
        audio_.reset();
        render_.reset();
        platform_.reset();
        ui_.reset();
        input_.reset();
        engine_.reset();
        game::RaceClock::SetReplay(nullptr);
    }

    // Opens everything; a non-zero result is the exit code of a run that cannot start.
    int Start();
    // One frame; false once the run is over (the game quit, the script ended, a frame limit).
    bool Frame();
    // The exit code, after the last frame: script expectations and the autopilot's report.
    int Finish();

  private:
    // Start's steps; those that return an int give the exit code of a run that cannot start.
    int ReadReplay();  // --replay: the run to play back
    void OpenSave();   // the store the run plays on, and where the best runs' ghosts are kept
    int MakeSystems(const Settings& app);  // the window and every system of the run
    void LoadFirstScene(const Settings& app);

    const AppOptions options_;  // a copy: in the browser the run outlives RunApp's caller
    std::optional<AutoplaySaveFile> autoplaySave_;
    std::shared_ptr<game::GhostRun> replay_;  // --replay: the run the gameplay scene plays back
    std::unique_ptr<Store> store_;
    std::unique_ptr<Engine> engine_;
    std::unique_ptr<InputSystem> input_;
    std::unique_ptr<ui::UiSystem> ui_;
    std::unique_ptr<PlatformContext> platform_;  // the window or context render draws on
    std::unique_ptr<RenderSystem> render_;
    std::unique_ptr<AudioSystem> audio_;
    std::unique_ptr<PhysicsSystem> physics_;
    std::unique_ptr<adsdk::SimulatedAdNetworks> adNetworks_;
    std::unique_ptr<game::SaveNotice> saveNotice_;
    std::unique_ptr<game::RewardLedger> rewardLedger_;
    std::unique_ptr<StoreCheckpoints> checkpoints_;
    std::unique_ptr<ScriptDriver> driver_;
    std::unique_ptr<Autoplay> autoplay_;
    int exitCode_ = 0;
    bool fixedClock_ = true;
    std::chrono::steady_clock::time_point last_;
    int64_t frames_ = 0;
};

// Each checked alone: a bad value keeps its default, the others are used.
PlatformDesc PlatformDescFor(const AppOptions& options, const Settings& app) {
    PlatformDesc desc;
    desc.backend = options.backend == Backend::Window      ? PlatformBackendKind::Window
                   : options.backend == Backend::Offscreen ? PlatformBackendKind::Offscreen
                                                           : PlatformBackendKind::Null;
    desc.width =
        options.size
            ? options.size->first
            : static_cast<int>(app.GetIntIn("window.width", kMinFrameSide, kMaxFrameSide, 1280));
    desc.height =
        options.size
            ? options.size->second
            : static_cast<int>(app.GetIntIn("window.height", kMinFrameSide, kMaxFrameSide, 720));
    // -1 or 0: as fast as the display shows frames.
    desc.targetFrameRate =
        static_cast<int>(app.GetIntIn("window.targetFrameRate", -1, kMaxFrameRate, 60));
    return desc;
}

void SetRenderQualityFrom(Engine& engine, const Settings& app) {
    std::string quality = app.GetString("render.quality", "high");
    if (auto q = ParseRenderQuality(quality)) {
        SetRenderQuality(engine, *q);
    } else {
        LogWarning("APP: settings/app.toml: render.quality is \"" + quality +
                   "\"; it is \"low\" or \"high\" (using high)");
        SetRenderQuality(engine, RenderQuality::High);
    }
}

int AppRun::Start() {
    const AppOptions& options = options_;
    // The campaign run plays on a fresh save of its own unless --save names one.
    if (options.autoplay)
        autoplaySave_.emplace(options.savePath);
    if (int failed = ReadReplay(); failed != 0)
        return failed;
    // The engine and its modules first: what is logged from here on (opening the save, say) is
    // in the run's log that scripts read.
    EngineSettings settings = WithModules();
    settings.contentRoot = options.contentDir;
    settings.seed = options.seed != 0 || !replay_ ? options.seed : replay_->seed;
    engine_ = std::make_unique<Engine>(settings);
    Engine& engine = *engine_;
    if (!RegistrationOk(engine))
        return 2;
    OpenSave();

    Platform& services = Platform::Of(engine);
    if (options.offline)
        services.SetReachabilityOverride(InternetReachability::NotReachable);
    services.SetOpensLinks(options.backend == Backend::Window);
    const Settings& app = Settings::Named(engine, "app");
    services.SetApplicationIdentifier(
        app.GetString("applicationIdentifier", services.applicationIdentifier()));

    // Lent for the run: the store outlives the engine (it goes last).
    engine.Provide<Store>(store_.get());
    engine.scenes().AddSource(MakeFileSceneSource(options.contentDir / "scenes"));
    if (int failed = MakeSystems(app); failed != 0)
        return failed;
    LoadFirstScene(app);

    // Headless and offscreen runs advance a fixed 1/60 s of real time per frame, so a run is
    // the same for the same seed; a window runs on the clock.
    fixedClock_ = options.backend != Backend::Window || options.fixedClock;
    // An asynchronous load spreads its work by wall-clock time; a run on the fixed clock does
    // it in one slice instead, so that the same seed gives the same frames on any machine.
    if (fixedClock_)
        engine.scenes().asyncBudgetSeconds = 1e9;
    last_ = std::chrono::steady_clock::now();
    return 0;
}

int AppRun::ReadReplay() {
    // A replay plays on a save of its own in memory: watching a run changes nothing of the
    // player's progress, best times or ghosts.
    if (!options_.replay)
        return 0;
    auto run = game::GhostRun::Load(*options_.replay);
    if (!run) {
        std::fprintf(stderr, "stuntline: %s\n", run.error().c_str());
        return 2;
    }
    replay_ = std::make_shared<game::GhostRun>(std::move(run.value()));
    return 0;
}

void AppRun::OpenSave() {
    const AppOptions& options = options_;
    store_ = replay_         ? Store::OpenInMemory()
             : autoplaySave_ ? autoplaySave_->OpenStore()
                             : OpenStore(options);
    if (replay_) {
        store_->SetInt(game::savekeys::kCurrentLevelNum, replay_->level);
        store_->SetInt(game::savekeys::kLevelsCompleted, replay_->level);
        store_->SetInt(game::savekeys::kSelectedPlayer, replay_->car);
        game::RaceClock::SetReplay(replay_);
        game::ghostfiles::SetFolder({});
    } else if (!options.savePath && !options.autoplay) {
        // The best run of each level: in "ghosts" beside the user's save file, or beside a save
        // file named on the command line as FILE.ghosts (so runs on different saves never mix).
        game::ghostfiles::SetFolder(DefaultStorePath().parent_path() / "ghosts");
    } else if (!store_->path().empty()) {
        game::ghostfiles::SetFolder(store_->path().string() + ".ghosts");
    }
    if (options.record)
        game::RaceClock::SetRecordFile(*options.record);
#ifdef __EMSCRIPTEN__
    WatchStoreCommits(*store_);
#endif
}

int AppRun::MakeSystems(const Settings& app) {
    const AppOptions& options = options_;
    Engine& engine = *engine_;
    // Each system runs in its phase (input, automation, UI, simulation, render, audio), not in
    // the order made here.
    input_ = std::make_unique<InputSystem>(engine);
    ui_ = std::make_unique<ui::UiSystem>(engine);
    PlatformDesc platformDesc = PlatformDescFor(options, app);
    Platform::Of(engine).SetTargetFrameRate(platformDesc.targetFrameRate);
    SetRenderQualityFrom(engine, app);
    auto platform = PlatformContext::Create(engine, platformDesc);
    if (!platform) {
        std::fprintf(stderr, "stuntline: %s\n", platform.error().c_str());
        return 2;
    }
    platform_ = std::move(platform.value());
    auto render = RenderSystem::Create(engine, *platform_, platformDesc);
    if (!render) {
        std::fprintf(stderr, "stuntline: %s\n", render.error().c_str());
        return 2;
    }
    render_ = std::move(render.value());
    AudioSettings audioSettings;
    // Headless runs keep a record of every play instead of using a device.
    audioSettings.backend = options.backend == Backend::Window     ? AudioBackendKind::Device
                            : options.backend == Backend::Headless ? AudioBackendKind::Recording
                                                                   : AudioBackendKind::Silent;
    audio_ = std::make_unique<AudioSystem>(engine, audioSettings);
    physics_ = std::make_unique<PhysicsSystem>(engine);
    // The two ad networks are simulated; in a window their ads are cards a player closes.
    adsdk::SimulatedAdNetworksOptions adOptions;
    // An unattended --autoplay run cannot close ad cards, so its ads end on their own.
    adOptions.interactive = options.backend == Backend::Window && !options.autoplay;
    adNetworks_ = std::make_unique<adsdk::SimulatedAdNetworks>(
        engine, adsdk::AdSettings::FromContent(engine), adOptions);
    SetAdsClickSound(engine, [&engine] {
        game::SoundManager::PlaySound(engine, game::SoundManager::Sound::ButtonClick);
    });
    // Above the ad cards: a failed save or a run without its save file is always seen.
    saveNotice_ = std::make_unique<game::SaveNotice>(engine);
    // Video coins the save refuses are owed and paid when it takes them again.
    rewardLedger_ = std::make_unique<game::RewardLedger>(engine);
    checkpoints_ = std::make_unique<StoreCheckpoints>(*store_);
    engine.AddSystem(checkpoints_.get());

    if (options.script) {
        driver_ = std::make_unique<ScriptDriver>(engine);
        if (Status s = driver_->LoadFile(*options.script); !s) {
            std::fprintf(stderr, "%s\n", s.error().c_str());
            return 2;
        }
    }
    if (options.autoplay)
        autoplay_ = std::make_unique<Autoplay>(engine);
    return 0;
}

void AppRun::LoadFirstScene(const Settings& app) {
    const AppOptions& options = options_;
    Engine& engine = *engine_;
    std::string first = replay_                 ? std::string("GamePlay")
                        : options.scene.empty() ? app.GetString("firstScene", "Splash")
                                                : options.scene;
    if (engine.scenes().HasScene(first)) {
        if (Status s = engine.scenes().LoadNow(first); !s) {
            LogError("APP: the first scene '" + first + "' cannot load: " + s.error());
            exitCode_ = 3;
        }
    } else if (!options.scene.empty() || !options.script) {
        LogError("APP: there is no scene named '" + first + "'");
        exitCode_ = 3;
    }
}

bool AppRun::Frame() {
    Engine& engine = *engine_;
    if (exitCode_ != 0 || engine.quitRequested())
        return false;
    double frameSeconds = 1.0 / 60.0;
    if (!fixedClock_) {
        auto now = std::chrono::steady_clock::now();
        frameSeconds = std::chrono::duration<double>(now - last_).count();
        last_ = now;
    }
    // Game code sets the frame rate through the platform service.
    if (int fps = Platform::Of(engine).targetFrameRate(); fps != render_->targetFrameRate()) {
        render_->SetTargetFrameRate(fps);
    }
    engine.RunFrame(frameSeconds);
    ++frames_;
    if (frames_ == 1 && options_.printFirstFrameTime) {
        const auto now = std::chrono::steady_clock::now().time_since_epoch();
        std::fprintf(stderr, "first frame at %lld\n",
                     static_cast<long long>(
                         std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()));
    }
    if (options_.screenshot && frames_ == options_.screenshotFrame) {
        if (Status s = render_->SaveScreenshot(options_.screenshot->string()); !s) {
            LogError("APP: screenshot failed: " + s.error());
            exitCode_ = 4;
        }
        if (!driver_)
            return false;
    }
    if (options_.maxFrames >= 0 && frames_ >= options_.maxFrames)
        return false;
    return exitCode_ == 0 && !engine.quitRequested();
}

int AppRun::Finish() {
    if (driver_ && driver_->failures() > 0) {
        std::fprintf(stderr, "stuntline: %d expectation(s) failed\n", driver_->failures());
        exitCode_ = 1;
    }
    if (autoplay_) {
        int result = autoplay_->Report(std::cout, std::cerr);
        if (exitCode_ == 0)
            exitCode_ = result;
    }
    return exitCode_;
}

}  // namespace

int RunApp(const AppOptions& options) {
    if (options.checkContent) {
        // An engine of its own: the check reads content through the registered types and
        // loaders, and runs nothing.
        Engine engine(WithModules());
        if (!RegistrationOk(engine))
            return 2;
        engine.assets().SetRoot(options.contentDir);
        return RunContentCheck(engine, options.contentDir, std::cout);
    }

    auto run = std::make_unique<AppRun>(options);
    if (int failed = run->Start(); failed != 0)
        return failed;
#ifdef __EMSCRIPTEN__
    // The browser owns the loop: it calls back once per animation frame and RunApp returns now.
    // The page learns the exit code when the run ends.
    RunBrowserFrames([run = run.get()] { return run->Frame(); },
                     [run = std::shared_ptr<AppRun>(std::move(run))]() mutable {
                         int code = run->Finish();
                         run.reset();
                         return code;
                     });
    return 0;
#else
    while (run->Frame()) {
    }
    return run->Finish();
#endif
}

}  // namespace sl
