// Cutout and transparent shaders as they come out in pixels: a quad in front of an orthographic
// camera, lit only by a white ambient light (unlit shaders show their colours unchanged; lit ones
// as the tone curve gives them).
#include "RenderFixture.h"

#include <engine/render/Texture.h>

namespace sl::test {
namespace {

struct Flat {
    RenderWorld w{PlatformBackendKind::Offscreen, 160, 90};
    Camera* camera = nullptr;
    MeshRenderer* quad = nullptr;

    explicit Flat(Color background) {
        if (!w.system)
            return;
        auto* settings = w.engine.CreateObject("Settings")->AddComponent<RenderSettings>();
        settings->ambientColor = Color::White();
        settings->ambientIntensity = 1.0f;
        camera = w.AddCamera({0, 0, -1});
        camera->orthographic = true;
        camera->orthographicSize = 1.0f;
        camera->clearFlags = CameraClear::SolidColor;
        camera->backgroundColor = background;
        // 2 x 2 world units: the middle 90 x 90 pixels.
        quad = w.AddMesh("quad", nullptr, {0, 0, 0}, {2, 2, 1});
    }
};

struct CutoffCase {
    float cutoff;
    float visibleShare;  // of the quad's width
    const char* why;
};

class CutoutMaterial : public ::testing::TestWithParam<CutoffCase> {};

TEST_P(CutoutMaterial, KeepsOnlyPixelsWhoseAlphaIsAboveTheCutoff) {
    Flat f({0, 0, 0, 1});
    SL_REQUIRE_OFFSCREEN(f.w);
    // Alpha rises from 0 at the quad's left edge to 1 at its right edge.
    std::vector<uint8_t> px(256 * 4, 255);
    for (int x = 0; x < 256; ++x) px[x * 4 + 3] = static_cast<uint8_t>(x);
    auto ramp = Texture::FromPixels(256, 1, px.data());
    ramp->filter = TextureFilter::Nearest;
    auto m = std::make_shared<Material>("Cutout");
    m->SetColor("_Color", {0, 1, 0, 1});
    m->SetTexture("_MainTex", ramp);
    m->SetFloat("_Cutoff", GetParam().cutoff);
    f.quad->SetSharedMaterial(m);

    Image frame = f.w.Frame();
    int visible = 0;
    for (int x = 35; x < 125; ++x) visible += frame.GetPixel(x, 45).g > 0.5f ? 1 : 0;
    EXPECT_NEAR(visible / 90.0f, GetParam().visibleShare, 0.03f) << GetParam().why;
    // Outside the quad nothing is drawn.
    EXPECT_TRUE(ColorNear(frame.GetPixel(10, 45), {0, 0, 0, 1}, 0.01f));
}

INSTANTIATE_TEST_SUITE_P(
    Table, CutoutMaterial,
    ::testing::Values(CutoffCase{0.0f, 1.0f, "0 keeps every pixel with any alpha"},
                      CutoffCase{0.25f, 0.75f, "a quarter of the ramp is at or below 0.25"},
                      CutoffCase{0.5f, 0.5f, "half"}, CutoffCase{0.9f, 0.1f, "only the last tenth"},
                      CutoffCase{1.0f, 0.0f, "1 cuts everything, even full alpha"},
                      CutoffCase{1.01f, 0.0f, "above 1 as the fade overshoots"}));

struct BlendCase {
    const char* shader;
    const char* property;  // whose alpha is set
    float alpha;
};

class TransparentMaterial : public ::testing::TestWithParam<BlendCase> {};

TEST_P(TransparentMaterial, BlendsOverWhatIsBehindByItsAlpha) {
    const BlendCase& c = GetParam();
    // The material's own colour as drawn (lit shaders pass it through the tone curve): the same
    // quad with full alpha.
    Color drawn;
    {
        Flat f({0, 0, 1, 1});
        SL_REQUIRE_OFFSCREEN(f.w);
        auto m = std::make_shared<Material>(c.shader);
        m->SetColor("_Color", {1, 0, 0, 1});
        f.quad->SetSharedMaterial(m);
        drawn = f.w.Frame().GetPixel(80, 45);
        ASSERT_GT(drawn.r, 0.8f);
        ASSERT_LT(drawn.b, 0.01f);
    }
    for (float backgroundAlpha : {1.0f, 0.0f}) {
        Flat f({0, 0, 1, backgroundAlpha});
        SL_REQUIRE_OFFSCREEN(f.w);
        auto m = std::make_shared<Material>(c.shader);
        m->SetColor("_Color", {1, 0, 0, 1});
        Color faded = m->GetColor(c.property);
        faded.a = c.alpha;
        m->SetColor(c.property, faded);
        f.quad->SetSharedMaterial(m);
        Image frame = f.w.Frame();
        Color got = frame.GetPixel(80, 45);
        // Over an opaque background the result is opaque; over a clear one it keeps the alpha,
        // which is how a capture tells see-through pixels.
        float expectedAlpha = backgroundAlpha == 1.0f ? 1.0f : c.alpha;
        EXPECT_TRUE(ColorNear(got, {drawn.r * c.alpha, 0, 1 - c.alpha, expectedAlpha}, 2.5f / 255))
            << c.shader << " " << c.property;
    }
}

INSTANTIATE_TEST_SUITE_P(Table, TransparentMaterial,
                         ::testing::Values(BlendCase{"Transparent", "_Color", 0.0f},
                                           BlendCase{"Transparent", "_Color", 0.25f},
                                           BlendCase{"Transparent", "_Color", 0.5f},
                                           BlendCase{"Transparent", "_Color", 1.0f},
                                           BlendCase{"Transparent", "_TintColor", 0.3f},
                                           BlendCase{"Transparent", "_TintColor", 0.8f},
                                           BlendCase{"UnlitTransparent", "_Color", 0.6f},
                                           BlendCase{"UnlitTransparent", "_TintColor", 0.1f}));

TEST(TextureOrientation, TheFirstRowOfATextureIsItsTop) {
    Flat f({0, 0, 0, 1});
    SL_REQUIRE_OFFSCREEN(f.w);
    const uint8_t px[] = {255, 0, 0, 255, 0, 0, 255, 255};  // row 0 red, row 1 blue
    auto t = Texture::FromPixels(1, 2, px);
    t->filter = TextureFilter::Nearest;
    auto m = std::make_shared<Material>("Unlit");
    m->SetTexture("_MainTex", t);
    f.quad->SetSharedMaterial(m);
    Image frame = f.w.Frame();
    EXPECT_TRUE(ColorNear(frame.GetPixel(80, 70), {1, 0, 0, 1}, 0.01f)) << "upper half";
    EXPECT_TRUE(ColorNear(frame.GetPixel(80, 20), {0, 0, 1, 1}, 0.01f)) << "lower half";
}

}  // namespace
}  // namespace sl::test

namespace sl::test {
namespace {

TEST(CutoutMaterialEdge, ACutoffOfOneHidesEvenFullyOpaquePixels) {
    for (float cutoff : {0.99f, 1.0f}) {
        Flat f({0, 0, 0, 1});
        SL_REQUIRE_OFFSCREEN(f.w);
        auto m = std::make_shared<Material>("Cutout");
        m->SetColor("_Color", {0, 1, 0, 1});
        m->SetFloat("_Cutoff", cutoff);
        f.quad->SetSharedMaterial(m);
        float g = f.w.Frame().GetPixel(80, 45).g;
        if (cutoff < 1.0f)
            EXPECT_GT(g, 0.75f) << "alpha 1 is above 0.99 (drawn, lit through the tone curve)";
        else
            EXPECT_LT(g, 0.01f) << "alpha 1 is not above 1";
    }
}

}  // namespace
}  // namespace sl::test
