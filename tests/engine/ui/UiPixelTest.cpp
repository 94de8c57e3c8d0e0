// What the UI draws, read back from the offscreen renderer. Skipped where no offscreen GL context
// can be made. Set SL_UI_TEST_SHOTS to keep the frames in /tmp for looking at.
#include <cstdlib>
#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include <engine/core/Engine.h>
#include <engine/core/Log.h>
#include <engine/render/Camera.h>
#include <engine/render/Image.h>
#include <engine/render/RenderSystem.h>
#include <engine/render/Sprite.h>
#include <engine/render/Texture.h>
#include <engine/ui/Canvas.h>
#include <engine/ui/Image.h>
#include <engine/ui/RawImage.h>
#include <engine/ui/Text.h>
#include <engine/ui/UiRect.h>
#include <engine/ui/UiSystem.h>
#include <tests/support/Registration.h>

namespace sl::test {
namespace {

// The frame is small, but leaves room around the test rectangles for pixels that must stay
// background.
constexpr int kW = 320, kH = 180;
const Color kBackground{0, 0, 0, 1};
const Color kRed{1, 0, 0, 1};

// Compares red, green and blue but not alpha. The default tolerance of 0.02 is about 5 steps of an
// 8-bit channel.
bool Near(const Color& a, const Color& b, float tol = 0.02f) {
    return std::abs(a.r - b.r) <= tol && std::abs(a.g - b.g) <= tol && std::abs(a.b - b.b) <= tol;
}

// Each test gets its own engine, UI, renderer, camera and canvas. The engine is declared first and
// so destroyed last, after the systems that refer to it.
struct UiPixelTest : ::testing::Test {
    void SetUp() override {
        SetLogPrinting(false);
        // The UI system first, so it submits before the renderer draws the overlay.
        ui = std::make_unique<ui::UiSystem>(engine);
        engine.AddSystem(ui.get());
        PlatformDesc desc;
        desc.backend = PlatformBackendKind::Offscreen;
        desc.width = kW;
        desc.height = kH;
        // On failure the skip returns from here with `render` and `canvas` still null. The test
        // body does not run then, but TearDown does, so it must cope with a half-built fixture.
        auto rs = RenderSystem::Create(engine, desc);
        if (!rs)
            GTEST_SKIP() << "no offscreen rendering: " << rs.error();
        render = std::move(rs.value());
        Object* camObject = engine.CreateObject("Camera");
        auto* cam = camObject->AddComponent<Camera>();
        cam->clearFlags = CameraClear::SolidColor;
        cam->backgroundColor = kBackground;
        canvas = engine.CreateObject("Canvas")->AddComponent<ui::Canvas>();
        canvas->scaleMode = ui::CanvasScaleMode::ConstantPixelSize;  // one unit = one pixel
    }
    void TearDown() override {
        // The engine was handed a raw pointer, so it has to let go of the UI system before that is
        // destroyed below.
        if (ui)
            engine.RemoveSystem(ui.get());
        render.reset();
        ui.reset();
    }

    ui::Image* AddImage(const char* name, ui::Rect r, Color color) {
        Object* o = engine.CreateObject(name, &canvas->object());
        auto* rt = o->AddComponent<ui::UiRect>();
        // With both anchors and the pivot at the lower-left corner, the anchored position is the
        // rectangle's lower-left corner and the size delta its full size. At one unit per pixel,
        // `r` is then also the pixel rectangle to look for in the frame.
        rt->anchorMin = rt->anchorMax = {0, 0};
        rt->pivot = {0, 0};
        rt->anchoredPosition = r.min();
        rt->sizeDelta = r.size();
        auto* img = o->AddComponent<ui::Image>();
        img->color = color;
        return img;
    }

    Image Frame(const std::string& name) {
        // One engine frame lays out and draws the changes made since the last call, so a test
        // changes an element and calls this again to see the effect.
        engine.RunFrame(1.0 / 60.0);
        Image frame = render->ReadBack(nullptr);
        // The picture is only for looking at: a failed save is ignored and does not fail the test.
        if (std::getenv("SL_UI_TEST_SHOTS"))
            (void)frame.SavePng("/tmp/sl-ui-" + name + ".png");
        return frame;
    }

    // Pixels of `color` inside and outside a rectangle.
    struct Count {
        int inside = 0, outside = 0;
    };
    // Sorts the pixels that match into those inside `r` and those outside it, so one pass shows
    // both how much was drawn and whether any of it spilled over.
    static Count CountColour(const Image& img, ui::Rect r,
                             const std::function<bool(const Color&)>& match) {
        Count c;
        for (int y = 0; y < img.height(); ++y) {
            for (int x = 0; x < img.width(); ++x) {
                if (!match(img.GetPixel(x, y)))
                    continue;
                // Tests the pixel's centre, so edges on whole pixels are clear-cut: for a left
                // edge at 40, pixel 39 (centre 39.5) is outside and pixel 40 (centre 40.5) inside.
                if (r.Contains({x + 0.5f, y + 0.5f}))
                    ++c.inside;
                else
                    ++c.outside;
            }
        }
        return c;
    }

    Engine engine{sl::test::WithModules()};
    std::unique_ptr<ui::UiSystem> ui;
    std::unique_ptr<RenderSystem> render;
    ui::Canvas* canvas = nullptr;
};

// Covers x 40 to 240 and y 40 to 140, 20000 pixels in all, with its middle at (140, 90).
const ui::Rect kBar{40, 40, 200, 100};

TEST_F(UiPixelTest, HorizontalFillShowsItsShare) {
    ui::Image* bar = AddImage("Bar", kBar, kRed);
    bar->fillMethod = ui::FillMethod::Horizontal;
    bar->fillOrigin = ui::FillOrigin::Left;
    struct Row {
        float amount;
        int redPixels;
    };
    // Half of the 200 wide bar is 100 columns of 100 rows, 10000 pixels.
    for (Row r : {Row{0.0f, 0}, Row{0.5f, 100 * 100}, Row{1.0f, 200 * 100}}) {
        bar->SetFillAmount(r.amount);
        Image frame = Frame("fill-h-" + std::to_string(static_cast<int>(r.amount * 100)));
        Count c = CountColour(frame, kBar, [](const Color& p) { return Near(p, kRed); });
        EXPECT_NEAR(c.inside, r.redPixels, 200 * 2) << r.amount;  // edge rows may round either way
        EXPECT_EQ(c.outside, 0) << r.amount;
        // The half-full bar ends at x 140: 60 lies in the filled part and 220 in the empty one. A
        // count alone would not tell which side was filled.
        if (r.amount == 0.5f) {
            EXPECT_TRUE(Near(frame.GetPixel(60, 90), kRed));
            EXPECT_TRUE(Near(frame.GetPixel(220, 90), kBackground)) << "the right half stays empty";
        }
    }
}

TEST_F(UiPixelTest, RadialFillShowsItsSlice) {
    ui::Image* dial = AddImage("Dial", kBar, kRed);
    dial->fillMethod = ui::FillMethod::Radial360;
    dial->fillOrigin = ui::FillOrigin::Bottom;
    dial->fillClockwise = true;
    // Points in each quarter of the rectangle, away from the slice edges.
    const glm::ivec2 lowerLeft{80, 60}, upperLeft{80, 120}, upperRight{200, 120},
        lowerRight{200, 60};
    // The four flags follow the clockwise sweep from the bottom: lower left, upper left, upper
    // right, lower right.
    struct Row {
        float amount;
        bool ll, ul, ur, lr;
        int redPixels;
    };
    const Row rows[] = {
        {0.0f, false, false, false, false, 0},
        {0.25f, true, false, false, false,
         5000},  // clockwise from the bottom: the lower-left quarter
        {0.5f, true, true, false, false, 10000},  // the left half
        {1.0f, true, true, true, true, 20000},
    };
    for (const Row& r : rows) {
        dial->SetFillAmount(r.amount);
        Image f = Frame("fill-radial-" + std::to_string(static_cast<int>(r.amount * 100)));
        // Adds the amount to the message of any check that fails below, as they do not name the
        // row themselves.
        SCOPED_TRACE(r.amount);
        EXPECT_EQ(Near(f.GetPixel(lowerLeft.x, lowerLeft.y), kRed), r.ll);
        EXPECT_EQ(Near(f.GetPixel(upperLeft.x, upperLeft.y), kRed), r.ul);
        EXPECT_EQ(Near(f.GetPixel(upperRight.x, upperRight.y), kRed), r.ur);
        EXPECT_EQ(Near(f.GetPixel(lowerRight.x, lowerRight.y), kRed), r.lr);
        // The looser tolerance also counts reds that are slightly off, which makes the check for
        // red outside the rectangle stricter too.
        Count c = CountColour(f, kBar, [](const Color& p) { return Near(p, kRed, 0.1f); });
        EXPECT_NEAR(c.inside, r.redPixels, 400);
        EXPECT_EQ(c.outside, 0);
    }
}

TEST_F(UiPixelTest, SpriteIsDrawnUprightWithItsColours) {
    // A 2x2 texture: red top-left, green top-right, blue bottom-left, white bottom-right.
    const uint8_t px[] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    // The pixel data starts with the top row, while y in the frame counts up from the bottom. The
    // first texel, red, is therefore looked for at y 120, in the upper half of the rectangle.
    auto tex = Texture::FromPixels(2, 2, px);
    // Nearest filtering keeps each texel a flat block of 100 by 50 pixels; linear filtering would
    // blend the colours across the middle.
    tex->filter = TextureFilter::Nearest;
    ui::Image* img = AddImage("Picture", kBar, Color::White());
    img->sprite = Sprite::Whole(tex);
    Image f = Frame("sprite");
    EXPECT_TRUE(Near(f.GetPixel(60, 120), {1, 0, 0, 1})) << "top-left";
    EXPECT_TRUE(Near(f.GetPixel(220, 120), {0, 1, 0, 1})) << "top-right";
    EXPECT_TRUE(Near(f.GetPixel(60, 60), {0, 0, 1, 1})) << "bottom-left";
    EXPECT_TRUE(Near(f.GetPixel(220, 60), {1, 1, 1, 1})) << "bottom-right";
    // The image's colour tints the sprite.
    img->color = {0.5f, 0.5f, 0.5f, 1};
    f = Frame("sprite-tinted");
    // The texel here is white, so multiplying by the tint leaves the tint itself.
    EXPECT_TRUE(Near(f.GetPixel(220, 60), {0.5f, 0.5f, 0.5f, 1}, 0.03f));
}

// The two images overlap from 90 to 140 on both axes. (100, 100) lies in both, (60, 60) only in
// the back one and (170, 120) only in the front one, so switching the front one off must turn the
// first red and the last to background.
TEST_F(UiPixelTest, LaterElementsDrawOnTopAndSwitchedOffOnesNot) {
    AddImage("Back", {40, 40, 100, 100}, kRed);
    ui::Image* front = AddImage("Front", {90, 90, 100, 60}, {0, 0, 1, 1});
    Image f = Frame("overlap");
    EXPECT_TRUE(Near(f.GetPixel(100, 100), {0, 0, 1, 1}));
    EXPECT_TRUE(Near(f.GetPixel(60, 60), kRed));
    front->SetEnabled(false);
    f = Frame("overlap-off");
    EXPECT_TRUE(Near(f.GetPixel(100, 100), kRed));
    EXPECT_TRUE(Near(f.GetPixel(170, 120), kBackground));
}

TEST_F(UiPixelTest, TextLabelDrawsGlyphsInsideItsRect) {
    Object* o = engine.CreateObject("Label", &canvas->object());
    auto* rt = o->AddComponent<ui::UiRect>();
    const ui::Rect box{30, 60, 260, 60};
    rt->anchorMin = rt->anchorMax = {0, 0};
    rt->pivot = {0, 0};
    rt->anchoredPosition = box.min();
    rt->sizeDelta = box.size();
    auto* text = o->AddComponent<ui::Text>();
    text->text = "Coins 1250";
    text->fontSize = 32;
    text->alignment = ui::TextAnchor::MiddleCenter;
    text->color = {1, 1, 0, 1};
    Image f = Frame("text");
    // Loose enough to take in glyph edges that are more than half covered, which blend with the
    // black background.
    auto yellowish = [](const Color& p) { return p.r > 0.5f && p.g > 0.5f && p.b < 0.2f; };
    Count c = CountColour(f, box, yellowish);
    EXPECT_GT(c.inside, 400) << "glyphs cover a good part of the label";
    // The box has 260 * 60 = 15600 pixels, so a solid block in the text colour would far exceed
    // this limit of 7800.
    EXPECT_LT(c.inside, 260 * 60 / 2) << "but only their ink, not the whole box";
    EXPECT_EQ(c.outside, 0);
    // Full-strength text colour appears (glyph cores are solid).
    Count solid = CountColour(f, box, [](const Color& p) { return Near(p, {1, 1, 0, 1}, 0.05f); });
    EXPECT_GT(solid.inside, 100);
    // Emptying the string must also clear what the previous frame showed.
    text->text.clear();
    f = Frame("text-empty");
    EXPECT_EQ(CountColour(f, box, yellowish).inside, 0);
}

TEST_F(UiPixelTest, RawImageShowsATextureThroughItsUvRect) {
    const uint8_t px[] = {255, 0, 0, 255, 0, 255, 0, 255};  // red | green
    auto tex = Texture::FromPixels(2, 1, px);
    tex->filter = TextureFilter::Nearest;
    Object* o = engine.CreateObject("Icon", &canvas->object());
    auto* rt = o->AddComponent<ui::UiRect>();
    // The image fills the canvas, so the probes near two opposite corners show that green reaches
    // across all of it. With the whole texture shown, the lower-left probe would be red.
    rt->Stretch();
    auto* raw = o->AddComponent<ui::RawImage>();
    raw->texture = tex;
    raw->uvRect = {0.5f, 0.0f, 0.5f, 1.0f};  // only the right half: green
    Image f = Frame("raw");
    EXPECT_TRUE(Near(f.GetPixel(10, 10), {0, 1, 0, 1}));
    EXPECT_TRUE(Near(f.GetPixel(kW - 10, kH - 10), {0, 1, 0, 1}));
}

// Systems run by phase, not by the order they were made in: a UI made after the renderer lays
// out before it draws, from the first frame on, and is drawn once.
TEST(UiSystemOrderTest, UiMadeAfterTheRendererDrawsOnceAFrameFromTheFirst) {
    // Builds its own engine instead of using the fixture, which makes the UI before the renderer.
    SetLogPrinting(false);
    Engine engine{sl::test::WithModules()};
    PlatformDesc desc;
    desc.backend = PlatformBackendKind::Offscreen;
    desc.width = 64;
    desc.height = 64;
    auto rs = RenderSystem::Create(engine, desc);
    if (!rs)
        GTEST_SKIP() << "no offscreen rendering: " << rs.error();
    auto* cam = engine.CreateObject("Camera")->AddComponent<Camera>();
    // Clearing to black each frame keeps the veils from adding up from one frame to the next.
    cam->clearFlags = CameraClear::SolidColor;
    cam->backgroundColor = kBackground;
    ui::UiSystem ui(engine);  // after the renderer
    auto* canvas = engine.CreateObject("Canvas")->AddComponent<ui::Canvas>();
    Object* o = engine.CreateObject("Veil", &canvas->object());
    o->AddComponent<ui::UiRect>()->Stretch();
    // Half-transparent white over black shows how often it was drawn: not at all gives 0, once
    // 0.5, twice 0.75.
    o->AddComponent<ui::Image>()->color = {1, 1, 1, 0.5f};
    std::vector<float> grey;
    // The first frame shows whether layout came before drawing; the later ones, whether the result
    // holds steady.
    for (int i = 0; i < 4; ++i) {
        engine.RunFrame(1.0 / 60.0);
        grey.push_back(rs.value()->ReadBack(nullptr).GetPixel(32, 32).r);
    }
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(grey[static_cast<size_t>(i)], 0.5f, 0.02f) << "frame " << i << ": one veil";
}

}  // namespace
}  // namespace sl::test
