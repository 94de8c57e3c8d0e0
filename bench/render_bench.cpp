// Rendering's CPU cost: a course-sized scene of 2,000 objects sharing 10 materials (goal: at most
// 30 draw calls after batching and under 1 ms of submission a frame), and a particle budget of the
// size the break-up effect uses.
#include <benchmark/benchmark.h>
#include <engine/automation/AutomationModule.h>
#include <engine/input/InputModule.h>
#include <engine/render/RenderModule.h>
#include "AllocationCounter.h"
#include "BenchMain.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

#include <engine/core/Engine.h>
#include <engine/core/Log.h>
#include <engine/render/Camera.h>
#include <engine/render/Light.h>
#include <engine/render/MeshRenderer.h>
#include <engine/render/ParticleSystem.h>
#include <engine/render/RenderSystem.h>
#include <engine/render/RenderTarget.h>
#include <engine/render/Texture.h>
#include <engine/render/TrailRenderer.h>

namespace {

struct Course {
    sl::Engine engine{sl::bench::WithModules()};
    std::unique_ptr<sl::RenderSystem> system;
    sl::Camera* camera = nullptr;

    explicit Course(sl::PlatformBackendKind kind) {
        sl::SetLogPrinting(false);
        sl::PlatformDesc desc;
        desc.backend = kind;
        desc.width = 1280;
        desc.height = 720;
        auto rs = sl::RenderSystem::Create(engine, desc);
        if (!rs)
            return;
        system = std::move(rs.value());
        sl::Object* cam = engine.CreateObject("Camera");
        cam->transform().SetPosition({0, 25, -60});
        cam->transform().SetLocalEulerDegrees({20, 0, 0});
        camera = cam->AddComponent<sl::Camera>();
        sl::Object* sun = engine.CreateObject("Sun");
        sun->transform().SetLocalEulerDegrees({50, 30, 0});
        sun->AddComponent<sl::Light>();
        std::vector<std::shared_ptr<sl::Material>> materials;
        for (int i = 0; i < 10; ++i) {
            auto m = std::make_shared<sl::Material>(i < 8 ? "Lit" : "Cutout");
            m->SetColor("_Color", {0.1f * i, 0.6f, 1.0f - 0.1f * i, 1});
            materials.push_back(m);
        }
        auto box = sl::Mesh::Builtin("box"), wedge = sl::Mesh::Builtin("wedge");
        for (int i = 0; i < 2000; ++i) {
            sl::Object* o = engine.CreateObject("Prop");
            o->transform().SetPosition({(i % 50) * 2.0f - 50, 0, (i / 50) * 2.0f});
            auto* r = o->AddComponent<sl::MeshRenderer>();
            r->mesh = i % 7 == 0 ? wedge : box;
            r->SetSharedMaterial(materials[static_cast<size_t>(i) % materials.size()]);
        }
    }
};

void Submit(benchmark::State& state, sl::PlatformBackendKind kind) {
    Course course(kind);
    if (!course.system) {
        state.SkipWithError("no offscreen rendering on this machine");
        return;
    }
    course.engine.RunFrame(1.0 / 60);  // uploads meshes and builds programs outside the timing
    double seconds = 0;
    int64_t frames = 0;
    for (auto _ : state) {
        course.system->RenderCamera(*course.camera);
        const sl::RenderStats& s = course.system->frameStats();
        state.SetIterationTime(s.submissionSeconds);
        seconds += s.submissionSeconds;
        ++frames;
        state.counters["drawCalls"] = s.drawCalls;
        state.counters["stateChanges"] = s.stateChanges;
        state.counters["drawn"] = s.renderersDrawn;
        // Ends the frame's bookkeeping and waits for the GPU, outside the measured time.
        course.system->ReadBack(nullptr, {0, 0, 1, 1}, *std::make_unique<sl::Image>(1, 1));
        course.system->DrawFrame();
    }
    state.counters["submitMs"] = seconds / static_cast<double>(frames) * 1000.0;
}

void BM_SubmitCourseNull(benchmark::State& state) {
    Submit(state, sl::PlatformBackendKind::Null);
}
void BM_SubmitCourseOffscreen(benchmark::State& state) {
    Submit(state, sl::PlatformBackendKind::Offscreen);
}
BENCHMARK(BM_SubmitCourseNull)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SubmitCourseOffscreen)->UseManualTime()->Unit(benchmark::kMicrosecond);

// Frames of the course in the offscreen backend, one after another with nothing read back, as an
// offscreen run or a pixel test makes them: the worst frame against the median shows whether the
// driver queues frames and then stalls on them.
void BM_OffscreenFrames(benchmark::State& state) {
    Course course(sl::PlatformBackendKind::Offscreen);
    if (!course.system) {
        state.SkipWithError("no offscreen rendering on this machine");
        return;
    }
    course.engine.RunFrame(1.0 / 60);
    for (auto _ : state) {
        std::vector<double> frames;
        for (int i = 0; i < 120; ++i) {
            auto t0 = std::chrono::steady_clock::now();
            course.engine.RunFrame(1.0 / 60);
            frames.push_back(
                std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
        }
        std::vector<double> sorted = frames;
        std::sort(sorted.begin(), sorted.end());
        state.counters["median_ms"] = sorted[sorted.size() / 2] * 1e3;
        state.counters["worst_ms"] = sorted.back() * 1e3;
        state.counters["worst_over_median"] = sorted.back() / sorted[sorted.size() / 2];
    }
}
BENCHMARK(BM_OffscreenFrames)->Unit(benchmark::kMillisecond)->Iterations(1);

// Heap allocations of whole offscreen frames once warm: the course with a textured material, a
// second camera drawing into a render target that a prop shows, so every kind of GPU resource
// (mesh, texture, target) is looked up each frame, and a moving trail. The goal is none.
void BM_OffscreenFrameAllocations(benchmark::State& state) {
    Course course(sl::PlatformBackendKind::Offscreen);
    if (!course.system) {
        state.SkipWithError("no offscreen rendering on this machine");
        return;
    }
    auto target = sl::RenderTarget::Create(256, 256);
    sl::Object* mirror = course.engine.CreateObject("MirrorCamera");
    mirror->transform().SetPosition({0, 10, -20});
    mirror->AddComponent<sl::Camera>()->targetTexture = target;
    auto shown = std::make_shared<sl::Material>("Unlit");
    shown->SetTexture("_MainTex", target);
    auto checker = std::make_shared<sl::Material>("Lit");
    checker->SetTexture("_MainTex", sl::Texture::FromPixels(2, 2, nullptr));
    sl::Object* screen = course.engine.CreateObject("Screen");
    auto* screenRenderer = screen->AddComponent<sl::MeshRenderer>();
    screenRenderer->mesh = sl::Mesh::Builtin("quad");
    screenRenderer->SetSharedMaterial(shown);
    sl::Object* floor = course.engine.CreateObject("Floor");
    auto* floorRenderer = floor->AddComponent<sl::MeshRenderer>();
    floorRenderer->mesh = sl::Mesh::Builtin("plane");
    floorRenderer->SetSharedMaterial(checker);
    // A ribbon behind an object going round in a circle: rebuilt every frame it is drawn.
    sl::Object* runner = course.engine.CreateObject("Runner");
    auto* trail = runner->AddComponent<sl::TrailRenderer>();
    trail->time = 1.0f;
    trail->startWidth = 0.5f;
    float angle = 0.0f;
    auto step = [&] {
        angle += 0.05f;
        runner->transform().SetPosition({5.0f * std::cos(angle), 5.0f, 5.0f * std::sin(angle)});
        course.engine.RunFrame(1.0 / 60);
    };
    // Long enough for the trail to reach the most points its time keeps.
    for (int i = 0; i < 120; ++i) step();
    uint64_t before = sl::bench::AllocationCount();
    uint64_t frames = 0;
    for (auto _ : state) {
        step();
        ++frames;
    }
    state.counters["allocations_per_frame"] =
        static_cast<double>(sl::bench::AllocationCount() - before) / static_cast<double>(frames);
}
BENCHMARK(BM_OffscreenFrameAllocations)->Unit(benchmark::kMillisecond)->Iterations(60);

// One target's particles: 3,000 with gravity and noise, stepped once a frame.
void BM_ParticleStep(benchmark::State& state) {
    sl::SetLogPrinting(false);
    sl::Engine engine{sl::bench::WithModules()};
    sl::Object* o = engine.CreateObject("Particles");
    o->SetActive(false);
    auto* ps = o->AddComponent<sl::ParticleSystem>();
    ps->main.maxParticles = 3000;
    ps->main.startLifetime = 1e9f;
    ps->main.gravityModifier = 0.3f;
    ps->noise.enabled = state.range(0) != 0;
    ps->emission.rateOverTime = 0;
    o->SetActive(true);
    ps->Emit(3000);
    for (auto _ : state) {
        ps->Simulate(1.0f / 60);
        benchmark::DoNotOptimize(ps->particles().data());
    }
    state.SetItemsProcessed(state.iterations() * ps->particleCount());
}
BENCHMARK(BM_ParticleStep)->Arg(0)->Arg(1)->ArgName("noise")->Unit(benchmark::kMicrosecond);

// Reading and writing back every particle, as the effect's tinting and homing steps do.
void BM_ParticleReadWrite(benchmark::State& state) {
    sl::SetLogPrinting(false);
    sl::Engine engine{sl::bench::WithModules()};
    auto* ps = engine.CreateObject("Particles")->AddComponent<sl::ParticleSystem>();
    ps->main.maxParticles = 3000;
    ps->main.startLifetime = 1000.0f;
    ps->Emit(3000);
    std::vector<sl::Particle> buffer(3000);
    for (auto _ : state) {
        int n = ps->GetParticles(buffer);
        for (int i = 0; i < n; ++i) buffer[static_cast<size_t>(i)].startColor.r = 0.5f;
        ps->SetParticles(buffer.data(), n);
    }
    state.SetItemsProcessed(state.iterations() * 3000);
}
BENCHMARK(BM_ParticleReadWrite)->Unit(benchmark::kMicrosecond);

// Growth with the number of particles: one system of N billboards, stepped and drawn by one
// camera each frame (null backend: the simulation and the vertex building, without GL).
void BM_ParticleFrame(benchmark::State& state) {
    sl::SetLogPrinting(false);
    const int count = static_cast<int>(state.range(0));
    sl::Engine engine{sl::bench::WithModules()};
    sl::PlatformDesc desc;
    desc.backend = sl::PlatformBackendKind::Null;
    auto system = std::move(sl::RenderSystem::Create(engine, desc).value());
    sl::Object* cam = engine.CreateObject("Camera");
    cam->transform().SetPosition({0, 0, -30});
    auto* camera = cam->AddComponent<sl::Camera>();
    sl::Object* o = engine.CreateObject("Particles");
    o->SetActive(false);
    auto* ps = o->AddComponent<sl::ParticleSystem>();
    ps->main.maxParticles = count;
    ps->main.startLifetime = 1e9f;
    ps->main.startSpeed = 0.5f;
    ps->main.gravityModifier = 0.0f;
    ps->emission.rateOverTime = 0;
    ps->colorOverLifetime.enabled = true;
    o->SetActive(true);
    ps->Emit(count);
    int64_t drawn = 0;
    for (auto _ : state) {
        ps->Simulate(1.0f / 60);
        int64_t before = system->frameStats().particlesDrawn;
        system->RenderCamera(*camera);
        drawn = system->frameStats().particlesDrawn - before;
    }
    if (drawn != count)
        state.SkipWithError("not every particle was drawn");
    state.SetItemsProcessed(state.iterations() * count);
    state.counters["ns_per_particle"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * count,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert,
                           benchmark::Counter::OneK::kIs1000);
}
BENCHMARK(BM_ParticleFrame)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->ArgName("particles")
    ->Unit(benchmark::kMicrosecond);

}  // namespace

SL_BENCHMARK_MAIN(sl::RegisterAutomation(registry); sl::RegisterInput(registry);
                  sl::RegisterRender(registry);)
