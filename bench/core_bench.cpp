// Frame dispatch cost and heap allocations per frame of the engine core.
//   build/release/bench/core_bench
#include <benchmark/benchmark.h>

#include <engine/core/Engine.h>
#include <engine/core/Log.h>

#include "AllocationCounter.h"

namespace {

struct Ticker : sl::Component {
    int frames = 0;
    int steps = 0;
    void OnFrame() override { ++frames; }
    void OnPhysicsStep() override { ++steps; }
    void OnAfterFrame() override { benchmark::DoNotOptimize(frames); }
};

// A routine that waits a frame at a time, like a loading bar's.
struct Looper : sl::Component {
    int loops = 0;
    void OnEnable() override { StartCoroutine(Loop()); }
    sl::Routine Loop() {
        for (;;) {
            ++loops;
            co_await sl::NextFrame();
        }
    }
};

void BuildScene(sl::Engine& engine, int components) {
    // Objects of ten components each, two levels deep, as a scene has them.
    for (int i = 0; i < components / 10; ++i) {
        sl::Object* o = engine.CreateObject("o" + std::to_string(i));
        for (int k = 0; k < 10; ++k) o->AddComponent<Ticker>();
    }
    for (int i = 0; i < 20; ++i) engine.CreateObject("r")->AddComponent<Looper>();
    engine.RunFrames(3);
}

// Per component per callback: a frame makes three calls (per-step, per-frame, after-frame) on
// each component at one physics step a frame.
void BM_FrameDispatch(benchmark::State& state) {
    sl::SetLogPrinting(false);
    sl::Engine engine;
    const int components = static_cast<int>(state.range(0));
    BuildScene(engine, components);
    engine.time().SetPhysicsStepLength(1.0f / 60.0f);
    for (auto _ : state) engine.RunFrame(1.0 / 60.0);
    const double callbacks = 3.0 * components;
    state.counters["ns_per_component_callback"] =
        benchmark::Counter(callbacks * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert,
                           benchmark::Counter::OneK::kIs1000);
}
BENCHMARK(BM_FrameDispatch)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_AllocationsPerFrame(benchmark::State& state) {
    sl::SetLogPrinting(false);
    sl::Engine engine;
    BuildScene(engine, 10000);
    uint64_t before = sl::bench::AllocationCount();
    uint64_t frames = 0;
    for (auto _ : state) {
        engine.RunFrame(1.0 / 60.0);
        ++frames;
    }
    state.counters["allocations_per_frame"] =
        static_cast<double>(sl::bench::AllocationCount() - before) / static_cast<double>(frames);
}
BENCHMARK(BM_AllocationsPerFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
