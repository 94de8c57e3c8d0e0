#pragma once
// A small world for render tests: an engine, a render system on the chosen backend, and helpers
// to place a camera, a light and meshes. Offscreen tests skip when no EGL device can be made.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include <engine/core/Engine.h>
#include <engine/core/Log.h>
#include <engine/render/Camera.h>
#include <engine/render/Light.h>
#include <engine/render/Material.h>
#include <engine/render/Mesh.h>
#include <engine/render/MeshRenderer.h>
#include <engine/render/RenderSettings.h>
#include <engine/render/RenderSystem.h>
#include <tests/support/Registration.h>

namespace sl::test {

class RenderWorld {
  public:
    explicit RenderWorld(PlatformBackendKind kind, int width = 160, int height = 90) {
        SetLogPrinting(false);
        PlatformDesc desc;
        desc.backend = kind;
        desc.width = width;
        desc.height = height;
        auto rs = RenderSystem::Create(engine, desc);
        if (rs)
            system = std::move(rs.value());
        else
            error = rs.error();
    }
    ~RenderWorld() {
        system.reset();
        SetLogPrinting(true);
    }

    Engine engine{sl::test::WithModules()};
    std::unique_ptr<RenderSystem> system;
    std::string error;

    // A camera at `position` looking along +z.
    Camera* AddCamera(glm::vec3 position = {0, 0, -5}, const char* name = "Camera") {
        Object* o = engine.CreateObject(name);
        o->transform().SetPosition(position);
        return o->AddComponent<Camera>();
    }
    MeshRenderer* AddMesh(const char* mesh, std::shared_ptr<Material> material,
                          glm::vec3 position = {0, 0, 0}, glm::vec3 scale = {1, 1, 1},
                          int layer = 0) {
        Object* o = engine.CreateObject(mesh);
        o->transform().SetPosition(position);
        o->transform().SetLocalScale(scale);
        o->SetLayer(layer);
        auto* r = o->AddComponent<MeshRenderer>();
        r->mesh = Mesh::Builtin(mesh);
        r->SetSharedMaterial(material);
        return r;
    }
    // A white sun shining along `direction`.
    Light* AddSun(glm::vec3 direction, float intensity = 1.0f) {
        Object* o = engine.CreateObject("Sun");
        o->transform().SetRotation(
            glm::quatLookAtLH(glm::normalize(direction), glm::vec3(0, 1, 0)));
        auto* l = o->AddComponent<Light>();
        l->color = Color::White();
        l->intensity = intensity;
        return l;
    }
    Image Frame() {
        engine.RunFrame(1.0 / 60.0);
        return system->ReadBack(nullptr);
    }
};

// Skips the test when the offscreen backend cannot be made on this machine.
#define SL_REQUIRE_OFFSCREEN(world)                                      \
    do {                                                                 \
        if (!(world).system)                                             \
            GTEST_SKIP() << "no offscreen rendering: " << (world).error; \
    } while (0)

inline ::testing::AssertionResult ColorNear(const Color& actual, const Color& expected,
                                            float tolerance) {
    float d = std::max({std::abs(actual.r - expected.r), std::abs(actual.g - expected.g),
                        std::abs(actual.b - expected.b), std::abs(actual.a - expected.a)});
    if (d <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "colour (" << actual.r << ", " << actual.g << ", " << actual.b << ", " << actual.a
           << ") is not within " << tolerance << " of (" << expected.r << ", " << expected.g << ", "
           << expected.b << ", " << expected.a << ")";
}

// Screenshots of test scenes go to /tmp when SL_RENDER_TEST_SHOTS is set, for looking at.
inline void MaybeSave(const Image& image, const std::string& name) {
    if (std::getenv("SL_RENDER_TEST_SHOTS"))
        (void)image.SavePng("/tmp/sl-render-" + name + ".png");
}

}  // namespace sl::test
