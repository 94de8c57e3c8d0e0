// A scene with every primitive, lit from above at an angle, seen by a perspective camera: checks
// that what is drawn lands where the camera's projection says and faces the right way.
#include "RenderFixture.h"

#include <engine/render/ParticleSystem.h>
#include <engine/render/TrailRenderer.h>

namespace sl::test {
namespace {

TEST(OffscreenScene, PrimitivesLandWhereTheCameraProjectsThem) {
    RenderWorld w(PlatformBackendKind::Offscreen, 640, 360);
    SL_REQUIRE_OFFSCREEN(w);
    Camera* cam = w.AddCamera({0, 3, -9});
    cam->transform().SetLocalEulerDegrees({15, 0, 0});
    w.AddSun({0.4f, -1.0f, 0.6f});

    auto mat = [](Color c, const char* shader = "Lit") {
        auto m = std::make_shared<Material>(shader);
        m->SetColor("_Color", c);
        return m;
    };
    w.AddMesh("plane", mat({0.5f, 0.5f, 0.5f}), {0, -0.5f, 0}, {2, 1, 2});
    MeshRenderer* box = w.AddMesh("box", mat({0.9f, 0.2f, 0.2f}), {-3, 0, 0});
    MeshRenderer* wedge = w.AddMesh("wedge", mat({0.2f, 0.8f, 0.2f}), {-1, 0, 0});
    w.AddMesh("cylinder", mat({0.2f, 0.3f, 0.9f}), {1, 0, 0});
    w.AddMesh("sphere", mat({0.9f, 0.8f, 0.2f}), {3, 0, 0});
    w.AddMesh("quad", mat({1, 0, 1}, "Unlit"), {0, 2, 0});

    // A fountain behind the primitives, in the default soft-dot particle material.
    Object* fountain = w.engine.CreateObject("Fountain");
    fountain->transform().SetPosition({0, 0, 3});
    fountain->transform().SetLocalEulerDegrees({-90, 0, 0});  // emitting up
    fountain->SetActive(false);
    auto* ps = fountain->AddComponent<ParticleSystem>();
    ps->main.startSpeed = FloatRange(4, 6);
    ps->main.startSize = 0.3f;
    ps->main.gravityModifier = 0.5f;
    ps->main.startColor = {0.6f, 0.8f, 1.0f, 1.0f};
    ps->shape.scale = {0.5f, 0.5f, 0.2f};
    ps->shape.randomizeDirection = 0.2f;
    ps->emission.rateOverTime = 200;
    fountain->SetActive(true);
    w.engine.RunFrames(60);

    Image frame = w.Frame();
    MaybeSave(frame, "showcase");
    EXPECT_GT(w.system->stats().particlesDrawn, 100);

    // The red box is drawn where its centre projects, and it is on the left of the screen.
    glm::vec3 p = cam->WorldToScreenPoint(box->transform().position());
    EXPECT_LT(p.x, 320.0f);
    Color c = frame.GetPixel(static_cast<int>(p.x), static_cast<int>(p.y));
    EXPECT_GT(c.r, 0.3f);
    EXPECT_GT(c.r, c.g * 2.0f) << "red, not the plane or the sky";
    // The unlit quad faces the camera (it would be culled if it faced away).
    glm::vec3 q = cam->WorldToScreenPoint({0, 2, 0});
    EXPECT_TRUE(ColorNear(frame.GetPixel(static_cast<int>(q.x), static_cast<int>(q.y)),
                          {1, 0, 1, 1}, 0.02f));
    // The ramp's slope faces up and towards the camera, so it is lit more than its dark sides.
    glm::vec3 slope =
        cam->WorldToScreenPoint(wedge->transform().position() + glm::vec3(0, 0.1f, 0.0f));
    EXPECT_GT(frame.GetPixel(static_cast<int>(slope.x), static_cast<int>(slope.y)).g, 0.3f);
}

}  // namespace
}  // namespace sl::test
