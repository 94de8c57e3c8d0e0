// Off-screen targets: a camera drawing into one, reading it back into an image, and the blank
// images of the null backend.
#include "RenderFixture.h"

namespace sl::test {
namespace {

// The capture set-up of the break-up effect: a 1920 x 1080 view down-sampled by 4, green with zero
// alpha behind, no depth buffer, one object on its own layer.
struct Capture {
    RenderWorld w;
    Camera* cam = nullptr;
    MeshRenderer* box = nullptr;
    std::shared_ptr<RenderTarget> target = RenderTarget::Create(480, 270, 0);

    explicit Capture(PlatformBackendKind kind) : w(kind, 1920, 1080) {
        cam = w.AddCamera({0, 0, -5});
        cam->clearFlags = CameraClear::SolidColor;
        cam->backgroundColor = {0, 1, 0, 0};
        cam->cullingMask = 1u << 31;
        auto m = std::make_shared<Material>("Unlit");
        m->SetColor("_Color", {1, 0, 0, 1});
        box = w.AddMesh("box", m, {0, 0, 0}, {1, 1, 1}, 31);
        w.AddMesh("sphere", m, {0, 0, 0}, {3, 3, 3}, 0);  // on another layer: never captured
    }
};

TEST(RenderTarget, CameraRendersIntoItAndReadsBackAtItsSize) {
    Capture c(PlatformBackendKind::Offscreen);
    SL_REQUIRE_OFFSCREEN(c.w);
    c.cam->targetTexture = c.target;
    c.cam->SetEnabled(false);  // rendered by hand, as a capture camera is
    c.cam->Render();
    Image image(c.target->width(), c.target->height());
    c.w.system->ReadBack(c.target.get(), c.cam->pixelRect(), image);
    MaybeSave(image, "capture");
    ASSERT_EQ(image.width(), 480);
    ASSERT_EQ(image.height(), 270);
    // The box's pixels are opaque red, the background green with zero alpha.
    glm::vec3 p = c.cam->WorldToScreenPoint(c.box->transform().position());
    EXPECT_NEAR(p.x, 240.0f, 0.01f);
    EXPECT_TRUE(ColorNear(image.GetPixel(static_cast<int>(p.x), static_cast<int>(p.y)),
                          {1, 0, 0, 1}, 0.01f));
    EXPECT_TRUE(ColorNear(image.GetPixel(5, 5), {0, 1, 0, 0}, 0.01f));
    // The sphere on layer 0 would cover this pixel if it were drawn.
    glm::vec3 edge = c.cam->WorldToScreenPoint({1.2f, 0, 0});
    EXPECT_TRUE(ColorNear(image.GetPixel(static_cast<int>(edge.x), static_cast<int>(edge.y)),
                          {0, 1, 0, 0}, 0.01f));
}

TEST(RenderTarget, ReadBackClipsTheRectToTheSourceAndTheImage) {
    Capture c(PlatformBackendKind::Offscreen);
    SL_REQUIRE_OFFSCREEN(c.w);
    c.cam->targetTexture = c.target;
    c.cam->Render();
    // A rect larger than the target (the camera's screen rect, as the effect passes it) is cut
    // to the target; what lands outside the image is dropped.
    Image image(480, 270);
    image.Fill({0, 0, 1, 1});
    c.w.system->ReadBack(c.target.get(), {0, 0, 1920, 1080}, image);
    EXPECT_TRUE(ColorNear(image.GetPixel(479, 269), {0, 1, 0, 0}, 0.01f));
    EXPECT_TRUE(ColorNear(image.GetPixel(240, 135), {1, 0, 0, 1}, 0.01f));
    // Written at an offset: the part before it keeps its old pixels.
    Image shifted(480, 270);
    shifted.Fill({0, 0, 1, 1});
    c.w.system->ReadBack(c.target.get(), {0, 0, 480, 270}, shifted, 100, 0);
    EXPECT_TRUE(ColorNear(shifted.GetPixel(50, 135), {0, 0, 1, 1}, 0.01f));
    EXPECT_TRUE(ColorNear(shifted.GetPixel(340, 135), {1, 0, 0, 1}, 0.01f));
}

TEST(RenderTarget, ResizingDropsTheContents) {
    Capture c(PlatformBackendKind::Offscreen);
    SL_REQUIRE_OFFSCREEN(c.w);
    c.cam->targetTexture = c.target;
    c.cam->Render();
    c.target->Resize(274, 154);
    EXPECT_FALSE(c.target->created());
    Image image = c.w.system->ReadBack(c.target.get());
    EXPECT_EQ(image.width(), 274);
    EXPECT_EQ(image.height(), 154);
    EXPECT_TRUE(ColorNear(image.GetPixel(137, 77), {0, 0, 0, 0}, 0.0f))
        << "not rendered since the resize";
    c.cam->Render();
    image = c.w.system->ReadBack(c.target.get());
    EXPECT_TRUE(ColorNear(image.GetPixel(137, 77), {1, 0, 0, 1}, 0.01f));
}

TEST(RenderTarget, NullBackendGivesBlankImagesOfTheRightSize) {
    Capture c(PlatformBackendKind::Null);
    ASSERT_TRUE(c.w.system);
    EXPECT_FALSE(c.w.system->hasGpu());
    c.cam->targetTexture = c.target;
    c.cam->Render();
    Image image(480, 270);
    image.Fill({1, 1, 1, 1});
    c.w.system->ReadBack(c.target.get(), c.cam->pixelRect(), image);
    EXPECT_EQ(image.width(), 480);
    EXPECT_TRUE(ColorNear(image.GetPixel(240, 135), {0, 0, 0, 0}, 0.0f));
    // The draws are still counted: one unlit box.
    EXPECT_EQ(c.w.system->frameStats().drawCalls, 1);
    Image screen = c.w.system->ReadBack(nullptr);
    EXPECT_EQ(screen.width(), 1920);
    EXPECT_EQ(screen.height(), 1080);
}

}  // namespace
}  // namespace sl::test
