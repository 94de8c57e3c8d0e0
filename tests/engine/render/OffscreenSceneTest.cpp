#include "RenderFixture.h"

namespace sl::test {
namespace {

TEST(OffscreenScene, LitCubeInFrontOfSky) {
    RenderWorld w(RenderBackendKind::Offscreen, 160, 90);
    SL_REQUIRE_OFFSCREEN(w);
    auto sky = std::make_shared<Material>("Sky");
    sky->SetColor("_TopColor", {0.1f, 0.2f, 0.9f, 1});
    sky->SetColor("_HorizonColor", {0.1f, 0.2f, 0.9f, 1});
    sky->SetColor("_GroundColor", {0.1f, 0.2f, 0.9f, 1});
    sky->SetFloat("_SunSize", 0.0f);
    RenderSettings::SetSkyMaterial(sky);
    Object* settings = w.engine.Find("RenderSettings");
    ASSERT_NE(settings, nullptr);
    settings->GetComponent<RenderSettings>()->ambientIntensity = 0.0f;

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
    EXPECT_TRUE(ColorNear(frame.GetPixel(80, 45), {1, 0, 0, 1}, 0.02f));
    EXPECT_TRUE(ColorNear(frame.GetPixel(2, 2), {0.1f, 0.2f, 0.9f, 1}, 0.02f));
    EXPECT_TRUE(ColorNear(frame.GetPixel(157, 87), {0.1f, 0.2f, 0.9f, 1}, 0.02f));
}

}  // namespace
}  // namespace sl::test
