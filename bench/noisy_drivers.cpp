// The driver table: every level of the campaign driven by drivers that drive like people (see
// kit/vehicle/HumanDriver.h): throttle only, the autopilot late and wandering on analog controls,
// and the same on on/off keys, each with several seeds, in the real gameplay scene with real
// physics, headless and offline. For each level and driver: the share of runs that reach the
// finish without a fall, the falls, the runs that ran out of time, the longest time the car
// stood pinned (under 0.5 m/s on the course, with the throttle held, not at the finish) and how
// often the game had to put the car back (CarRescue).
//
//   build/release/bench/noisy_drivers [--seeds 10] [--jobs 8] [--levels 0-14] [--markdown] [--runs]
//
// Exits 1 when any run stood pinned for more than 3 s (the game's CarRescue puts a car back
// after 3 s, so a run that stood pinned for longer shows a car the rescue missed). Runs are
// spread over --jobs processes (the engine runs one world at a time per process).
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <ads/AdsModule.h>
#include <engine/app/Platform.h>
#include <engine/audio/AudioModule.h>
#include <engine/audio/AudioSystem.h>
#include <engine/automation/AutomationModule.h>
#include <engine/content/FileSceneSource.h>
#include <engine/core/Assets.h>
#include <engine/core/Engine.h>
#include <engine/core/Log.h>
#include <engine/core/Object.h>
#include <engine/core/Registry.h>
#include <engine/input/InputModule.h>
#include <engine/input/InputSystem.h>
#include <engine/physics/PhysicsModule.h>
#include <engine/physics/PhysicsSystem.h>
#include <engine/physics/Rigidbody.h>
#include <engine/render/RenderModule.h>
#include <engine/store/Store.h>
#include <engine/ui/UiModule.h>
#include <game/CarRescue.h>
#include <game/CourseBuilder.h>
#include <game/GameAutopilot.h>
#include <game/GameManager.h>
#include <game/GameModule.h>
#include <kit/adsdk/AdSdkModule.h>
#include <kit/adsdk/SimulatedAdNetworks.h>
#include <kit/vehicle/CarController.h>
#include <kit/vehicle/HumanDriver.h>
#include <kit/vehicle/VehicleModule.h>
#include <props/PropsModule.h>

namespace {

using sl::vehicle::DriverStyle;

constexpr DriverStyle kStyles[] = {DriverStyle::ThrottleOnly, DriverStyle::Noisy,
                                   DriverStyle::Keys};
constexpr const char* kStyleNames[] = {"throttle only", "noisy", "keys"};
constexpr float kPinnedSpeed = 0.5f;  // m/s

enum class Outcome : int { Finished = 0, Fell = 1, OutOfTime = 2 };

struct Run {
    int level = 0;
    int style = 0;
    int seed = 0;
    Outcome outcome = Outcome::OutOfTime;
    double seconds = 0.0;  // game time to the end of the run
    double pinned = 0.0;   // longest stretch pinned, s of game time
    int rescues = 0;
};

// The car the campaign would have on this level (the autoplay buys them after levels 4, 7, 12).
void RegisterModules(sl::Registry& registry) {
    sl::RegisterAutomation(registry);
    sl::RegisterInput(registry);
    sl::RegisterRender(registry);
    sl::RegisterUi(registry);
    sl::RegisterAudio(registry);
    sl::RegisterPhysics(registry);
    sl::RegisterVehicle(registry);
    sl::RegisterAdSdk(registry);
    RegisterAds(registry);
    game::RegisterGame(registry);
    RegisterProps(registry);
}

sl::EngineSettings ModulesSettings() {
    sl::EngineSettings settings;
    settings.modules = &RegisterModules;
    settings.contentRoot = std::string(STUNTLINE_SOURCE_DIR) + "/content";
    return settings;
}

int CampaignCar(int level) {
    return level < 4 ? 0 : level < 7 ? 1 : level < 12 ? 2 : 3;
}

Run Drive(int level, int style, int seed, float noise, float reaction) {
    Run r{level, style, seed};
    auto store = sl::Store::OpenInMemory();
    store->SetInt("CurrentLevelNum", level);
    store->SetInt("LevelsCompleted", level);
    store->SetInt("SelectedPlayer", CampaignCar(level));
    for (int car = 1; car <= CampaignCar(level); ++car)
        store->SetInt("Car" + std::to_string(car) + "Bought", 1);
    {
        sl::EngineSettings settings = ModulesSettings();
        settings.seed = static_cast<uint64_t>(seed);
        sl::Engine engine(settings);
        sl::Platform::Of(engine).SetReachabilityOverride(sl::InternetReachability::NotReachable);
        engine.Provide<sl::Store>(store.get());
        sl::InputSystem input(engine);
        sl::PhysicsSystem physics(engine);
        sl::AudioSystem audio(engine, sl::AudioSettings{sl::AudioBackendKind::Silent});
        sl::adsdk::SimulatedAdNetworks ads(engine, sl::adsdk::AdSettings{});
        engine.scenes().AddSource(
            sl::MakeFileSceneSource(std::string(STUNTLINE_SOURCE_DIR) + "/content/scenes"));
        if (sl::Status loaded = engine.scenes().LoadNow("GamePlay"); !loaded) {
            std::fprintf(stderr, "noisy_drivers: GamePlay does not load: %s\n",
                         loaded.error().c_str());
            std::exit(2);
        }
        engine.RunFrames(3);
        game::GameManager* gm = game::GameManager::instance.get();
        sl::Object* car = gm ? gm->car() : nullptr;
        if (!car) {
            std::fprintf(stderr, "noisy_drivers: level %d has no car\n", level);
            std::exit(2);
        }
        if (kStyles[style] != DriverStyle::ThrottleOnly)
            game::SetGameAutopilot(true);
        auto* driver = car->AddComponent<sl::vehicle::HumanDriver>();
        driver->style = kStyles[style];
        driver->seed = static_cast<uint32_t>(seed * 7919 + level * 104729 + style);
        if (noise >= 0.0f)
            driver->steerNoise = noise;
        if (reaction >= 0.0f)
            driver->reactionTime = reaction;
        auto* controller = car->GetComponent<sl::vehicle::CarController>();
        auto* body = car->GetComponent<sl::Rigidbody>();
        game::CarRescue* rescue = engine.FindComponent<game::CarRescue>(true);
        auto* builder = gm->Levels[static_cast<size_t>(level)]->GetComponent<game::CourseBuilder>();
        const double limit = 2.0 * static_cast<double>(builder->course->timeLimit) + 10.0;
        const double start = engine.time().time();
        double pinnedNow = 0.0, last = start;
        while (gm->currentState == game::GameState::Playing &&
               engine.time().time() - start < limit) {
            engine.RunFrames(1);
            double now = engine.time().time();
            bool onCourse =
                gm->currentState == game::GameState::Playing && controller->isActiveAndEnabled();
            bool pinned = onCourse && glm::length(body->velocity()) < kPinnedSpeed &&
                          std::abs(controller->appliedInput().throttle) > 0.1f &&
                          !(rescue && rescue->rescuing());
            pinnedNow = pinned ? pinnedNow + (now - last) : 0.0;
            r.pinned = std::max(r.pinned, pinnedNow);
            last = now;
            // A fall offline goes straight to the fail panel; the revive offer needs a video.
            if (!controller->isActiveAndEnabled() && gm->currentState == game::GameState::Playing)
                break;
        }
        r.seconds = engine.time().time() - start;
        r.outcome =
            gm->currentState == game::GameState::LevelComplete ||
                    gm->currentState == game::GameState::GameComplete
                ? Outcome::Finished
            : gm->currentState == game::GameState::Failed || !controller->isActiveAndEnabled()
                ? Outcome::Fell
                : Outcome::OutOfTime;
        r.rescues = rescue ? rescue->rescues() : 0;
        engine.DestroyAllObjects();
    }
    return r;
}

struct Options {
    float noise = -1.0f, reaction = -1.0f;  // the drivers' own when below 0
    int seeds = 10;
    int jobs = 8;
    int firstLevel = 0, lastLevel = 14;
    bool markdown = false;
    bool runs = false;
};

bool ParseOptions(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&](int& out) {
            if (i + 1 >= argc)
                return false;
            out = std::atoi(argv[++i]);
            return true;
        };
        if (a == "--seeds") {
            if (!value(o.seeds) || o.seeds < 1)
                return false;
        } else if (a == "--jobs") {
            if (!value(o.jobs) || o.jobs < 1)
                return false;
        } else if (a == "--levels" && i + 1 < argc) {
            std::string range = argv[++i];
            size_t dash = range.find('-');
            o.firstLevel = std::atoi(range.substr(0, dash).c_str());
            o.lastLevel = dash == std::string::npos ? o.firstLevel
                                                    : std::atoi(range.substr(dash + 1).c_str());
            if (o.firstLevel < 0 || o.lastLevel > 14 || o.firstLevel > o.lastLevel)
                return false;
        } else if (a == "--noise" && i + 1 < argc) {
            o.noise = static_cast<float>(std::atof(argv[++i]));
        } else if (a == "--reaction" && i + 1 < argc) {
            o.reaction = static_cast<float>(std::atof(argv[++i]));
        } else if (a == "--markdown") {
            o.markdown = true;
        } else if (a == "--runs") {
            o.runs = true;
        } else {
            return false;
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    if (!ParseOptions(argc, argv, o)) {
        std::fprintf(stderr,
                     "usage: %s [--seeds N] [--jobs N] [--levels A-B] [--noise SHARE] [--reaction "
                     "S] [--markdown] [--runs]\n",
                     argv[0]);
        return 2;
    }
    if (sl::Engine check{ModulesSettings()}; !check.registration()) {
        std::fprintf(stderr, "%s\n", check.registration().error().c_str());
        return 2;
    }
    sl::SetLogPrinting(false);

    struct Job {
        int level, style, seed;
    };
    std::vector<Job> todo;
    for (int level = o.firstLevel; level <= o.lastLevel; ++level) {
        for (int style = 0; style < 3; ++style) {
            for (int seed = 1; seed <= o.seeds; ++seed) todo.push_back({level, style, seed});
        }
    }
    // Each worker drives every jobs-th run and reports one line per run through its pipe.
    std::vector<Run> runs;
    std::vector<std::pair<pid_t, FILE*>> workers;
    int jobs = std::min<int>(o.jobs, static_cast<int>(todo.size()));
    for (int k = 0; k < jobs; ++k) {
        int fds[2];
        if (pipe(fds) != 0)
            return 2;
        pid_t pid = fork();
        if (pid < 0)
            return 2;
        if (pid == 0) {
            close(fds[0]);
            FILE* out = fdopen(fds[1], "w");
            for (size_t i = static_cast<size_t>(k); i < todo.size();
                 i += static_cast<size_t>(jobs)) {
                Run r = Drive(todo[i].level, todo[i].style, todo[i].seed, o.noise, o.reaction);
                std::fprintf(out, "%d %d %d %d %.3f %.3f %d\n", r.level, r.style, r.seed,
                             static_cast<int>(r.outcome), r.seconds, r.pinned, r.rescues);
                std::fflush(out);
            }
            std::fclose(out);
            _exit(0);
        }
        close(fds[1]);
        workers.push_back({pid, fdopen(fds[0], "r")});
    }
    for (auto& [pid, in] : workers) {
        Run r;
        int outcome = 0;
        while (std::fscanf(in, "%d %d %d %d %lf %lf %d", &r.level, &r.style, &r.seed, &outcome,
                           &r.seconds, &r.pinned, &r.rescues) == 7) {
            r.outcome = static_cast<Outcome>(outcome);
            runs.push_back(r);
        }
        std::fclose(in);
        int status = 0;
        waitpid(pid, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            std::fprintf(stderr, "noisy_drivers: a worker failed\n");
            return 2;
        }
    }
    if (runs.size() != todo.size()) {
        std::fprintf(stderr, "noisy_drivers: %zu of %zu runs reported\n", runs.size(), todo.size());
        return 2;
    }
    std::sort(runs.begin(), runs.end(), [](const Run& a, const Run& b) {
        return std::tie(a.level, a.style, a.seed) < std::tie(b.level, b.style, b.seed);
    });
    if (o.runs) {
        for (const Run& r : runs) {
            std::printf("level %2d %-13s seed %2d: %-11s %5.1f s, pinned %.1f s, rescues %d\n",
                        r.level + 1, kStyleNames[r.style], r.seed,
                        r.outcome == Outcome::Finished ? "finished"
                        : r.outcome == Outcome::Fell   ? "fell"
                                                       : "out of time",
                        r.seconds, r.pinned, r.rescues);
        }
    }

    // One row per level: per driver the share finished without a fall, then falls / out of time,
    // longest pinned and rescues.
    const char* sep = o.markdown ? " | " : "  ";
    std::printf(
        o.markdown
            ? "| Level | Throttle only | Noisy | Keys | Falls (t/n/k) | Out of time (t/n/k) | "
              "Longest pinned | Rescues |\n"
              "|---|---|---|---|---|---|---|---|\n"
            : "level  throttle  noisy   keys    falls t/n/k  out of time t/n/k  pinned  rescues\n");
    double worstPinned = 0.0;
    for (int level = o.firstLevel; level <= o.lastLevel; ++level) {
        int finished[3] = {}, fell[3] = {}, late[3] = {}, count[3] = {}, rescues = 0;
        double pinned = 0.0;
        for (const Run& r : runs) {
            if (r.level != level)
                continue;
            ++count[r.style];
            finished[r.style] += r.outcome == Outcome::Finished && r.rescues == 0 ? 1 : 0;
            fell[r.style] += r.outcome == Outcome::Fell;
            late[r.style] += r.outcome == Outcome::OutOfTime;
            pinned = std::max(pinned, r.pinned);
            rescues += r.rescues;
        }
        worstPinned = std::max(worstPinned, pinned);
        char share[3][16];
        for (int s = 0; s < 3; ++s)
            std::snprintf(share[s], sizeof share[s], "%3.0f%%",
                          100.0 * finished[s] / std::max(count[s], 1));
        if (o.markdown)
            std::printf("| ");
        std::printf("%2d%s%s%s%s%s%s%s%d/%d/%d%s%d/%d/%d%s%.1f s%s%d", level + 1, sep, share[0],
                    sep, share[1], sep, share[2], sep, fell[0], fell[1], fell[2], sep, late[0],
                    late[1], late[2], sep, pinned, sep, rescues);
        std::printf(o.markdown ? " |\n" : "\n");
    }
    // The rescue comes on the physics step after 3 s, counted here in frames: allow one of each.
    const bool ok = worstPinned <= 3.0 + 0.05;
    std::printf("%zu runs (%d seeds each); longest pinned %.2f s: %s\n", runs.size(), o.seeds,
                worstPinned,
                ok ? "OK (at most 3 s and a frame: the rescue came)" : "FAIL (more than 3 s)");
    return ok ? 0 : 1;
}
