// The sky as it comes out in pixels. It is drawn after the opaque geometry, on the far plane, so
// that only the pixels nothing covers pay for it: these check that it still follows the view ray,
// stays behind solid things, stays under transparent ones, and fills a target without depth.
#include "RenderFixture.h"

namespace sl::test {
namespace {

// A sky of three plain colours (no sun disc): red overhead, green at the horizon, blue below.
void ThreeColourSky(Engine& engine) {
    auto sky = std::make_shared<Material>("Sky");
    sky->SetColor("_TopColor", {1, 0, 0, 1});
    sky->SetColor("_HorizonColor", {0, 1, 0, 1});
    sky->SetColor("_GroundColor", {0, 0, 1, 1});
    sky->SetFloat("_Exponent", 1.0f);
    sky->SetFloat("_SunSize", 0.0f);
    RenderSettings::SetSkyMaterial(engine, sky);
}

TEST(Sky, FollowsTheViewRayFromZenithToGround) {
    RenderWorld w(PlatformBackendKind::Offscreen, 160, 90);
    SL_REQUIRE_OFFSCREEN(w);
    ThreeColourSky(w.engine);
    // Looking level: the frame's middle row is the horizon; its top edge (the last row: images
    // count rows from the bottom) is 30 degrees up (a ray half way from the horizon to straight up
    // in height: half red, half green); its bottom edge 30 degrees down, where the ground colour
    // has taken over.
    w.AddCamera({0, 0, 0});
    Image level = w.Frame();
    MaybeSave(level, "sky-level");
    EXPECT_TRUE(ColorNear(level.GetPixel(80, 45), {0, 1, 0, 1}, 0.06f));
    EXPECT_TRUE(ColorNear(level.GetPixel(80, 89), {0.5f, 0.5f, 0, 1}, 0.05f));
    EXPECT_TRUE(ColorNear(level.GetPixel(80, 0), {0, 0, 1, 1}, 0.02f));
    // The same at the frame's sides: the ray, not the screen position, decides.
    EXPECT_TRUE(ColorNear(level.GetPixel(2, 45), {0, 1, 0, 1}, 0.06f));

    // Looking straight up: the top colour in the middle; a corner's ray is some 50 degrees off the
    // zenith (a height of 0.65: that share of red).
    Object* camera = w.engine.Find("Camera");
    ASSERT_NE(camera, nullptr);
    camera->transform().SetRotation(glm::quatLookAtLH(glm::vec3(0, 1, 0), glm::vec3(0, 0, 1)));
    Image up = w.Frame();
    EXPECT_TRUE(ColorNear(up.GetPixel(80, 45), {1, 0, 0, 1}, 0.02f));
    EXPECT_NEAR(up.GetPixel(0, 0).r, 0.65f, 0.05f);
    EXPECT_NEAR(up.GetPixel(0, 0).g, 0.35f, 0.05f);
}

TEST(Sky, StaysBehindSolidAndUnderTransparentGeometry) {
    RenderWorld w(PlatformBackendKind::Offscreen, 160, 90);
    SL_REQUIRE_OFFSCREEN(w);
    ThreeColourSky(w.engine);
    w.AddCamera({0, 0, -3});
    // A white unlit box on the left, and on the right a half-transparent white quad with nothing
    // behind it but the sky.
    auto white = std::make_shared<Material>("Unlit");
    white->SetColor("_Color", {1, 1, 1, 1});
    w.AddMesh("box", white, {-1.2f, 0, 0}, {0.6f, 0.6f, 0.6f});
    auto glass = std::make_shared<Material>("UnlitTransparent");
    glass->SetColor("_Color", {1, 1, 1, 0.5f});
    w.AddMesh("quad", glass, {1.2f, 0, 0}, {0.6f, 0.6f, 1.0f});

    Image frame = w.Frame();
    MaybeSave(frame, "sky-behind");
    // The box hides the sky entirely.
    EXPECT_TRUE(ColorNear(frame.GetPixel(49, 45), {1, 1, 1, 1}, 0.02f));
    // The quad lies over the sky's horizon green: half white, half green.
    EXPECT_TRUE(ColorNear(frame.GetPixel(111, 45), {0.5f, 1.0f, 0.5f, 1}, 0.06f));
    EXPECT_TRUE(ColorNear(frame.GetPixel(80, 45), {0, 1, 0, 1}, 0.06f));
}

TEST(Sky, FillsATargetWithoutDepthUnderWhatIsDrawn) {
    RenderWorld w(PlatformBackendKind::Offscreen, 64, 36);
    SL_REQUIRE_OFFSCREEN(w);
    ThreeColourSky(w.engine);
    Camera* camera = w.AddCamera({0, 0, -3});
    camera->targetTexture = RenderTarget::Create(64, 36, 0);
    auto white = std::make_shared<Material>("Unlit");
    white->SetColor("_Color", {1, 1, 1, 1});
    w.AddMesh("box", white, {0, 0, 0}, {0.5f, 0.5f, 0.5f});

    w.Frame();
    Image image = w.system->ReadBack(camera->targetTexture.get());
    ASSERT_EQ(image.width(), 64);
    EXPECT_TRUE(ColorNear(image.GetPixel(32, 18), {1, 1, 1, 1}, 0.02f));
    EXPECT_TRUE(ColorNear(image.GetPixel(1, 18), {0, 1, 0, 1}, 0.06f));
}

}  // namespace
}  // namespace sl::test
