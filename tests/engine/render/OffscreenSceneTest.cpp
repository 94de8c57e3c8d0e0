/*
 * Draws small scenes with the offscreen backend and judges them by pixels read back from the
 * frame. Each test builds its own world, is skipped if no render system could be made, then adds a
 * camera and content. Frame advances the engine by 1/60 second and then reads the image, so a
 * change to the scene has to be made before the call that should show it.
 */
#include "RenderFixture.h"

#include <engine/render/ParticleSystem.h>

namespace sl::test {
namespace {

TEST(OffscreenScene, LitCubeInFrontOfSky) {
    RenderWorld w(PlatformBackendKind::Offscreen, 160, 90);
    SL_REQUIRE_OFFSCREEN(w);
    auto sky = std::make_shared<Material>("Sky");
    // Three equal colours make the sky flat, so both corner pixels can be compared with one colour
    // whatever direction they look in.
    sky->SetColor("_TopColor", {0.1f, 0.2f, 0.9f, 1});
    sky->SetColor("_HorizonColor", {0.1f, 0.2f, 0.9f, 1});
    sky->SetColor("_GroundColor", {0.1f, 0.2f, 0.9f, 1});
    sky->SetFloat("_SunSize", 0.0f);
    RenderSettings::SetSkyMaterial(w.engine, sky);
    Object* settings = w.engine.Find("RenderSettings");
    ASSERT_NE(settings, nullptr);
    settings->GetComponent<RenderSettings>()->ambientIntensity = 0.0f;

    // The box's near face is at z -0.5, 2.5 units away. With a 60 degree view it is 90 / (2 tan 30
    // x 2.5), about 31 pixels, across: it covers the centre and leaves the corners to the sky.
    w.AddCamera({0, 0, -3});
    // The light shines straight at the face the camera sees.
    w.AddSun({0, 0, 1});
    auto red = std::make_shared<Material>("Lit");
    red->SetColor("_Color", {1, 0, 0, 1});
    w.AddMesh("box", red);

    Image frame = w.Frame();
    MaybeSave(frame, "lit-cube");
    ASSERT_EQ(frame.width(), 160);
    ASSERT_EQ(frame.height(), 90);
    // Lit head-on by a sun of intensity 1: red, as bright as the tone curve gives full light.
    Color centre = frame.GetPixel(80, 45);
    EXPECT_GT(centre.r, 0.8f);
    EXPECT_LT(centre.g + centre.b, 0.02f);
    EXPECT_TRUE(ColorNear(frame.GetPixel(2, 2), {0.1f, 0.2f, 0.9f, 1}, 0.02f));
    EXPECT_TRUE(ColorNear(frame.GetPixel(157, 87), {0.1f, 0.2f, 0.9f, 1}, 0.02f));
}

}  // namespace
}  // namespace sl::test

namespace sl::test {
namespace {

Color CornerWithSky(RenderWorld& w, Color top) {
    auto sky = std::make_shared<Material>("Sky");
    for (const char* p : {"_TopColor", "_HorizonColor", "_GroundColor"}) sky->SetColor(p, top);
    RenderSettings::SetSkyMaterial(w.engine, sky);
    return w.Frame().GetPixel(1, 1);
}

TEST(OffscreenScene, GameCodeSwapsTheSky) {
    RenderWorld w(PlatformBackendKind::Offscreen, 64, 36);
    SL_REQUIRE_OFFSCREEN(w);
    w.AddCamera();
    EXPECT_TRUE(ColorNear(CornerWithSky(w, {1, 0, 0, 1}), {1, 0, 0, 1}, 0.01f));
    // The second sky must show in the very next frame; one kept from the first call would still
    // read red.
    EXPECT_TRUE(ColorNear(CornerWithSky(w, {0, 1, 0, 1}), {0, 1, 0, 1}, 0.01f));
    EXPECT_EQ(w.engine.FindComponents<RenderSettings>().size(), 1u)
        << "the settings object made once is reused";
}

TEST(OffscreenScene, ParticlesAreDrawnAsCameraFacingQuads) {
    RenderWorld w(PlatformBackendKind::Offscreen, 160, 90);
    SL_REQUIRE_OFFSCREEN(w);
    Camera* cam = w.AddCamera({0, 0, -10});
    cam->clearFlags = CameraClear::SolidColor;
    cam->backgroundColor = {0, 0, 0, 1};
    Object* o = w.engine.CreateObject("Sparks");
    o->SetActive(false);
    auto* ps = o->AddComponent<ParticleSystem>();
    ps->main.startSpeed = 0.0f;
    ps->main.startSize = 1.0f;
    ps->main.startColor = {0, 1, 1, 1};
    ps->emission.rateOverTime = 0;
    // With no shape and no start speed the particle stays at the origin, 10 units from the camera.
    ps->shape.enabled = false;
    // A plain white square, so the quad's extent can be measured.
    auto m = std::make_shared<Material>("Particles");
    ps->renderer.material = m;
    o->SetActive(true);
    ps->Emit(1);
    Image frame = w.Frame();
    MaybeSave(frame, "particle");
    EXPECT_TRUE(ColorNear(frame.GetPixel(80, 45), {0, 1, 1, 1}, 0.01f));
    // 1 unit at 10 units with a 60 degree view is 90 / (2 tan 30 x 10) = 7.8 pixels across.
    int across = 0;
    for (int x = 60; x < 100; ++x) across += frame.GetPixel(x, 45).g > 0.5f ? 1 : 0;
    EXPECT_NEAR(across, 7.8f, 1.0f);
    EXPECT_EQ(w.system->stats().particlesDrawn, 1);

    // Stretched along its velocity: longer across the screen than high.
    ps->renderer.renderMode = ParticleRenderMode::Stretch;
    ps->renderer.lengthScale = 3.0f;
    std::vector<Particle> p(1);
    ps->GetParticles(p);
    // The velocity is there for its direction. It is small enough that the particle hardly moves
    // in the frame, and the length of 3 x 7.8 = 23.4 pixels comes from lengthScale.
    p[0].velocity = {1e-3f, 0, 0};
    ps->SetParticles(p);
    frame = w.Frame();
    int wide = 0, high = 0;
    for (int x = 40; x < 120; ++x) wide += frame.GetPixel(x, 45).g > 0.5f ? 1 : 0;
    for (int y = 20; y < 70; ++y) high += frame.GetPixel(78, y).g > 0.5f ? 1 : 0;
    EXPECT_NEAR(wide, 3 * 7.8f, 1.5f);
    EXPECT_NEAR(high, 7.8f, 1.0f);
}

}  // namespace
}  // namespace sl::test
