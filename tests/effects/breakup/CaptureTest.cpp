// The capture on the offscreen renderer: targets rendered alone into the down-sampled target, read
// back, and particles coloured from the pixel under them.
#include "BreakupWorld.h"

#include <engine/render/Image.h>
#include <engine/ui/Canvas.h>
#include <engine/ui/Image.h>
#include <engine/ui/Text.h>
#include <engine/ui/UiRect.h>
#include <engine/ui/UiSystem.h>

namespace breakup::test {
namespace {

// Records a particle system's live particles after every frame's routines, before rendering
// moves them: the buffer exactly as the tint left it.
struct ParticleProbe : sl::Component {
    sl::Handle<sl::ParticleSystem> system;
    std::vector<std::vector<sl::Particle>> frames;
    void OnAfterFrame() override {
        // A frame gets an entry even when the system is gone, so the index counts frames since the
        // probe was made and an empty entry stands for a lost system.
        frames.emplace_back();
        if (system)
            frames.back() = system->particles();
    }
};

ParticleProbe* Probe(BreakupWorld& w, sl::ParticleSystem* ps) {
    auto* probe = w.engine.CreateObject("Probe")->AddComponent<ParticleProbe>();
    probe->system = ps;
    return probe;
}

// The default tolerance of 1.5 / 255 accepts one step of 8-bit rounding but not two: 0.5 stored as
// 128 / 255 is off by 0.002, well below 0.0059.
bool SameColor(const sl::Color& a, const sl::Color& b, float tolerance = 1.5f / 255) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance && std::abs(a.a - b.a) <= tolerance;
}

int CountWithColor(const std::vector<sl::Particle>& particles, const sl::Color& c) {
    int n = 0;
    for (const auto& p : particles) n += SameColor(p.startColor, c) ? 1 : 0;
    return n;
}

TEST(Capture, TwoCubesGiveTheirParticlesTheirOwnColours) {
    BreakupWorld w(sl::PlatformBackendKind::Offscreen);
    SL_REQUIRE_OFFSCREEN(w);
    auto* red = w.AddCube("Red", {-1.5f, 0, 0}, BreakupWorld::Unlit({1, 0, 0, 1}));
    auto* blue = w.AddCube("Blue", {1.5f, 0, 0}, BreakupWorld::Unlit({0, 0, 1, 1}));
    flurrix* fx = w.AddEffect({&red->object(), &blue->object()}, [](flurrix& f) {
        f.fadingMode = flurrix::FOM::none;
        // The effect lets go of its capture after destroyDelay; 10 s keeps it alive until the
        // pixel checks below have read it.
        f.destroyDelay = 10.0f;
    });
    w.EnableInFrame(
        *fx);  // capture, copies stopped and started: the burst comes out in this frame's render
    w.engine.RunFrame(kFrame);  // the tint

    for (int i = 0; i < 2; ++i) {
        sl::ParticleSystem* ps = Working(fx)._PS_components[static_cast<size_t>(i)].get();
        // An assertion rather than an expectation, because the next line dereferences the pointer.
        ASSERT_NE(ps, nullptr);
        const auto& live = ps->particles();
        sl::Color want = i == 0 ? sl::Color(1, 0, 0, 1) : sl::Color(0, 0, 1, 1);
        // Particles sit on the cube's surface, so nearly all of them lie over its own pixels; the
        // few that project just past the silhouette's pixel edge are gone.
        EXPECT_GT(live.size(), 300u) << "target " << i;
        // Comparing with the size of the whole list means that a single particle with the other
        // cube's colour, or an untinted one, fails the test.
        EXPECT_EQ(CountWithColor(live, want), static_cast<int>(live.size())) << "target " << i;
    }
    // The capture holds the targets on a clear background: opaque where they are, alpha 0
    // elsewhere.
    ASSERT_TRUE(Working(fx)._screenCapture1);
    const sl::Image& capture = *Working(fx)._screenCapture1;
    // The screen is 640 x 360 and the capture a quarter of that in each direction, 160 x 90.
    // Screen points are therefore divided by 4 before they are used as capture pixels.
    EXPECT_EQ(capture.width(), 160);
    EXPECT_EQ(capture.height(), 90);
    // The cube has an edge of 1.5 and its centre at z 0, so z -0.75 is the middle of the face
    // turned to the camera at z -6.
    glm::vec3 redAt = Working(fx)._disperseCamera->WorldToScreenPoint({-1.5f, 0, -0.75f}) / 4.0f;
    EXPECT_EQ(capture.GetPixel8(static_cast<int>(redAt.x), static_cast<int>(redAt.y)),
              (sl::Rgba8{255, 0, 0, 255}));
    // Rows count upwards from the bottom, as screen points do: row 85 of 90 is near the top, above
    // both cubes.
    EXPECT_EQ(capture.GetPixel8(80, 85).a, 0) << "the top middle is background";
}

TEST(Capture, EachParticleTakesThePixelUnderItOrDiesOverTheBackground) {
    BreakupWorld w(sl::PlatformBackendKind::Offscreen);
    SL_REQUIRE_OFFSCREEN(w);
    auto* red = w.AddCube("Red", {-1.5f, 0, 0}, BreakupWorld::Unlit({1, 0, 0, 1}));
    auto* blue = w.AddCube("Blue", {1.5f, 0, 0}, BreakupWorld::Unlit({0, 0, 1, 1}));
    flurrix* fx = w.AddEffect({&red->object(), &blue->object()},
                              [](flurrix& f) { f.fadingMode = flurrix::FOM::none; });
    // One frame is enough here: the capture is made in the enabling frame, and the particles to
    // tint are supplied by hand below.
    w.EnableInFrame(*fx);

    struct Case {
        glm::vec3 world;
        bool survives;
        sl::Color color;
        const char* what;
    };
    // The red cube spans x from -2.25 to -0.75 and the blue one from 0.75 to 2.25, so x 0 falls in
    // the gap. The point at x 60 projects outside the capture and tests that its pixel position is
    // clamped instead of read out of bounds.
    const Case cases[] = {
        {{-1.5f, 0.0f, -0.75f}, true, {1, 0, 0, 1}, "the red cube's front face"},
        {{-1.2f, 0.4f, 0.75f},
         true,
         {1, 0, 0, 1},
         "the red cube's back face shows its front pixels"},
        {{1.5f, 0.3f, -0.75f}, true, {0, 0, 1, 1}, "the blue cube"},
        {{0.0f, 0.0f, 0.0f}, false, {}, "between the cubes"},
        {{0.0f, 2.5f, 0.0f}, false, {}, "above them"},
        {{60.0f, 0.0f, 0.0f}, false, {}, "far off screen: clamped to the right edge, background"},
    };
    std::vector<sl::Particle> buffer;
    for (const Case& c : cases) {
        sl::Particle p;
        p.position = c.world;
        p.remainingLifetime = 5.0f;
        // Grey is the colour of neither cube, so a survivor can pass the colour check only if the
        // tint has overwritten it.
        p.startColor = {0.5f, 0.5f, 0.5f, 1.0f};
        buffer.push_back(p);
    }
    // The identity matrix leaves the positions as they are, since the cases are already given in
    // world space.
    fx->TintBuffer(buffer.data(), static_cast<int>(buffer.size()), glm::mat4(1.0f));
    for (size_t k = 0; k < buffer.size(); ++k) {
        const Case& c = cases[k];
        // The tint removes a particle by taking its remaining lifetime to 0 or below. The buffer
        // keeps its length, so index k still belongs to case k.
        EXPECT_EQ(buffer[k].remainingLifetime > 0.0f, c.survives) << c.what;
        if (c.survives) {
            EXPECT_TRUE(SameColor(buffer[k].startColor, c.color)) << c.what;
        }
    }
}

TEST(Capture, ParticlesThatLeftTheTargetBeforeTheTintDie) {
    BreakupWorld w(sl::PlatformBackendKind::Offscreen);
    SL_REQUIRE_OFFSCREEN(w);
    // Particles fly out along the surface normals for 0.25 s before they are coloured.
    w.particles->main.startSpeed = 4.0f;
    auto* red = w.AddCube("Red", {0, 0, 0}, BreakupWorld::Unlit({1, 0, 0, 1}));
    flurrix* fx = w.AddEffect({&red->object()}, [](flurrix& f) {
        f.fadingMode = flurrix::FOM::none;
        // At speed 4 a particle covers about 1 unit in 0.25 s. One leaving a side face at 0.75 is
        // then near 1.75, well outside the cube's outline, while one flying along the view axis
        // stays in front of or behind it.
        f.tintingTime = 0.25f;
    });
    ParticleProbe* probe = nullptr;
    w.EnableInFrame(*fx);
    // The probe can be attached only now, because the effect makes its working copy of the
    // particle system when it is enabled.
    probe = Probe(w, Working(fx)._PS_components[0].get());
    w.Run(0.4);

    // The first frame with a red particle is the tint; the probe saw it before rendering moved
    // them.
    const std::vector<sl::Particle>* tinted = nullptr;
    for (const auto& f : probe->frames) {
        if (CountWithColor(f, {1, 0, 0, 1}) > 0) {
            tinted = &f;
            break;
        }
    }
    ASSERT_NE(tinted, nullptr);
    EXPECT_LT(tinted->size(), 400u) << "particles off the sides have left the silhouette";
    EXPECT_GT(tinted->size(), 50u)
        << "those on the faces towards and away from the camera stay over it";
    const sl::Image& capture = *Working(fx)._screenCapture1;
    for (const auto& p : *tinted) {
        // The effect's own mapping from screen point to capture pixel is used, so the test looks
        // at the same pixel as the tint did, rounding and clamping included.
        glm::vec2 uv = fx->ClampDownsampleParticlePos(
            glm::vec2(Working(fx)._disperseCamera->WorldToScreenPoint(p.position)));
        ASSERT_EQ(capture.GetPixel8(static_cast<int>(uv.x), static_cast<int>(uv.y)).a, 255)
            << "every survivor lies over an opaque pixel of the target";
        EXPECT_TRUE(SameColor(p.startColor, {1, 0, 0, 1}));
    }
}

struct SeeThroughCase {
    // The pane is half transparent in both cases; what changes is whether the effect has been told
    // so.
    bool transparentTarget;
    const char* what;
};

class SeeThroughTarget : public ::testing::TestWithParam<SeeThroughCase> {};

TEST_P(SeeThroughTarget, HalfAlphaPixelsKeepParticlesOnlyForSeeThroughTargets) {
    const SeeThroughCase& c = GetParam();
    BreakupWorld w(sl::PlatformBackendKind::Offscreen);
    SL_REQUIRE_OFFSCREEN(w);
    auto glass = std::make_shared<sl::Material>("UnlitTransparent");
    glass->SetColor("_Color", {1.0f, 0.8f, 0.0f, 0.5f});
    auto* pane = w.AddCube("Glass", {0, 0, 0}, glass);
    flurrix* fx = w.AddEffect({&pane->object()}, [&](flurrix& f) {
        f.fadingMode = flurrix::FOM::none;
        f.transparentTarget = c.transparentTarget;
        f.destroyDelay = 10.0f;
    });
    w.EnableInFrame(*fx);
    w.engine.RunFrame(kFrame);

    glm::vec3 centre = Working(fx)._disperseCamera->WorldToScreenPoint({0, 0, -0.75f}) / 4.0f;
    int cx = static_cast<int>(centre.x), cy = static_cast<int>(centre.y);
    sl::Rgba8 first = Working(fx)._screenCapture1->GetPixel8(cx, cy);
    // An alpha of 0.5 is 127.5 in 8 bits, so 128 with a margin of 2 allows for either rounding.
    EXPECT_NEAR(first.a, 128, 2) << "capture 1 holds the pane's alpha over the clear background";

    const auto& live = Working(fx)._PS_components[0]->particles();
    if (!c.transparentTarget) {
        // Without the see-through setting an alpha of about 128 isn't enough to keep a particle,
        // so the whole burst dies and the checks on the second capture don't apply.
        EXPECT_TRUE(live.empty()) << c.what;
        return;
    }
    // Capture 2 is the whole scene: the pane over the main camera's grey background.
    sl::Rgba8 second = Working(fx)._screenCapture2->GetPixel8(cx, cy);
    sl::Color scene = sl::ToColor(second);
    // Half of the pane plus half of the 0.1 grey behind it: 0.55 red here, then 0.45 green and
    // 0.05 blue.
    EXPECT_NEAR(scene.r, 0.5f * 1.0f + 0.5f * 0.1f, 2.0f / 255);
    EXPECT_NEAR(scene.g, 0.5f * 0.8f + 0.5f * 0.1f, 2.0f / 255);
    EXPECT_NEAR(scene.b, 0.5f * 0.0f + 0.5f * 0.1f, 2.0f / 255);
    ASSERT_GT(live.size(), 300u) << c.what;
    for (const auto& p : live) {
        // The expected colour is taken from the pixel just read, about (0.55, 0.45, 0.05), and its
        // alpha of about 0.5 from the first capture. The scene is opaque behind the pane, so the
        // second capture couldn't supply that alpha.
        ASSERT_TRUE(
            SameColor(p.startColor, {scene.r, scene.g, scene.b, first.a / 255.0f}, 2.0f / 255))
            << "capture 2's colour with capture 1's alpha";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, SeeThroughTarget,
    ::testing::Values(SeeThroughCase{false, "an opaque target loses particles over alpha below 1"},
                      SeeThroughCase{true, "a see-through target keeps them"}));

TEST(Capture, TheTargetIsCapturedAloneAndEverythingIsPutBack) {
    BreakupWorld w(sl::PlatformBackendKind::Offscreen);
    SL_REQUIRE_OFFSCREEN(w);
    auto* red = w.AddCube("Red", {-1.5f, 0, 0}, BreakupWorld::Unlit({1, 0, 0, 1}));
    // In front of the target but not a target: it must not show in the capture.
    auto* wall = w.AddCube("Wall", {0, 0, -2}, BreakupWorld::Unlit({0, 1, 0, 1}), 3.0f);
    // A layer other than the default 0 makes the later check meaningful: a capture that reset the
    // layer to 0 instead of restoring it would be noticed.
    red->object().SetLayer(3);
    flurrix* fx =
        w.AddEffect({&red->object()}, [](flurrix& f) { f.fadingMode = flurrix::FOM::none; });
    w.EnableInFrame(*fx);

    glm::vec3 at = Working(fx)._disperseCamera->WorldToScreenPoint({-1.5f, 0, -0.75f}) / 4.0f;
    EXPECT_EQ(
        Working(fx)._screenCapture1->GetPixel8(static_cast<int>(at.x), static_cast<int>(at.y)),
        (sl::Rgba8{255, 0, 0, 255}));
    // Pixel (80, 45) is the middle of the capture, right behind the 3-unit wall centred on x 0.
    // Green or any alpha above 0 here would mean that the wall was drawn.
    EXPECT_EQ(Working(fx)._screenCapture1->GetPixel8(80, 45).a, 0) << "the wall is not captured";
    EXPECT_TRUE(Working(fx)._screenCapture1->hidden);
    EXPECT_EQ(red->object().layer(), 3);
    EXPECT_EQ(wall->object().layer(), 0);
    ASSERT_TRUE(Working(fx)._disperseCameraClone);
    EXPECT_EQ(Working(fx)._disperseCameraClone->name(), "Cam of Red");
    EXPECT_FALSE(Working(fx)._disperseCameraClone->activeSelf()) << "active only during a capture";
    EXPECT_EQ(Working(fx)._disperseCamera->targetTexture, nullptr);
    // The capture camera sees layer 31 alone. Targets have to be on that layer during the capture
    // and back on their own afterwards, as the two layer checks above confirm.
    EXPECT_EQ(Working(fx)._disperseCamera->cullingMask, 1u << 31);
    // Alpha 0 is what marks a pixel as background for the tint; the green of the clear colour must
    // not reach a particle.
    EXPECT_EQ(Working(fx)._disperseCamera->backgroundColor, sl::Color(0, 1, 0, 0));
    EXPECT_EQ(sl::Camera::main(w.engine), w.mainCamera)
        << "the copy never passes for the main camera";
}

struct UiTargetCase {
    bool text;
    const char* what;
};

class UiCaptureTest : public ::testing::TestWithParam<UiTargetCase> {};

TEST_P(UiCaptureTest, UiTargetsOnACameraCanvasAreCapturedAlone) {
    const UiTargetCase& c = GetParam();
    BreakupWorld w(sl::PlatformBackendKind::Offscreen);
    SL_REQUIRE_OFFSCREEN(w);
    // Declared after the world, so it is destroyed first, while the engine it refers to still
    // exists.
    sl::ui::UiSystem ui(w.engine);
    sl::Object* canvasObject = w.engine.CreateObject("Canvas");
    auto* canvas = canvasObject->AddComponent<sl::ui::Canvas>();
    canvas->renderMode = sl::ui::CanvasRenderMode::ScreenSpaceCamera;
    canvas->worldCamera = w.mainCamera;
    canvas->planeDistance = 10.0f;
    sl::Object* badge = w.engine.CreateObject("Badge", canvasObject);
    badge->AddComponent<sl::ui::UiRect>()->Place({0.5f, 0.5f}, {0, 0}, {600, 300});
    if (c.text) {
        auto* t = badge->AddComponent<sl::ui::Text>();
        t->text = "BREAK";
        t->fontSize = 200;
        t->alignment = sl::ui::TextAnchor::MiddleCenter;
        t->color = {1, 1, 1, 1};
    } else {
        badge->AddComponent<sl::ui::Image>()->color = {1, 0, 0, 1};
    }
    // The effect is put together by hand because it has to sit under the canvas; AddEffect would
    // place it at the root. The order is the same: inactive object, fields, component off, then
    // activation.
    sl::Object* holder = w.engine.CreateObject("EffectHolder", canvasObject);
    holder->SetActive(false);
    auto* fx = holder->AddComponent<flurrix>();
    fx->targetObject = {badge};
    fx->mainCamera = w.mainCamera;
    fx->disperseCamera = w.captureTemplate;
    fx->disperseParticle = w.particles;
    fx->fadingMode = flurrix::FOM::none;
    // 600 x 300 canvas units are 200 x 100 screen pixels on a 640 x 360 screen.
    fx->emitterBoxSize = {glm::vec3(190, 90, 0)};
    fx->SetEnabled(false);
    holder->SetActive(true);
    w.engine.RunFrame(kFrame);  // a layout

    w.EnableInFrame(*fx);
    w.engine.RunFrame(kFrame);
    const sl::Image& capture = *Working(fx)._screenCapture1;
    // Checked for the image only; with a text the middle pixel may fall between the strokes of a
    // letter.
    sl::Rgba8 centre = capture.GetPixel8(80, 45);
    const auto& live = Working(fx)._PS_components[0]->particles();
    if (c.text) {
        // Glyphs cover part of the box: particles survive on the ink only, in the text's white.
        EXPECT_GT(live.size(), 20u) << c.what;
        // Both limits matter: none surviving would mean that the text wasn't captured, and nearly
        // 400 that its whole rectangle counted as opaque.
        EXPECT_LT(live.size(), 380u) << c.what;
        EXPECT_EQ(CountWithColor(live, {1, 1, 1, 1}), static_cast<int>(live.size()));
    } else {
        EXPECT_EQ(centre, (sl::Rgba8{255, 0, 0, 255})) << c.what;
        EXPECT_GT(live.size(), 380u) << "the box lies inside the image: " << c.what;
        EXPECT_EQ(CountWithColor(live, {1, 0, 0, 1}), static_cast<int>(live.size()));
    }
    EXPECT_EQ(capture.GetPixel8(5, 5).a, 0) << "outside the target";
    EXPECT_EQ(canvasObject->layer(), 0) << "the canvas is back on the target's layer";
    // A camera canvas is drawn for its worldCamera, so a capture that left its own camera here
    // would break the frames after it.
    EXPECT_EQ(canvas->worldCamera.get(), w.mainCamera);
}

INSTANTIATE_TEST_SUITE_P(Table, UiCaptureTest,
                         ::testing::Values(UiTargetCase{false, "a UI image"},
                                           UiTargetCase{true, "a UI text"}));

}  // namespace
}  // namespace breakup::test
