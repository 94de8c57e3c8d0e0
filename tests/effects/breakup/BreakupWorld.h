/*
 * Builds a small scene around an engine and lets tests attach the effect, switch it on and step
 * time. The constructor makes the render system, the main camera and the inactive templates;
 * AddCube supplies targets, and AddEffect wires both into an effect that stays off until it is
 * enabled. EnableInFrame then runs the first frame, and Run goes on in steps of kFrame. A renderer
 * that can't be created doesn't stop the constructor, so a pixel test has to use
 * SL_REQUIRE_OFFSCREEN before it reads a capture.
 */
#pragma once
// A small world for the break-up effect: an engine, a render system (offscreen for pixel tests,
// null for timelines), a main camera, templates for the capture camera and the particle system
// kept under an inactive object as scenes keep them, unlit cubes as targets, and the effect.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <engine/core/Engine.h>
#include <engine/core/Log.h>
#include <engine/render/Camera.h>
#include <engine/render/Material.h>
#include <engine/render/Mesh.h>
#include <engine/render/MeshRenderer.h>
#include <engine/render/ParticleSystem.h>
#include <engine/render/RenderSystem.h>

#include <effects/breakup/flurrix.h>
#include <effects/breakup/particleHomecoming.h>
#include <effects/breakup/selfDestroy.h>
#include <tests/effects/breakup/TestAccess.h>
#include <tests/support/Registration.h>

namespace breakup::test {

constexpr double kFrame = 1.0 / 60.0;

class BreakupWorld {
  public:
    explicit BreakupWorld(sl::PlatformBackendKind kind = sl::PlatformBackendKind::Null,
                          int width = 640, int height = 360) {
        // Printing stays off for the lifetime of the world; the destructor turns it back on.
        sl::SetLogPrinting(false);
        sl::PlatformDesc desc;
        desc.backend = kind;
        desc.width = width;
        desc.height = height;
        auto rs = sl::RenderSystem::Create(engine, desc);
        // On failure system stays null and offscreen() is false; the reason kept in error becomes
        // the skip message.
        if (rs) {
            system = std::move(rs.value());
        } else {
            error = rs.error();
        }
        sl::Object* cam = engine.CreateObject("Main Camera");
        cam->SetTag("MainCamera");
        cam->transform().SetPosition({0, 0, -6});
        mainCamera = cam->AddComponent<sl::Camera>();
        mainCamera->clearFlags = sl::CameraClear::SolidColor;
        mainCamera->backgroundColor = {0.1f, 0.1f, 0.1f, 1.0f};

        templates = engine.CreateObject("Templates");
        templates->SetActive(false);
        captureTemplate = engine.CreateObject("Cam", templates)->AddComponent<sl::Camera>();

        sl::Object* sparks = engine.CreateObject("Sparks", templates);
        particles = sparks->AddComponent<sl::ParticleSystem>();
        particles->main.playOnAwake = false;
        particles->main.looping = false;
        particles->main.duration = 1.0f;
        particles->main.startSpeed = 0.0f;
        // 30 s is longer than the pixel tests run, so a particle missing there was removed by the
        // tint and didn't die of age.
        particles->main.startLifetime = 30.0f;
        particles->main.startSize = 0.05f;
        particles->main.maxParticles = 3000;
        particles->emission.rateOverTime = 0.0f;
        // One burst of 400 at time 0. The particle counts expected in the capture tests (over 300,
        // under 380, under 400) are measured against this number.
        particles->emission.bursts = {sl::ParticleBurst{0.0f, 400, 1, 0.01f}};
        sparks->AddComponent<selfDestroy>()->SetEnabled(false);
    }
    ~BreakupWorld() {
        // Objects go while the render system still exists, then the system goes while the engine
        // still exists. The engine is the first member, so it is destroyed last.
        engine.DestroySceneObjects();
        system.reset();
        sl::SetLogPrinting(true);
    }

    bool offscreen() const { return system && system->hasGpu(); }

    static std::shared_ptr<sl::Material> Unlit(sl::Color c) {
        auto m = std::make_shared<sl::Material>("Unlit");
        m->SetColor("_Color", c);
        return m;
    }

    sl::MeshRenderer* AddCube(const char* name, glm::vec3 position,
                              std::shared_ptr<sl::Material> material, float size = 1.5f) {
        sl::Object* o = engine.CreateObject(name);
        o->transform().SetPosition(position);
        o->transform().SetLocalScale(glm::vec3(size));
        auto* r = o->AddComponent<sl::MeshRenderer>();
        r->mesh = sl::Mesh::Builtin("box");
        r->SetSharedMaterial(std::move(material));
        return r;
    }

    // The effect on its own object, switched off, with the given targets; `configure` sets fields
    // before it is created.
    template <class Configure>
    flurrix* AddEffect(const std::vector<sl::Object*>& targets, Configure&& configure) {
        sl::Object* o = engine.CreateObject("Effect");
        // The object is inactive while its fields are filled, and the component is switched off
        // before activation. Activation therefore creates the effect with complete fields but
        // doesn't start it.
        o->SetActive(false);
        auto* fx = o->AddComponent<flurrix>();
        for (sl::Object* t : targets) fx->targetObject.emplace_back(t);
        fx->mainCamera = mainCamera;
        fx->disperseCamera = captureTemplate;
        fx->disperseParticle = particles;
        // These lists hold one entry per target. They are filled before configure runs, so a test
        // can replace them, for instance with maxParticles = {0}.
        fx->maxParticles.assign(targets.size(), 3000);
        fx->emitterBoxSize.assign(targets.size(), glm::vec3(1, 1, 0));
        fx->pSystemOffset.assign(targets.size(), glm::vec3(0));
        fx->SetEnabled(false);
        configure(*fx);
        o->SetActive(true);
        return fx;
    }
    flurrix* AddEffect(const std::vector<sl::Object*>& targets) {
        return AddEffect(targets, [](flurrix&) {});
    }

    // Switches the effect on inside a frame, as a button or a key would.
    void EnableInFrame(sl::Component& c) {
        engine.dispatch().Post([&c] { c.SetEnabled(true); });
        engine.RunFrame(kFrame);
    }

    void Run(double seconds) { engine.RunFor(seconds, kFrame); }

    sl::Engine engine{sl::test::WithModules()};
    std::unique_ptr<sl::RenderSystem> system;
    std::string error;
    sl::Camera* mainCamera = nullptr;
    sl::Object* templates = nullptr;
    sl::Camera* captureTemplate = nullptr;
    sl::ParticleSystem* particles = nullptr;
};

// GTEST_SKIP returns from the function it stands in, so this belongs in the test body itself; in a
// helper it would leave the helper and the test would go on.
#define SL_REQUIRE_OFFSCREEN(world)                                           \
    do {                                                                      \
        if (!(world).offscreen())                                             \
            GTEST_SKIP() << "no offscreen rendering here: " << (world).error; \
    } while (0)

}  // namespace breakup::test
