// The 2D overlay: pixels from the top-left, drawing order, textures (render targets included) the
// right way up.
#include "RenderFixture.h"

#include <engine/render/Overlay.h>
#include <tests/support/Registration.h>

namespace sl::test {
namespace {

// Two triangles covering the pixel rect (x0, y0)-(x1, y1), uv 0..1 with v = 0 at the top.
void AddRect(Overlay& overlay, const Texture* t, float x0, float y0, float x1, float y1, Color c,
             int order) {
    OverlayVertex v[6] = {{{x0, y0}, {0, 0}, c}, {{x1, y0}, {1, 0}, c}, {{x1, y1}, {1, 1}, c},
                          {{x0, y0}, {0, 0}, c}, {{x1, y1}, {1, 1}, c}, {{x0, y1}, {0, 1}, c}};
    overlay.Add(t, v, 6, order);
}

// A camera that only clears the screen to black, so the overlay is all there is to see.
Camera* ScreenCamera(RenderWorld& w) {
    Camera* cam = w.AddCamera({0, 0, 0}, "Screen");
    cam->clearFlags = CameraClear::SolidColor;
    cam->backgroundColor = {0, 0, 0, 1};
    cam->cullingMask = 0;
    return cam;
}

// A camera at z -5 clearing `target` to blue, so the target reads as a picture of its own.
Camera* TargetCamera(RenderWorld& w, std::shared_ptr<RenderTarget> target) {
    Camera* cam = w.AddCamera({0, 0, -5}, "ToTarget");
    cam->clearFlags = CameraClear::SolidColor;
    cam->backgroundColor = {0, 0, 1, 1};
    cam->targetTexture = std::move(target);
    return cam;
}

TEST(Overlay, BatchesSortByOrderThenSubmission) {
    Engine engine{sl::test::WithModules()};
    Overlay& overlay = Overlay::Of(engine);
    AddRect(overlay, nullptr, 0, 0, 1, 1, Color::White(), 5);
    AddRect(overlay, nullptr, 0, 0, 1, 1, Color::White(), 5);  // joins the batch before
    AddRect(overlay, nullptr, 0, 0, 1, 1, Color::White(), -1);
    AddRect(overlay, nullptr, 0, 0, 1, 1, Color::White(), 5);
    auto batches = overlay.SortedBatches();
    ASSERT_EQ(batches.size(), 3u);
    EXPECT_EQ(batches[0].order, -1);
    EXPECT_EQ(batches[1].vertexCount, 12u);
    EXPECT_EQ(batches[1].firstVertex, 0u);
    EXPECT_EQ(batches[2].firstVertex, 18u);
    // A count that is not whole triangles is cut to whole ones.
    OverlayVertex v[4] = {};
    overlay.Add(nullptr, v, 4, 0);
    EXPECT_EQ(overlay.vertices().size(), 27u);
    EXPECT_EQ(&Overlay::Of(engine), &overlay) << "made once, with the engine";
    overlay.Clear();
    EXPECT_EQ(overlay.batchCount(), 0u);
    EXPECT_TRUE(overlay.vertices().empty());
    // The next frame's vertices are its own, from the start of the list, though the storage of
    // the last frame's is kept.
    AddRect(overlay, nullptr, 2, 3, 4, 5, Color(0, 1, 0, 1), 0);
    ASSERT_EQ(overlay.vertices().size(), 6u);
    EXPECT_EQ(overlay.vertices()[0].position, glm::vec2(2, 3));
    EXPECT_EQ(overlay.vertices()[5].position, glm::vec2(2, 5));
    EXPECT_EQ(overlay.vertices()[5].color, Color(0, 1, 0, 1));
    EXPECT_EQ(overlay.SortedBatches()[0].firstVertex, 0u);
}

TEST(Overlay, DrawsOverTheSceneInOrder) {
    RenderWorld w(PlatformBackendKind::Offscreen, 160, 90);
    SL_REQUIRE_OFFSCREEN(w);
    Camera* cam = w.AddCamera();
    cam->clearFlags = CameraClear::SolidColor;
    cam->backgroundColor = {0, 0, 0, 1};
    Overlay& overlay = Overlay::Of(w.engine);
    // Submitted first but with a higher order: drawn last, on top.
    AddRect(overlay, nullptr, 0, 0, 20, 20, {1, 0, 0, 1}, 1);
    AddRect(overlay, nullptr, 0, 0, 20, 20, {0, 0, 1, 1}, 0);
    // Half-transparent white over black.
    AddRect(overlay, nullptr, 100, 60, 160, 90, {1, 1, 1, 0.5f}, 0);
    Image frame = w.Frame();
    MaybeSave(frame, "overlay");
    EXPECT_TRUE(ColorNear(frame.GetPixel(10, 89 - 10), {1, 0, 0, 1}, 0.01f)) << "top-left corner";
    EXPECT_TRUE(ColorNear(frame.GetPixel(130, 89 - 75), {0.5f, 0.5f, 0.5f, 1}, 2.0f / 255))
        << "bottom-right corner";
    EXPECT_TRUE(ColorNear(frame.GetPixel(60, 45), {0, 0, 0, 1}, 0.01f));
    EXPECT_EQ(overlay.batchCount(), 0u) << "cleared after the frame";
    EXPECT_EQ(w.system->stats().drawCalls, 1)
        << "one texture (white) all through the sorted list: one draw";

    // The next frame starts empty.
    frame = w.Frame();
    EXPECT_TRUE(ColorNear(frame.GetPixel(10, 79), {0, 0, 0, 1}, 0.01f));
}

TEST(Overlay, TexturesAndRenderTargetsAreTheRightWayUp) {
    RenderWorld w(PlatformBackendKind::Offscreen, 160, 90);
    SL_REQUIRE_OFFSCREEN(w);
    ScreenCamera(w);
    // A camera drawing a green box above its centre into a target.
    auto target = RenderTarget::Create(64, 64);
    TargetCamera(w, target);
    auto green = std::make_shared<Material>("Unlit");
    green->SetColor("_Color", {0, 1, 0, 1});
    w.AddMesh("box", green, {0, 1.2f, 0}, {1, 1, 1});

    const uint8_t px[] = {255, 0, 0, 255, 255, 255, 0, 255};  // row 0 red, row 1 yellow
    auto t = Texture::FromPixels(1, 2, px);
    t->filter = TextureFilter::Nearest;
    Overlay& overlay = Overlay::Of(w.engine);
    AddRect(overlay, t.get(), 0, 0, 40, 40, Color::White(), 0);
    AddRect(overlay, target.get(), 80, 0, 160, 80, Color::White(), 0);
    Image frame = w.Frame();
    MaybeSave(frame, "overlay-textures");
    EXPECT_TRUE(ColorNear(frame.GetPixel(20, 89 - 10), {1, 0, 0, 1}, 0.01f));
    EXPECT_TRUE(ColorNear(frame.GetPixel(20, 89 - 30), {1, 1, 0, 1}, 0.01f));
    // The box is in the upper part of the target's picture.
    EXPECT_TRUE(ColorNear(frame.GetPixel(120, 89 - 20), {0, 1, 0, 1}, 0.01f));
    EXPECT_TRUE(ColorNear(frame.GetPixel(120, 89 - 70), {0, 0, 1, 1}, 0.01f));
}

// Sprites of many textures drawn in a row share draws, each quad naming its own texture: every
// quad must show its own texture, in drawing order where they overlap, with plain white quads
// and a render target (drawn on its own) among them.
TEST(Overlay, QuadsOfManyTexturesEachShowTheirOwn) {
    RenderWorld w(PlatformBackendKind::Offscreen, 160, 90);
    SL_REQUIRE_OFFSCREEN(w);
    ScreenCamera(w);
    auto target = RenderTarget::Create(8, 8);
    TargetCamera(w, target)->cullingMask = 0;

    // Nine one-texel textures of distinct colours, two of them read nearest.
    const Color colours[] = {{1, 0, 0, 1},    {0, 1, 0, 1},    {1, 1, 0, 1},
                             {1, 0, 1, 1},    {0, 1, 1, 1},    {0.5f, 0, 0, 1},
                             {0, 0.5f, 0, 1}, {1, 0.5f, 0, 1}, {0.5f, 0.5f, 1, 1}};
    std::vector<std::shared_ptr<Texture>> textures;
    for (size_t i = 0; i < std::size(colours); ++i) {
        const Color& c = colours[i];
        const uint8_t px[] = {static_cast<uint8_t>(c.r * 255), static_cast<uint8_t>(c.g * 255),
                              static_cast<uint8_t>(c.b * 255), 255};
        textures.push_back(Texture::FromPixels(1, 1, px));
        if (i == 3 || i == 7)
            textures.back()->filter = TextureFilter::Nearest;
    }
    Overlay& overlay = Overlay::Of(w.engine);
    struct Quad {
        const Texture* texture;
        float x;
        Color expected;
    };
    std::vector<Quad> quads;
    float x = 0;
    for (size_t i = 0; i < textures.size(); ++i) {
        quads.push_back({textures[i].get(), x, colours[i]});
        x += 10;
        if (i == 2 || i == 6) {
            quads.push_back({nullptr, x, {0.5f, 0.5f, 0.5f, 1}});  // white x the vertex colour
            x += 10;
        }
        if (i == 4) {
            quads.push_back({target.get(), x, {0, 0, 1, 1}});
            x += 10;
        }
    }
    for (const Quad& q : quads) {
        const Color tint = q.texture ? Color::White() : Color{0.5f, 0.5f, 0.5f, 1};
        AddRect(overlay, q.texture, q.x, 0, q.x + 10, 20, tint, 0);
    }
    // Drawn over the first two quads, by the first texture and then by the second: the later
    // quad is on top.
    AddRect(overlay, textures[0].get(), 5, 20, 15, 40, Color::White(), 0);
    AddRect(overlay, textures[1].get(), 8, 20, 18, 40, Color::White(), 0);
    Image frame = w.Frame();
    MaybeSave(frame, "overlay-many-textures");
    for (const Quad& q : quads) {
        EXPECT_TRUE(
            ColorNear(frame.GetPixel(static_cast<int>(q.x) + 5, 89 - 10), q.expected, 2.0f / 255))
            << "the quad at x " << q.x;
    }
    EXPECT_TRUE(ColorNear(frame.GetPixel(6, 89 - 30), colours[0], 2.0f / 255));
    EXPECT_TRUE(ColorNear(frame.GetPixel(12, 89 - 30), colours[1], 2.0f / 255)) << "on top";
    EXPECT_TRUE(ColorNear(frame.GetPixel(16, 89 - 30), colours[1], 2.0f / 255));
    // Fewer draws than textures: they were shared (the render target's draw counts apart).
    EXPECT_LT(w.system->stats().drawCalls, static_cast<int>(textures.size()));
}

}  // namespace
}  // namespace sl::test
