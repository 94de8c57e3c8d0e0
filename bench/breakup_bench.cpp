// The break-up effect's per-run costs on the offscreen renderer, each also as a share of a
// 16.7 ms frame ("frame_%", per cent, wall-clock): the capture with its read-back (once per
// enabling), and colouring 3,000 particles from the capture (the tint: read the live particles,
// look each up, write them back). Goal for the tint: under 0.5 ms.
//
//   build/<dir>/bench/breakup_bench
#include <benchmark/benchmark.h>
#include <effects/breakup/BreakupModule.h>
#include <engine/audio/AudioModule.h>
#include <engine/automation/AutomationModule.h>
#include <engine/input/InputModule.h>
#include <engine/physics/PhysicsModule.h>
#include <engine/render/RenderModule.h>
#include <engine/ui/UiModule.h>
#include <kit/camfilter/CamFilterModule.h>
#include "BenchMain.h"

#include <chrono>
#include <memory>
#include <vector>

#include <engine/core/Engine.h>
#include <engine/core/Log.h>
#include <engine/render/Camera.h>
#include <engine/render/Material.h>
#include <engine/render/Mesh.h>
#include <engine/render/MeshRenderer.h>
#include <engine/render/ParticleSystem.h>
#include <engine/render/RenderSystem.h>

#include <effects/breakup/flurrix.h>

namespace {

constexpr double kFrameSeconds = 1.0 / 60.0;

// The scene both benchmarks work on: two targets, a main camera and the effect. When no offscreen
// renderer with a GPU can be made, `system` and `fx` both stay null, so a benchmark must test
// `system` before it touches `fx`.
struct World {
    sl::Engine engine{sl::bench::WithModules()};
    std::unique_ptr<sl::RenderSystem> system;
    breakup::flurrix* fx = nullptr;

    World(int width, int height, bool transparent) {
        sl::SetLogPrinting(false);
        sl::PlatformDesc desc;
        desc.backend = sl::PlatformBackendKind::Offscreen;
        desc.width = width;
        desc.height = height;
        // A renderer that was created but has no GPU is turned down too, since the capture has to
        // be really drawn.
        if (auto rs = sl::RenderSystem::Create(engine, desc); rs && rs.value()->hasGpu())
            system = std::move(rs.value());
        if (!system)
            return;
        sl::Object* cam = engine.CreateObject("Main Camera");
        cam->SetTag("MainCamera");
        cam->transform().SetPosition({0, 0, -6});
        cam->AddComponent<sl::Camera>();
        // Switched off before it gets children, so the capture camera and the particle system are
        // created under an inactive parent.
        sl::Object* templates = engine.CreateObject("Templates");
        templates->SetActive(false);
        auto* capture = engine.CreateObject("Cam", templates)->AddComponent<sl::Camera>();
        auto* ps = engine.CreateObject("Sparks", templates)->AddComponent<sl::ParticleSystem>();
        ps->main.playOnAwake = false;
        ps->main.maxParticles = 3000;
        std::vector<sl::Object*> targets;
        for (int k = 0; k < 2; ++k) {
            sl::Object* o = engine.CreateObject(k == 0 ? "Red" : "Blue");
            o->transform().SetPosition({k == 0 ? -1.5f : 1.5f, 0, 0});
            o->transform().SetLocalScale(glm::vec3(1.5f));
            auto* r = o->AddComponent<sl::MeshRenderer>();
            r->mesh = sl::Mesh::Builtin(k == 0 ? "box" : "sphere");
            auto m = std::make_shared<sl::Material>("Lit");
            m->SetColor("_Color", k == 0 ? sl::Color(1, 0, 0, 1) : sl::Color(0, 0, 1, 1));
            r->SetSharedMaterial(m);
            targets.push_back(o);
        }
        // The holder stays inactive until the fields are filled in, and the component is disabled
        // before the holder goes on again: the benchmarks call the effect's methods themselves.
        sl::Object* holder = engine.CreateObject("Effect");
        holder->SetActive(false);
        fx = holder->AddComponent<breakup::flurrix>();
        for (sl::Object* t : targets) fx->targetObject.emplace_back(t);
        fx->disperseCamera = capture;
        fx->disperseParticle = ps;
        fx->transparentTarget = transparent;
        // One entry for each of the two targets.
        fx->maxParticles = {3000, 3000};
        fx->SetEnabled(false);
        holder->SetActive(true);
        // One frame runs here, before any timing starts.
        engine.RunFrame(kFrameSeconds);
    }
    ~World() {
        // The objects must go while the renderer still exists. Left to the members' reverse order,
        // `system` would be destroyed first, with the scene's objects still alive in `engine`.
        engine.DestroySceneObjects();
        system.reset();
    }
};

using Clock = std::chrono::steady_clock;

// Per cent of a 60 Hz frame that one iteration's measured work takes (wall-clock time).
void SetFrameShare(benchmark::State& state, Clock::duration measured) {
    // Example: 2 ms per iteration gives 100 x 0.002 x 60 = 12 per cent of a frame.
    double perIteration =
        std::chrono::duration<double>(measured).count() / static_cast<double>(state.iterations());
    state.counters["frame_%"] = 100.0 * perIteration / kFrameSeconds;
}

// One enabling's capture: targets to the capture layer, one render into the 480 x 270 target (two
// for see-through targets), the read-back into the CPU images, everything put back.
void BM_CaptureAndReadBack(benchmark::State& state) {
    // The argument picks the variant: 0 for opaque targets, 1 for see-through ones.
    World w(1920, 1080, state.range(0) != 0);
    if (!w.system) {
        state.SkipWithError("no offscreen rendering here");
        return;
    }
    Clock::duration measured{};
    for (auto _ : state) {
        // Timed by hand beside the library's own clock, because the frame share needs the summed
        // wall-clock time.
        auto t0 = Clock::now();
        w.fx->ShootScreenCapture();
        benchmark::DoNotOptimize(w.fx->screenCapture()->data());
        measured += Clock::now() - t0;
    }
    SetFrameShare(state, measured);
}
// Real time drives the measurement, since time spent waiting for the GPU would not count as CPU
// time.
BENCHMARK(BM_CaptureAndReadBack)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("seeThrough")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The tint of one target with 3,000 live particles on its surface.
void BM_Tint3000(benchmark::State& state) {
    World w(1920, 1080, false);
    if (!w.system) {
        state.SkipWithError("no offscreen rendering here");
        return;
    }
    // The tint takes its colours from the capture, so one must exist before the loop.
    w.fx->ShootScreenCapture();
    sl::Object* o = w.engine.CreateObject("Probe");
    auto* ps = o->AddComponent<sl::ParticleSystem>();
    ps->main.playOnAwake = false;
    ps->main.maxParticles = 3000;
    // World space, because the start positions are turned into world coordinates below.
    ps->main.simulationSpace = sl::ParticleSimulationSpace::World;
    const sl::Mesh& box = *sl::Mesh::Builtin("box");
    // Target 0 is the one built from the "box" mesh, so points sampled on that mesh and moved by
    // this matrix lie on the target's surface.
    glm::mat4 cube = w.fx->targetObject[0]->transform().localToWorld();
    std::vector<sl::Particle> start(3000);
    // A fixed seed gives the same particle positions in every run.
    sl::Random random(7);
    for (sl::Particle& p : start) {
        glm::vec3 pos, normal;
        box.SampleSurface(random.Range(0.0f, 0.9999f), random.Value(), random.Value(), pos, normal);
        p.position = glm::vec3(cube * glm::vec4(pos, 1.0f));
        p.remainingLifetime = p.startLifetime = 5.0f;
    }
    std::vector<sl::Particle> buffer(3000);
    int alive = 0;
    Clock::duration measured{};
    for (auto _ : state) {
        state.PauseTiming();
        // The measured part overwrites the system's particles, so each iteration puts the same
        // 3,000 back first, outside both clocks.
        ps->SetParticles(start);
        state.ResumeTiming();
        auto t0 = Clock::now();
        // `n` is the number of live particles copied out, and only that many are tinted and
        // written back.
        int n = ps->GetParticles(buffer);
        w.fx->TintBuffer(buffer.data(), n, ps->simulationToWorld());
        ps->SetParticles(buffer.data(), n);
        measured += Clock::now() - t0;
        // Overwritten each time, so the "survivors" counter shows the last iteration's particles
        // after the write-back.
        alive = ps->particleCount();
    }
    state.counters["survivors"] = alive;
    SetFrameShare(state, measured);
}
BENCHMARK(BM_Tint3000)->Unit(benchmark::kMicrosecond);

}  // namespace

// The macro pastes these statements into RegisterModules, which WithModules hands to the engine
// main checks first and to the one in each World.
SL_BENCHMARK_MAIN(sl::RegisterAutomation(registry); sl::RegisterInput(registry);
                  sl::RegisterRender(registry); sl::RegisterUi(registry);
                  sl::RegisterAudio(registry); sl::RegisterPhysics(registry);
                  sl::RegisterCamFilter(registry); breakup::RegisterBreakup(registry);)
