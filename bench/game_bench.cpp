// The gameplay scene's frame cost with the car driving level 0 (the frame, physics and render
// submission apart), heap allocations per frame once the level runs, and the scene's load time
// (the whole load, and the longest frame of the asynchronous load); and the cost of a course of
// 1,000 to 20,000 pieces from its text to a running world and back.
//   build/release/bench/game_bench
#include <ads/AdsModule.h>
#include <benchmark/benchmark.h>
#include <engine/audio/AudioModule.h>
#include <engine/automation/AutomationModule.h>
#include <engine/input/InputModule.h>
#include <engine/physics/PhysicsModule.h>
#include <engine/render/RenderModule.h>
#include <engine/ui/UiModule.h>
#include <game/GameModule.h>
#include <kit/adsdk/AdSdkModule.h>
#include <kit/vehicle/VehicleModule.h>
#include <props/PropsModule.h>
#include "BenchMain.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include <engine/app/Platform.h>
#include <engine/audio/AudioSystem.h>
#include <engine/content/FileSceneSource.h>
#include <engine/core/Assets.h>
#include <engine/core/Engine.h>
#include <engine/core/Log.h>
#include <engine/input/InputSystem.h>
#include <engine/physics/PhysicsSystem.h>
#include <engine/render/Image.h>
#include <engine/render/RenderQuality.h>
#include <engine/render/RenderSystem.h>
#include <engine/store/Store.h>
#include <engine/ui/UiSystem.h>
#include <game/CourseBuilder.h>
#include <game/CourseDescription.h>
#include <game/GameAutopilot.h>
#include <game/GameManager.h>
#include <kit/adsdk/SimulatedAdNetworks.h>
#include <kit/vehicle/Autopilot.h>

#include "AllocationCounter.h"

#include <cmath>

#include <game/GhostRun.h>

namespace {

using Clock = std::chrono::steady_clock;
double Seconds(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

// Two systems around the physics system: the time between them is the simulation's own.
struct Stopwatch {
    Clock::time_point started;
    double seconds = 0.0;
    uint64_t allocations = 0;
    uint64_t allocationsAtStart = 0;
};
// The two bracket the physics system's step: one phase before the simulation's, one after.
struct StopwatchStart final : sl::EngineSystem {
    explicit StopwatchStart(Stopwatch& w) : watch(w) {}
    sl::SystemPhase phase() const override { return sl::SystemPhase::Ui; }
    void OnPhysicsStep(float) override {
        watch.allocationsAtStart = sl::bench::AllocationCount();
        watch.started = Clock::now();
    }
    Stopwatch& watch;
};
struct StopwatchStop final : sl::EngineSystem {
    explicit StopwatchStop(Stopwatch& w) : watch(w) {}
    sl::SystemPhase phase() const override { return sl::SystemPhase::Render; }
    void OnPhysicsStep(float) override {
        watch.seconds += Seconds(watch.started, Clock::now());
        watch.allocations += sl::bench::AllocationCount() - watch.allocationsAtStart;
    }
    Stopwatch& watch;
};

// Two systems around the simulated ad networks' frame (their input and clocks), for the
// allocations made there.
struct AdsWatch {
    uint64_t allocations = 0;
    uint64_t atStart = 0;
};
struct AdsWatchStart final : sl::EngineSystem {
    explicit AdsWatchStart(AdsWatch& w) : watch(w) {}
    sl::SystemPhase phase() const override { return sl::SystemPhase::Ui; }
    void OnFrameBegin() override { watch.atStart = sl::bench::AllocationCount(); }
    AdsWatch& watch;
};
struct AdsWatchStop final : sl::EngineSystem {
    explicit AdsWatchStop(AdsWatch& w) : watch(w) {}
    sl::SystemPhase phase() const override { return sl::SystemPhase::Ui; }
    void OnFrameBegin() override {
        watch.allocations += sl::bench::AllocationCount() - watch.atStart;
    }
    AdsWatch& watch;
};

// The executable's headless set of systems (null renderer, silent audio), offline unless asked;
// or the same with the offscreen GL renderer at 1280 x 720 for the frame's real drawing cost.
struct World {
    explicit World(bool online = false,
                   sl::PlatformBackendKind backend = sl::PlatformBackendKind::Null) {
        sl::SetLogPrinting(false);
        engine = std::make_unique<sl::Engine>(sl::bench::WithModules());
        sl::Platform::Of(*engine).SetReachabilityOverride(
            online ? sl::InternetReachability::ViaLocalAreaNetwork
                   : sl::InternetReachability::NotReachable);
        engine->Provide<sl::Store>(store.get());
        input = std::make_unique<sl::InputSystem>(*engine);
        ui = std::make_unique<sl::ui::UiSystem>(*engine);
        sl::PlatformDesc desc;
        desc.backend = backend;
        desc.width = 1280;
        desc.height = 720;
        render = std::move(sl::RenderSystem::Create(*engine, desc).value());
        sl::AudioSettings audioSettings;
        audioSettings.backend = sl::AudioBackendKind::Silent;
        audio = std::make_unique<sl::AudioSystem>(*engine, audioSettings);
        engine->AddSystem(&physicsStart);
        physics = std::make_unique<sl::PhysicsSystem>(*engine);
        engine->AddSystem(&physicsStop);
        engine->AddSystem(&adsStart);
        ads = std::make_unique<sl::adsdk::SimulatedAdNetworks>(
            *engine,
            online ? sl::adsdk::AdSettings::FromContent(*engine) : sl::adsdk::AdSettings{});
        engine->AddSystem(&adsStop);
        engine->scenes().AddSource(
            sl::MakeFileSceneSource(std::string(STUNTLINE_SOURCE_DIR) + "/content/scenes"));
    }
    ~World() {
        engine->DestroyAllObjects();
        engine->RemoveSystem(&physicsStart);
        engine->RemoveSystem(&physicsStop);
        engine->RemoveSystem(&adsStart);
        engine->RemoveSystem(&adsStop);
        ads.reset();
        physics.reset();
        audio.reset();
        render.reset();
        ui.reset();
        input.reset();
        engine.reset();
    }
    // Level 0 with the autopilot on, past the first second.
    void StartDriving() {
        // A scene that does not load would leave an empty world to measure: stop instead.
        if (sl::Status loaded = engine->scenes().LoadNow("GamePlay"); !loaded) {
            std::fprintf(stderr, "game_bench: GamePlay does not load: %s\n",
                         loaded.error().c_str());
            std::abort();
        }
        engine->RunFrames(2);
        game::SetGameAutopilot(true);
        engine->RunFrames(60);
    }
    // Back to the start once the car has crossed the finish, so that it keeps driving the course.
    void KeepDriving() {
        game::GameManager* gm = game::GameManager::instance.get();
        if (!gm || gm->currentState == game::GameState::Playing)
            return;
        sl::Object* car = gm->car();
        sl::Object* start = gm->LevelsStartPosition[0].get();
        car->transform().SetPositionAndRotation(start->transform().position(),
                                                start->transform().rotation());
        gm->currentState = game::GameState::Playing;
        gm->SetCarControllerEnabled(true);
        if (auto* pilot = car->GetComponent<sl::vehicle::Autopilot>())
            pilot->Restart();
    }

    std::unique_ptr<sl::Store> store = sl::Store::OpenInMemory();
    Stopwatch physicsWatch;
    StopwatchStart physicsStart{physicsWatch};
    StopwatchStop physicsStop{physicsWatch};
    AdsWatch adsWatch;
    AdsWatchStart adsStart{adsWatch};
    AdsWatchStop adsStop{adsWatch};
    std::unique_ptr<sl::Engine> engine;
    std::unique_ptr<sl::InputSystem> input;
    std::unique_ptr<sl::ui::UiSystem> ui;
    std::unique_ptr<sl::RenderSystem> render;
    std::unique_ptr<sl::AudioSystem> audio;
    std::unique_ptr<sl::PhysicsSystem> physics;
    std::unique_ptr<sl::adsdk::SimulatedAdNetworks> ads;
};

// The frame the benchmarks measure, apart so that tools/perf/callgrind.py counts these frames only
// (not the load's and the warm-up's).
[[gnu::noinline]] void MeasuredFrame(sl::Engine& engine) {
    engine.RunFrame(1.0 / 60.0);
}

// A drawn frame and the read-back of one pixel that waits for its drawing: with Mesa's software
// rasteriser on the calling thread (LP_NUM_THREADS=0) callgrind counts every pixel's work here.
[[gnu::noinline]] void MeasuredDrawnFrame(sl::Engine& engine, sl::RenderSystem& render,
                                          sl::Image& pixel) {
    engine.RunFrame(1.0 / 60.0);
    render.ReadBack(nullptr, {0, 0, 1, 1}, pixel);
}

// One frame of level 0 with the car driving. Counters: physics and render submission per frame;
// "rest" is everything else: the game's components, the vehicle kit, UI layout, audio and the
// engine's dispatch.
void BM_GamePlayFrame(benchmark::State& state) {
    World w;
    w.StartDriving();
    double submission = 0.0, total = 0.0;
    uint64_t frames = 0;
    w.physicsWatch = {};
    for (auto _ : state) {
        state.PauseTiming();
        w.KeepDriving();
        state.ResumeTiming();
        auto t0 = Clock::now();
        MeasuredFrame(*w.engine);
        auto t1 = Clock::now();
        total += Seconds(t0, t1);
        submission += w.render->stats().submissionSeconds;
        ++frames;
    }
    double n = static_cast<double>(frames);
    double physics = w.physicsWatch.seconds;
    state.counters["frame_us"] = total / n * 1e6;
    state.counters["physics_us"] = physics / n * 1e6;
    state.counters["render_submission_us"] = submission / n * 1e6;
    state.counters["game_and_rest_us"] = (total - physics - submission) / n * 1e6;
    state.counters["game_and_physics_us"] = (total - submission) / n * 1e6;
}
BENCHMARK(BM_GamePlayFrame)->Unit(benchmark::kMicrosecond)->Iterations(3000);

// The same frame drawn by the offscreen GL renderer (llvmpipe on a machine without a GPU) at
// 1280 x 720. Reading one pixel back after each frame waits for the drawing to finish, so the
// time is the whole frame's, not only its submission. high:0 is the low render quality.
void BM_GamePlayFrameOffscreen(benchmark::State& state) {
    World w(false, sl::PlatformBackendKind::Offscreen);
    sl::SetRenderQuality(*w.engine,
                         state.range(0) ? sl::RenderQuality::High : sl::RenderQuality::Low);
    w.StartDriving();
    sl::Image pixel(1, 1);
    // The time of each step of the drawing, apart (shadow pass, target switch, clear, main
    // draws, overlay, present); `steps:0` leaves the clock out for the whole frame's cost.
    const bool steps = state.range(1) != 0;
    w.render->SetStepTiming(steps);
    double submission = 0.0, total = 0.0, drawCalls = 0.0, shadowDrawCalls = 0.0, earlier = 0.0;
    sl::RenderStepTimes stepTimes;
    uint64_t frames = 0;
    for (auto _ : state) {
        state.PauseTiming();
        w.KeepDriving();
        state.ResumeTiming();
        auto t0 = Clock::now();
        MeasuredDrawnFrame(*w.engine, *w.render, pixel);
        total += Seconds(t0, Clock::now());
        const sl::RenderStats& stats = w.render->stats();
        submission += stats.submissionSeconds;
        drawCalls += stats.drawCalls;
        shadowDrawCalls += stats.shadowDrawCalls;
        earlier += stats.shadowMapsFromEarlierFrames;
        stepTimes.Add(stats.steps);
        ++frames;
    }
    double n = static_cast<double>(frames);
    state.counters["frame_ms"] = total / n * 1e3;
    state.counters["render_submission_us"] = submission / n * 1e6;
    state.counters["draw_calls"] = drawCalls / n;
    state.counters["shadow_draw_calls"] = shadowDrawCalls / n;
    // Frames whose draws sampled a shadow map drawn in the frame before.
    state.counters["maps_from_earlier_frames"] = earlier / n;
    if (steps) {
        auto us = [n](double seconds) { return seconds / n * 1e6; };
        state.counters["shadow_collect_us"] = us(stepTimes.shadowCollect);
        state.counters["shadow_begin_us"] = us(stepTimes.shadowBegin);
        state.counters["shadow_draws_us"] = us(stepTimes.shadowDraws);
        state.counters["target_switch_us"] = us(stepTimes.targetSwitch);
        state.counters["clear_us"] = us(stepTimes.clear);
        state.counters["collect_us"] = us(stepTimes.collect);
        state.counters["main_draws_us"] = us(stepTimes.mainDraws);
        state.counters["overlay_us"] = us(stepTimes.overlay);
        state.counters["present_us"] = us(stepTimes.present);
        state.counters["render_submission_cpu_us"] = us(stepTimes.submissionCpu);
    }
}
BENCHMARK(BM_GamePlayFrameOffscreen)
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->ArgNames({"high", "steps"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(300);
// A short run of the same for tools/perf/callgrind.py (drawn_low, drawn_high): under valgrind a
// software-rasterised frame takes seconds.
BENCHMARK(BM_GamePlayFrameOffscreen)
    ->ArgsProduct({{0, 1}, {0}})
    ->ArgNames({"high", "steps"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);

// The gameplay scene standing still (the car waiting at the start, the camera behind it) drawn
// at the high quality: the frame, its submission and draws, with the shadow maps kept between
// frames (kept:1: nothing moves, so nothing is drawn into them and no draw waits for them) or
// drawn whole every frame (kept:0), as they were before they were kept.
void BM_StillSceneOffscreen(benchmark::State& state) {
    World w(false, sl::PlatformBackendKind::Offscreen);
    sl::SetRenderQuality(*w.engine, sl::RenderQuality::High);
    if (sl::Status loaded = w.engine->scenes().LoadNow("GamePlay"); !loaded) {
        std::fprintf(stderr, "game_bench: GamePlay does not load: %s\n", loaded.error().c_str());
        std::abort();
    }
    w.engine->RunFrames(120);  // the car settles on its wheels
    const bool kept = state.range(0) != 0;
    sl::Image pixel(1, 1);
    double submission = 0.0, total = 0.0, shadowDrawCalls = 0.0, earlier = 0.0;
    uint64_t frames = 0;
    for (auto _ : state) {
        if (!kept)
            w.render->ForgetShadowMaps();
        auto t0 = Clock::now();
        MeasuredDrawnFrame(*w.engine, *w.render, pixel);
        total += Seconds(t0, Clock::now());
        const sl::RenderStats& stats = w.render->stats();
        submission += stats.submissionSeconds;
        shadowDrawCalls += stats.shadowDrawCalls;
        earlier += stats.shadowMapsFromEarlierFrames;
        ++frames;
    }
    double n = static_cast<double>(frames);
    state.counters["frame_ms"] = total / n * 1e3;
    state.counters["render_submission_us"] = submission / n * 1e6;
    state.counters["shadow_draw_calls"] = shadowDrawCalls / n;
    state.counters["maps_from_earlier_frames"] = earlier / n;
}
BENCHMARK(BM_StillSceneOffscreen)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("kept")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(300);

// Bullet allocates through its own hook, not operator new. The physics module points that hook
// at its block allocator, which takes its arenas and any large block with operator new: what
// Bullet takes from the heap is counted below, a block reused from a parted pair is not.
// Heap allocations per frame over 1,200 frames of driving (which cross the finish and start the
// lap again), after 120 frames or, with the argument 1, after a whole lap (so every container has
// reached the size the course needs: steady play).
void BM_GamePlayAllocationsPerFrame(benchmark::State& state) {
    World w;
    w.StartDriving();
    w.engine->RunFrames(120);
    if (state.range(0) == 1) {
        for (int i = 0; i < 1200; ++i) {
            w.KeepDriving();
            w.engine->RunFrame(1.0 / 60.0);
        }
    }
    w.physicsWatch = {};
    uint64_t allocations = 0, frames = 0, drivingAllocations = 0, drivingFrames = 0;
    uint64_t ownAllocations = 0;
    for (auto _ : state) {
        state.PauseTiming();
        w.KeepDriving();
        game::GameManager* gm = game::GameManager::instance.get();
        const bool driving = gm && gm->currentState == game::GameState::Playing;
        uint64_t before = sl::bench::AllocationCount();
        const uint64_t ownBefore = sl::bench::AllocationCountOnThisThread();
        state.ResumeTiming();
        {
            sl::bench::AllocationTrace traced;
            MeasuredFrame(*w.engine);
        }
        state.PauseTiming();
        const uint64_t made = sl::bench::AllocationCount() - before;
        ownAllocations += sl::bench::AllocationCountOnThisThread() - ownBefore;
        allocations += made;
        ++frames;
        // The frames of the lap itself, apart from the finish and the restart the loop makes.
        if (driving && gm->currentState == game::GameState::Playing) {
            drivingAllocations += made;
            ++drivingFrames;
        }
        state.ResumeTiming();
    }
    state.counters["allocations_per_frame"] =
        static_cast<double>(allocations) / static_cast<double>(frames);
    // The frame's own thread only (without the load's workers, which a busy machine slows).
    state.counters["frame_thread_allocations_per_frame"] =
        static_cast<double>(ownAllocations) / static_cast<double>(frames);
    state.counters["driving_frames"] = static_cast<double>(drivingFrames);
    state.counters["allocations_per_driving_frame"] =
        static_cast<double>(drivingAllocations) /
        static_cast<double>(std::max<uint64_t>(1, drivingFrames));
    state.counters["physics_allocations_per_frame"] =
        static_cast<double>(w.physicsWatch.allocations) / static_cast<double>(frames);
}
BENCHMARK(BM_GamePlayAllocationsPerFrame)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("after_a_lap")
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(1200);

// Heap allocations per frame of the same driving drawn by the offscreen GL renderer at
// 1280 x 720, at the low (high:0) or the high quality: the shadow pass, the car's effects (dust,
// sparks, skid marks, trails) and the GL device's own buffers, after 240 frames of warm-up.
void BM_GamePlayDrawnAllocationsPerFrame(benchmark::State& state) {
    World w(false, sl::PlatformBackendKind::Offscreen);
    sl::SetRenderQuality(*w.engine,
                         state.range(0) ? sl::RenderQuality::High : sl::RenderQuality::Low);
    w.StartDriving();
    for (int i = 0; i < 240; ++i) {
        w.KeepDriving();
        w.engine->RunFrame(1.0 / 60.0);
    }
    uint64_t allocations = 0, ownAllocations = 0, frames = 0;
    for (auto _ : state) {
        state.PauseTiming();
        w.KeepDriving();
        const uint64_t before = sl::bench::AllocationCount();
        const uint64_t ownBefore = sl::bench::AllocationCountOnThisThread();
        state.ResumeTiming();
        {
            sl::bench::AllocationTrace traced;
            MeasuredFrame(*w.engine);
        }
        state.PauseTiming();
        allocations += sl::bench::AllocationCount() - before;
        ownAllocations += sl::bench::AllocationCountOnThisThread() - ownBefore;
        ++frames;
        state.ResumeTiming();
    }
    state.counters["allocations_per_frame"] =
        static_cast<double>(allocations) / static_cast<double>(frames);
    state.counters["frame_thread_allocations_per_frame"] =
        static_cast<double>(ownAllocations) / static_cast<double>(frames);
}
BENCHMARK(BM_GamePlayDrawnAllocationsPerFrame)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("high")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(240);

// The same with the simulated ad networks online (a banner up while driving, an ad card after
// the finish), after a lap: allocations per frame in the ad networks' own frame (their input
// handling and clocks, SimulationCore::Advance) and in the whole frame.
void BM_AdNetworksAllocationsPerFrame(benchmark::State& state) {
    World w(true);
    w.StartDriving();
    for (int i = 0; i < 1200; ++i) {
        w.KeepDriving();
        w.engine->RunFrame(1.0 / 60.0);
    }
    w.adsWatch = {};
    uint64_t allocations = 0, frames = 0;
    for (auto _ : state) {
        w.KeepDriving();
        const uint64_t before = sl::bench::AllocationCount();
        {
            sl::bench::AllocationTrace traced;
            MeasuredFrame(*w.engine);
        }
        allocations += sl::bench::AllocationCount() - before;
        ++frames;
    }
    const double n = static_cast<double>(frames);
    state.counters["ad_network_allocations_per_frame"] =
        static_cast<double>(w.adsWatch.allocations) / n;
    state.counters["allocations_per_frame"] = static_cast<double>(allocations) / n;
}
BENCHMARK(BM_AdNetworksAllocationsPerFrame)->Unit(benchmark::kMicrosecond)->Iterations(1200);

// Recording a run: the controls of every physics step and a pose every 100 ms of a 60 s run with
// the controls changing at every step (the autopilot's case, the largest file), into storage the
// race clock reserves at the scene start. Counts allocations while recording (0 expected) and
// the file's size (under 64 KB expected).
void BM_GhostRecording60s(benchmark::State& state) {
    constexpr int kSteps = 3000;  // 60 s at 0.02 s
    uint64_t allocations = 0;
    size_t bytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        game::GhostRun run;
        run.Reserve(static_cast<size_t>(90.0 / 0.005), 90 * 10 + 2);
        state.ResumeTiming();
        const uint64_t before = sl::bench::AllocationCount();
        for (int i = 0; i < kSteps; ++i) {
            const float t = static_cast<float>(i) * 0.02f;
            run.AddStep({std::min(1.0f, 0.5f + 0.001f * static_cast<float>(i)),
                         std::sin(t * 1.3f) * 0.4f, (i % 97) == 0 ? 0.3f : 0.0f, (i % 500) == 0});
            if (i % 5 == 0) {
                run.AddPose({i * 20, glm::vec3(std::sin(t), 0.5f, t * 30.0f),
                             glm::angleAxis(t, glm::vec3(0, 1, 0))});
            }
        }
        allocations += sl::bench::AllocationCount() - before;
        state.PauseTiming();
        bytes = run.Serialize().size();
        state.ResumeTiming();
    }
    state.counters["allocations_while_recording"] = static_cast<double>(allocations);
    state.counters["file_bytes_60s"] = static_cast<double>(bytes);
}
BENCHMARK(BM_GhostRecording60s)->Unit(benchmark::kMicrosecond)->Iterations(50);

// The whole load at once (start-up), then an asynchronous reload from the running scene frame by
// frame, as the replay button does it.
void BM_GamePlayLoad(benchmark::State& state) {
    World w;
    double syncTotal = 0.0, asyncTotal = 0.0, longestFrame = 0.0;
    int loads = 0, frames = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        (void)w.engine->scenes().LoadNow("GamePlay");
        w.engine->RunFrame(1.0 / 60.0);  // the first frame: first-frame calls, the sky
        syncTotal += Seconds(t0, Clock::now());
        w.engine->RunFrames(5);
        auto load = w.engine->scenes().LoadSceneAsync("GamePlay");
        auto a0 = Clock::now();
        while (!load->isDone() && !load->failed()) {
            auto f0 = Clock::now();
            w.engine->RunFrame(1.0 / 60.0);
            longestFrame = std::max(longestFrame, Seconds(f0, Clock::now()));
            ++frames;
        }
        asyncTotal += Seconds(a0, Clock::now());
        ++loads;
    }
    state.counters["load_ms"] = syncTotal / loads * 1e3;
    state.counters["async_load_ms"] = asyncTotal / loads * 1e3;
    state.counters["async_frames"] = static_cast<double>(frames) / loads;
    state.counters["longest_async_frame_ms"] = longestFrame * 1e3;
}
BENCHMARK(BM_GamePlayLoad)->Unit(benchmark::kMillisecond)->Iterations(10);

// CPU time of this thread: a frame's cost without the time the machine gave to other programs.
double ThreadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Level 0 driven from the start to the finish and on through the interstitial that follows it
// (online, so that the ad shows), every frame timed: the worst frame against the median, and
// where the worst one fell (frames from the load; the finish's frame).
void BM_LevelWithAdFrames(benchmark::State& state) {
    for (auto _ : state) {
        World w(/*online=*/true);
        w.StartDriving();
        std::vector<double> frames;
        frames.reserve(20000);
        int finishFrame = -1;
        for (int i = 0; i < 18000; ++i) {
            double t0 = ThreadSeconds();
            MeasuredFrame(*w.engine);
            frames.push_back(ThreadSeconds() - t0);
            game::GameManager* gm = game::GameManager::instance.get();
            if (finishFrame < 0 && gm && gm->currentState != game::GameState::Playing)
                finishFrame = i;
            if (finishFrame >= 0 && i > finishFrame + 6 * 60)
                break;  // the ad and its countdown
        }
        if (finishFrame < 0 || sl::adsdk::ShownAds(*w.engine).empty()) {
            state.SkipWithError(finishFrame < 0 ? "the car did not reach the finish"
                                                : "no ad was shown");
            return;
        }
        std::vector<double> sorted = frames;
        std::sort(sorted.begin(), sorted.end());
        double median = sorted[sorted.size() / 2];
        auto worst = std::max_element(frames.begin(), frames.end());
        state.counters["frames"] = static_cast<double>(frames.size());
        state.counters["finish_frame"] = finishFrame;
        state.counters["median_us"] = median * 1e6;
        state.counters["p99_us"] = sorted[sorted.size() * 99 / 100] * 1e6;
        state.counters["worst_us"] = *worst * 1e6;
        state.counters["worst_frame"] = static_cast<double>(worst - frames.begin());
        state.counters["worst_over_median"] = *worst / median;
        // The worst frame while driving alone (before the finish).
        auto worstDriving = std::max_element(frames.begin(), frames.begin() + finishFrame);
        state.counters["worst_driving_over_median"] = *worstDriving / median;
        state.counters["worst_driving_frame"] = static_cast<double>(worstDriving - frames.begin());
    }
}
BENCHMARK(BM_LevelWithAdFrames)->Unit(benchmark::kMillisecond)->Iterations(1);

// A course of N pieces (a checkpoint, N - 2 one-metre straights, the finish) from its text to a
// running world and back: parsing the level file, building its track (objects, boxes, colliders),
// the first frame (where the physics world takes its thousands of statics), and destroying it
// all. Linear in N: the per-piece figures stay flat from 1,000 to 20,000 pieces (the most a
// course may have).
//   build/ci/bench/game_bench --benchmark_filter=LongCourse
void BM_LongCourse(benchmark::State& state) {
    const auto pieces = static_cast<size_t>(state.range(0));
    std::string text = "width = 10\npieces = [\n\"checkpoint\",\n";
    for (size_t i = 2; i < pieces; ++i) text += "{ straight = 1 },\n";
    text += "\"finish\",\n]\n";
    World w;
    double parse = 0.0, build = 0.0, firstFrame = 0.0, teardown = 0.0;
    int runs = 0;
    int statics = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        auto course = game::CourseDescription::Parse(text, "long.toml");
        auto t1 = Clock::now();
        if (!course) {
            state.SkipWithError(course.error().substr(0, 200).c_str());
            return;
        }
        sl::Object* holder = w.engine->CreateObject("Course");
        holder->SetActive(false);
        auto* builder = holder->AddComponent<game::CourseBuilder>();
        builder->course = course.value();
        builder->Build();
        holder->SetActive(true);
        auto t2 = Clock::now();
        w.engine->RunFrame(1.0 / 60.0);
        w.engine->RunFrame(1.0 / 60.0);  // a physics step at least
        auto t3 = Clock::now();
        statics = w.physics->stats().staticColliders;
        w.engine->Destroy(holder);
        w.engine->RunFrame(1.0 / 60.0);
        auto t4 = Clock::now();
        parse += Seconds(t0, t1);
        build += Seconds(t1, t2);
        firstFrame += Seconds(t2, t3);
        teardown += Seconds(t3, t4);
        ++runs;
    }
    const double n = runs, perPiece = 1e6 / (n * static_cast<double>(pieces));
    state.counters["parse_ms"] = parse / n * 1e3;
    state.counters["build_ms"] = build / n * 1e3;
    state.counters["first_frames_ms"] = firstFrame / n * 1e3;
    state.counters["teardown_ms"] = teardown / n * 1e3;
    state.counters["total_us_per_piece"] = (parse + build + firstFrame + teardown) * perPiece;
    state.counters["static_colliders"] = statics;
}
BENCHMARK(BM_LongCourse)
    ->Arg(1000)
    ->Arg(5000)
    ->Arg(20000)
    ->ArgName("pieces")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace

SL_BENCHMARK_MAIN(sl::RegisterAutomation(registry); sl::RegisterInput(registry);
                  sl::RegisterRender(registry); sl::RegisterUi(registry);
                  sl::RegisterAudio(registry); sl::RegisterPhysics(registry);
                  sl::RegisterVehicle(registry); sl::RegisterAdSdk(registry); RegisterAds(registry);
                  game::RegisterGame(registry); RegisterProps(registry);)
