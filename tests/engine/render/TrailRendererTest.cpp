/*
 * Moves a trail by hand and checks the points it keeps, first as bare data on the null backend,
 * then as pixels and a draw count off screen.
 */
#include "RenderFixture.h"

#include <engine/render/TrailRenderer.h>

namespace sl::test {
namespace {

TEST(TrailRenderer, AddsPointsAsItMovesAndDropsThemAfterItsTime) {
    RenderWorld w(PlatformBackendKind::Null);
    auto* trail = w.engine.CreateObject("Car")->AddComponent<TrailRenderer>();
    trail->time = 1.0f;
    trail->minVertexDistance = 0.5f;
    for (int i = 0; i < 10; ++i) {
        trail->transform().SetPosition({i * 0.2f, 0, 0});
        trail->Simulate(0.1f);
    }
    // Moved 1.8 in steps of 0.2: a point each 0.6 (the first step at least 0.5 past the last).
    EXPECT_EQ(trail->positionCount(), 4);
    EXPECT_EQ(trail->points().front().position, glm::vec3(0.0f));
    // With emission off the count can only fall. The four points were laid 0.3 s apart, so after
    // 0.65 s more their ages are about 1.55, 1.25, 0.95 and 0.65 s, and two are still under 1 s.
    trail->emitting = false;
    trail->Simulate(0.65f);
    EXPECT_EQ(trail->positionCount(), 2) << "points older than 1 s are gone";
    trail->Simulate(1.0f);
    EXPECT_EQ(trail->positionCount(), 0);
}

TEST(TrailRenderer, IsDrawnAsOneDynamicBatchWithParticlesOfItsMaterial) {
    RenderWorld w(PlatformBackendKind::Offscreen, 160, 90);
    SL_REQUIRE_OFFSCREEN(w);
    Camera* cam = w.AddCamera({0, 0, -10});
    cam->clearFlags = CameraClear::SolidColor;
    cam->backgroundColor = {0, 0, 0, 1};
    auto* trail = w.engine.CreateObject("Trail")->AddComponent<TrailRenderer>();
    auto m = std::make_shared<Material>("Particles");
    trail->SetSharedMaterial(m);
    // Equal width and colour at both ends make the expected pixel independent of how far along the
    // trail it lies.
    trail->startWidth = trail->endWidth = 1.0f;
    trail->startColor = trail->endColor = {1, 1, 0, 1};
    trail->minVertexDistance = 0.1f;
    // Each step of 0.6 is well over the minimum distance, so the ribbon runs from x = -3 to 3
    // across the view's centre.
    for (int i = 0; i <= 10; ++i) {
        trail->transform().SetPosition({-3.0f + i * 0.6f, 0, 0});
        w.engine.RunFrame(1.0 / 60);
    }
    Image frame = w.Frame();
    MaybeSave(frame, "trail");
    EXPECT_TRUE(ColorNear(frame.GetPixel(80, 45), {1, 1, 0, 1}, 0.02f))
        << "the ribbon crosses the middle";
    EXPECT_TRUE(ColorNear(frame.GetPixel(80, 80), {0, 0, 0, 1}, 0.01f)) << "1 unit wide";
    EXPECT_EQ(w.system->stats().drawCalls, 1);
}

}  // namespace
}  // namespace sl::test
