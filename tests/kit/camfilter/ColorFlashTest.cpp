/*
 * Checks a colour wash over a camera's view at three depths: the strength it reports over time,
 * the vertices it queues in the overlay, and the pixel that comes out of a rendered frame. Each
 * test builds its own FlashWorld, sets the flash's speed and colour, then runs engine frames or
 * calls OnAfterFrame directly. The overlay is reached through the engine, and tests that count
 * batches clear it first.
 */
#include <gtest/gtest.h>

#include <engine/core/Engine.h>
#include <engine/core/Log.h>
#include <engine/render/Camera.h>
#include <engine/render/Overlay.h>
#include <engine/render/RenderSystem.h>
#include <kit/camfilter/ColorFlash.h>
#include <tests/support/Registration.h>

namespace sl::camfilter::test {
namespace {

constexpr double kFrame = 1.0 / 60.0;

struct FlashWorld {
    explicit FlashWorld(PlatformBackendKind kind = PlatformBackendKind::Null) {
        SetLogPrinting(false);
        PlatformDesc desc;
        desc.backend = kind;
        desc.width = 320;
        desc.height = 180;
        // A failed Create leaves system null and the world is still built; the test that needs
        // pixels checks for this and skips.
        if (auto rs = RenderSystem::Create(engine, desc))
            system = std::move(rs.value());
        Object* o = engine.CreateObject("Camera");
        camera = o->AddComponent<Camera>();
        camera->clearFlags = CameraClear::SolidColor;
        camera->backgroundColor = {0, 0, 0, 1};
        flash = o->AddComponent<ColorFlash>();
    }
    ~FlashWorld() {
        // Scene objects go while the render system still exists, and the system goes before the
        // engine it was created with.
        engine.DestroySceneObjects();
        system.reset();
        SetLogPrinting(true);
    }
    Engine engine{sl::test::WithModules()};
    std::unique_ptr<RenderSystem> system;
    Camera* camera = nullptr;
    ColorFlash* flash = nullptr;
};

// The expected strength is alpha · (1 - cos(2π · flashSpeed · seconds)) / 2: for speed 1, alpha
// 0.8 and 0.25 s the cosine is 0, which gives 0.4. Speed 0 is a case of its own, where the full
// alpha is expected although the formula would give 0.
struct PulseCase {
    float flashSpeed;
    float alpha;
    double seconds;
    float strength;
    const char* what;
};

class FlashPulse : public ::testing::TestWithParam<PulseCase> {};

TEST_P(FlashPulse, StrengthFollowsARaisedCosineOnRealTime) {
    const PulseCase& c = GetParam();
    FlashWorld w;
    w.flash->flashSpeed = c.flashSpeed;
    w.flash->color = {1, 1, 1, c.alpha};
    w.engine.time().SetTimeScale(0.0f);  // the pulse ignores the game's time scale
    // Rounded, because a quotient just under a whole number would lose a frame if truncated; 0.25
    // s is 15 frames.
    int frames = static_cast<int>(std::lround(c.seconds / kFrame));
    w.engine.RunFrames(frames, kFrame);
    EXPECT_NEAR(w.flash->strength(), c.strength, 1e-3f) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Table, FlashPulse,
    ::testing::Values(PulseCase{1.0f, 0.8f, 0.0, 0.0f, "starts from nothing"},
                      PulseCase{1.0f, 0.8f, 0.25, 0.4f, "a quarter flash: half way"},
                      PulseCase{1.0f, 0.8f, 0.5, 0.8f, "the peak is the colour's alpha"},
                      PulseCase{1.0f, 0.8f, 1.0, 0.0f, "back to nothing after one flash"},
                      PulseCase{2.0f, 0.6f, 0.25, 0.6f, "two flashes a second peak at 0.25 s"},
                      PulseCase{0.0f, 0.3f, 0.4, 0.3f, "speed 0: a steady wash"}));

TEST(ColorFlash, DrawsOneQuadOverTheCamerasRectangleBelowTheUi) {
    FlashWorld w;
    w.flash->flashSpeed = 0.0f;
    w.flash->color = {1, 0, 0, 0.5f};
    w.camera->rect = {0.5f, 0.0f, 0.5f, 1.0f};  // the right half
    Overlay& overlay = Overlay::Of(w.engine);
    overlay.Clear();
    w.flash->OnAfterFrame();
    auto batches = overlay.SortedBatches();
    ASSERT_EQ(batches.size(), 1u);
    EXPECT_EQ(batches[0].vertexCount, 6u);
    EXPECT_LT(batches[0].order, 0) << "under the UI";
    float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
    for (size_t k = 0; k < batches[0].vertexCount; ++k) {
        const OverlayVertex& v = overlay.vertices()[batches[0].firstVertex + k];
        minX = std::min(minX, v.position.x);
        maxX = std::max(maxX, v.position.x);
        minY = std::min(minY, v.position.y);
        maxY = std::max(maxY, v.position.y);
        EXPECT_EQ(v.color, Color(1, 0, 0, 0.5f));
    }
    // The rectangle is in fractions of the 320 x 180 window: 0.5 · 320 = 160.
    EXPECT_FLOAT_EQ(minX, 160.0f);
    EXPECT_FLOAT_EQ(maxX, 320.0f);
    EXPECT_FLOAT_EQ(minY, 0.0f);
    EXPECT_FLOAT_EQ(maxY, 180.0f);
    overlay.Clear();
}

TEST(ColorFlash, NothingIsDrawnForARenderTargetCameraOrWhileSwitchedOff) {
    FlashWorld w;
    w.flash->flashSpeed = 0.0f;
    w.camera->targetTexture = RenderTarget::Create(64, 64, 0);
    Overlay& overlay = Overlay::Of(w.engine);
    overlay.Clear();
    w.flash->OnAfterFrame();
    EXPECT_EQ(overlay.batchCount(), 0u);
    w.camera->targetTexture = nullptr;
    w.flash->SetEnabled(false);
    // Run through the engine this time: a direct call to OnAfterFrame would not show whether a
    // disabled component still gets called.
    w.engine.RunFrame(kFrame);
    EXPECT_EQ(overlay.batchCount(), 0u);
}

TEST(ColorFlash, WashesThePictureOnTheOffscreenRenderer) {
    FlashWorld w(PlatformBackendKind::Offscreen);
    if (!w.system || !w.system->hasGpu())
        GTEST_SKIP() << "no offscreen rendering here";
    w.flash->flashSpeed = 0.0f;
    w.flash->color = {1, 0, 0, 0.5f};
    w.engine.RunFrame(kFrame);
    Image frame = w.system->ReadBack(nullptr);
    Color c = frame.GetPixel(160, 90);
    // 0.5 · 1 + 0.5 · 0 = 0.5 is 127.5 in 8 bits, which has no exact value, hence the tolerance of
    // two levels.
    EXPECT_NEAR(c.r, 0.5f, 2.0f / 255) << "half red over black";
    EXPECT_NEAR(c.g, 0.0f, 1.0f / 255);
    EXPECT_NEAR(c.b, 0.0f, 1.0f / 255);
}

}  // namespace
}  // namespace sl::camfilter::test
