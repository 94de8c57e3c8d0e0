// Set-up and capture bookkeeping that needs no pixels: sizes, layers, the camera copy, the
// particle-system copies and their scaling (null backend).
#include "BreakupWorld.h"

#include <engine/audio/AudioClip.h>
#include <engine/audio/AudioSource.h>
#include <engine/physics/CapsuleCollider.h>
#include <engine/ui/Canvas.h>
#include <engine/ui/Image.h>

#include <cmath>
#include <set>

namespace breakup::test {
namespace {

// One row per downsampling factor. The exact sizes are floats and the image sizes are ints because
// the effect keeps both: 1920 / 7 is 274.28... in the downsampled rectangle but 274 as an image
// width.
struct SizeCase {
    int downsampling;
    int width, height;
    float exactWidth, exactHeight;
};

class CaptureSize : public ::testing::TestWithParam<SizeCase> {};

// A null-backend world of 1920 x 1080 supplies the camera size, so each expected number is that
// size divided by downsampling. Both the set-up path and the capture path are checked against the
// same row.
TEST_P(CaptureSize, TheRenderTargetAndImagesAreTheCameraDividedAndTruncated) {
    const SizeCase& c = GetParam();
    BreakupWorld w(sl::PlatformBackendKind::Null, 1920, 1080);
    ASSERT_TRUE(w.system) << w.error;
    auto* cube = w.AddCube("Cube", {0, 0, 0}, BreakupWorld::Unlit({1, 0, 0, 1}));
    flurrix* fx = w.AddEffect({&cube->object()}, [&](flurrix& f) {
        f.downsampling = c.downsampling;
        f.transparentTarget = true;
    });
    // The same checks run twice on one effect: first with nothing but set-up done, then after a
    // run has been switched on. A capture that made its images again at another size would pass
    // the first round and fail the second.
    for (bool afterCapture : {false, true}) {
        if (afterCapture)
            w.EnableInFrame(*fx);
        SCOPED_TRACE(afterCapture ? "after a capture" : "at set-up");
        EXPECT_FLOAT_EQ(Working(fx)._viewRect.width, 1920.0f);
        // The downsampled rectangle must keep its fraction. Comparing it with the truncated image
        // width would hide a rounding done too early, 274 instead of 274.28... in the row for 7.
        EXPECT_FLOAT_EQ(Working(fx)._viewRectDownsampled.x, c.exactWidth);
        EXPECT_FLOAT_EQ(Working(fx)._viewRectDownsampled.y, c.exactHeight);
        // These handles are dereferenced below, so a missing image has to end the test here.
        ASSERT_TRUE(Working(fx)._renderTexture && Working(fx)._screenCapture1 &&
                    Working(fx)._screenCapture2);
        EXPECT_EQ(Working(fx)._renderTexture->width(), c.width);
        EXPECT_EQ(Working(fx)._renderTexture->height(), c.height);
        EXPECT_EQ(Working(fx)._screenCapture1->width(), c.width);
        EXPECT_EQ(Working(fx)._screenCapture1->height(), c.height);
        EXPECT_EQ(Working(fx)._screenCapture2->width(), c.width);
        EXPECT_EQ(Working(fx)._screenCapture2->height(), c.height);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, CaptureSize,
                         ::testing::Values(SizeCase{4, 480, 270, 480.0f, 270.0f},
                                           // 274.28... and 154.28... are truncated.
                                           SizeCase{7, 274, 154, 1920.0f / 7.0f, 1080.0f / 7.0f},
                                           SizeCase{1, 1920, 1080, 1920.0f, 1080.0f}));

// A screen position, the capture position it should map to, and the reason shown when the row
// fails.
struct ClampCase {
    glm::vec2 screen;
    glm::vec2 capture;
    const char* what;
};

class ClampDownsample : public ::testing::TestWithParam<ClampCase> {};

// Each axis is first clamped to 1 .. size - 1 and then divided by the default downsampling of 4.
// For x = 5000 that gives 1919 and then 479.75, which truncates to 479, the last column of a
// 480-wide capture; an unclamped 1920 would give 480, one past the end.
TEST_P(ClampDownsample, MapsScreenPixelsIntoTheCapture) {
    BreakupWorld w(sl::PlatformBackendKind::Null, 1920, 1080);
    auto* cube = w.AddCube("Cube", {0, 0, 0}, BreakupWorld::Unlit({1, 0, 0, 1}));
    flurrix* fx = w.AddEffect({&cube->object()});
    glm::vec2 got = fx->ClampDownsampleParticlePos(GetParam().screen);
    EXPECT_FLOAT_EQ(got.x, GetParam().capture.x) << GetParam().what;
    EXPECT_FLOAT_EQ(got.y, GetParam().capture.y) << GetParam().what;
}

// The rows cover each side of the clamp on both axes, plus one point that it leaves alone. Results
// stay fractional: 961 / 4 is 240.25, not 240.
INSTANTIATE_TEST_SUITE_P(
    Table, ClampDownsample,
    ::testing::Values(ClampCase{{0, 0},
                                {0.25f, 0.25f},
                                "the corner is clamped to pixel 1, that is capture pixel 0"},
                      ClampCase{{-50, 2000}, {0.25f, 1079.0f / 4}, "left of and above the screen"},
                      ClampCase{{1920, 1080}, {1919.0f / 4, 1079.0f / 4}, "the far edge"},
                      ClampCase{{5000, 540}, {1919.0f / 4, 135.0f}, "beyond the right edge"},
                      ClampCase{{961, 3}, {240.25f, 0.75f}, "inside: just divided"}));

TEST(SetUp, WithoutTargetsTheEffectBreaksUpItsOwnObjectOrItsParent) {
    BreakupWorld w;
    // Own object with a renderer.
    auto* cube = w.AddCube("Cube", {0, 0, 0}, BreakupWorld::Unlit({1, 0, 0, 1}));
    // The object is inactive while the effect is added and switched off, so reactivating it brings
    // set-up without a run. Filling in targetObject must therefore not depend on the effect being
    // enabled.
    cube->object().SetActive(false);
    auto* own = cube->object().AddComponent<flurrix>();
    own->SetEnabled(false);
    cube->object().SetActive(true);
    ASSERT_EQ(own->targetObject.size(), 1u);
    EXPECT_EQ(own->targetObject[0].get(), &cube->object());

    // A child without a renderer breaks up its parent.
    sl::Object* child = w.engine.CreateObject("Child", &cube->object());
    // The same order as above: inactive, add, switch off, reactivate. The child has no renderer of
    // its own, so the effect has to look one level up.
    child->SetActive(false);
    auto* fromChild = child->AddComponent<flurrix>();
    fromChild->SetEnabled(false);
    child->SetActive(true);
    ASSERT_EQ(fromChild->targetObject.size(), 1u);
    EXPECT_EQ(fromChild->targetObject[0].get(), &cube->object());
    EXPECT_EQ(fromChild->mainCamera.get(), w.mainCamera)
        << "no camera given: the scene's main camera";
}

// The per-target lists are read by target index, so set-up has to bring each of them to exactly
// targetObject.size() entries, whatever length they were given.
TEST(SetUp, PerTargetListsAreResizedToTheTargets) {
    BreakupWorld w;
    auto* a = w.AddCube("A", {-1, 0, 0}, BreakupWorld::Unlit({1, 0, 0, 1}));
    auto* b = w.AddCube("B", {1, 0, 0}, BreakupWorld::Unlit({0, 0, 1, 1}));
    auto* c = w.AddCube("C", {3, 0, 0}, BreakupWorld::Unlit({0, 1, 0, 1}));
    flurrix* fx = w.AddEffect({&a->object(), &b->object(), &c->object()}, [](flurrix& f) {
        f.maxParticles = {100, 200, 300, 400, 500};  // too long: the extra entries go
        f.emitterBoxSize = {glm::vec3(1)};           // too short: new entries are zero
        f.pSystemOffset = {};
    });
    // Cutting takes entries from the end: 100, 200 and 300 keep their places and 400 and 500 are
    // dropped, so the numbers still belong to the targets they were given for.
    EXPECT_EQ(fx->maxParticles, (std::vector<int>{100, 200, 300}));
    ASSERT_EQ(fx->emitterBoxSize.size(), 3u);
    // The last entry is the one to look at: the list grew from one entry to three, and an added
    // vector has to be zero rather than a repeat of the given glm::vec3(1).
    EXPECT_EQ(fx->emitterBoxSize[2], glm::vec3(0));
    EXPECT_EQ(fx->pSystemOffset.size(), 3u);
}

TEST(SetUp, ParticleCopiesAreFirstChildrenOfTheirTargetsAndSwitchedOffHoming) {
    BreakupWorld w;
    // The homing component must be on the template before AddEffect, since set-up copies the
    // template and a copy gets only what the template has at that moment.
    w.particles->object().AddComponent<particleHomecoming>();
    auto* a = w.AddCube("A", {-1, 0, 0}, BreakupWorld::Unlit({1, 0, 0, 1}));
    w.engine.CreateObject("Existing child", &a->object());
    auto* b = w.AddCube("B", {1, 0, 0}, BreakupWorld::Unlit({0, 0, 1, 1}));
    flurrix* fx = w.AddEffect({&a->object(), &b->object()}, [](flurrix& f) {
        // Zero particles for the second target means it gets no copy, yet its slot remains as an
        // empty handle. Index 1 therefore still means target b in the working lists, and code that
        // walks them has to test each handle.
        f.maxParticles = {3000, 0};
        f.pSystemOffset = {glm::vec3(0, 0.5f, 0), glm::vec3(0)};
    });
    sl::Object* copy = Working(fx)._PS_clones[0].get();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->parent(), &a->object());
    // The offset is the copy's local position, so it is measured in the target's own axes and
    // scale and follows the target when it moves.
    EXPECT_EQ(copy->transform().localPosition(), glm::vec3(0, 0.5f, 0));
    EXPECT_TRUE(copy->activeInHierarchy())
        << "templates sit under an inactive object; copies do not";
    ASSERT_TRUE(Working(fx)._particleHomecomings[0]);
    // Homing stays off after set-up; a run has to switch it on.
    EXPECT_FALSE(Working(fx)._particleHomecomings[0]->enabled());
    EXPECT_FALSE(Working(fx)._PS_clones[1]) << "no particles, no copy";
    EXPECT_TRUE(Working(fx)._PSM_mains[0]);
}

TEST(SetUp, ParticleCopiesArePlacedFirstAmongTheTargetsChildren) {
    BreakupWorld w;
    auto* a = w.AddCube("A", {-1, 0, 0}, BreakupWorld::Unlit({1, 0, 0, 1}));
    // This child exists before the effect does. A copy that was merely appended would land at
    // index 1 behind it, so the check on child(0) below can tell the two placements apart.
    w.engine.CreateObject("Existing child", &a->object());
    flurrix* fx = w.AddEffect({&a->object()});
    ASSERT_EQ(a->object().children().size(), 2u);
    EXPECT_EQ(a->object().child(0), Working(fx)._PS_clones[0].get());
}

TEST(Capture, RandomLayersComeFromTwentyToThirtyAndTargetsGoBack) {
    BreakupWorld w;
    auto* a = w.AddCube("A", {-1, 0, 0}, BreakupWorld::Unlit({1, 0, 0, 1}));
    auto* b = w.AddCube("B", {1, 0, 0}, BreakupWorld::Unlit({0, 0, 1, 1}));
    // Two different layers, neither of them in the 20 to 30 range: putting the same layer back on
    // both targets, or leaving them on the capture layer, would show.
    a->object().SetLayer(5);
    b->object().SetLayer(9);
    flurrix* fx = w.AddEffect({&a->object(), &b->object()}, [](flurrix& f) {
        f.randomizeLayer = true;
        f.fadingMode = flurrix::FOM::none;
    });
    std::set<int> seen;
    // Forty draws from eleven layers. If they are drawn evenly, the chance of seeing five or fewer
    // different ones is far below one in a million, so the check on seen.size() does not fail by
    // bad luck.
    for (int run = 0; run < 40; ++run) {
        w.EnableInFrame(*fx);
        EXPECT_GE(fx->layerIndex, 20);
        EXPECT_LE(fx->layerIndex, 30);
        // The mask holds exactly one bit, for example 1 << 20 for layer 20, so the capture camera
        // sees only what was moved to that layer. The mask has to follow the layer on each run.
        EXPECT_EQ(Working(fx)._disperseCamera->cullingMask, 1u << fx->layerIndex);
        seen.insert(fx->layerIndex);
        // Already in the frame that starts the run the targets are back on their own layers: the
        // move lasts only for the capture.
        EXPECT_EQ(a->object().layer(), 5);
        EXPECT_EQ(b->object().layer(), 9);
        // The effect has to be switched off before the next pass, or enabling it again would not
        // start a new run.
        fx->SetEnabled(false);
    }
    EXPECT_GT(seen.size(), 5u) << "the layer changes between captures";
}

// The copy is kept between runs here, so its scaled values are still on it when the second run
// starts. Scaling them again would compound: noise strength would go from 2 to 3.996 and then to
// about 7.98.
TEST(Capture, ASecondRunDoesNotScaleGravityNoiseOrLengthsAgain) {
    BreakupWorld w;
    w.particles->main.gravityModifier = 0.5f;
    w.particles->noise.enabled = true;
    w.particles->noise.strength = 2.0f;
    w.particles->noise.frequency = 0.5f;
    w.particles->noise.scrollSpeed = 1.0f;
    w.particles->renderer.lengthScale = 2.0f;
    w.particles->renderer.velocityScale = 0.5f;
    auto* cube = w.AddCube("Cube", {0, 0, 0}, BreakupWorld::Unlit({1, 0, 0, 1}), 2.0f);
    flurrix* fx = w.AddEffect({&cube->object()}, [](flurrix& f) { f.sizeMultiplier = 1.5f; });
    // Set-up notes the template's unscaled gravity before any run touches the copy.
    EXPECT_FLOAT_EQ(Working(fx)._PS_orgGravity, 0.5f);

    w.EnableInFrame(*fx);
    sl::ParticleSystem* ps = Working(fx)._PS_components[0].get();
    // The target's mean scale, with 0.333 in place of a third: a cube of scale 2 gives 1.998, not
    // 2. The expectations repeat the effect's own constants because EXPECT_FLOAT_EQ would not
    // accept the rounder number.
    float s = (2.0f + 2.0f + 2.0f) * 0.333f;
    // With s = 1.998 this is 2.997 x 1.0001 x 0.5001, about 1.499. The size multiplier goes into
    // gravity and into the renderer's lengths, but not into the noise values.
    EXPECT_FLOAT_EQ(ps->main.gravityModifier, 1.0f * (1.5f * s) * 1.0001f * 0.5001f);
    EXPECT_FLOAT_EQ(ps->noise.strength, 2.0f * s);
    // Frequency is divided where the strength is multiplied: on a target twice as large the noise
    // pattern has to be about twice as wide, so 0.5 becomes roughly 0.25.
    EXPECT_FLOAT_EQ(ps->noise.frequency, 0.5f / s);
    EXPECT_FLOAT_EQ(ps->noise.scrollSpeed, 1.0f * s);
    EXPECT_FLOAT_EQ(ps->renderer.lengthScale, 2.0f * 1.5f * s);
    EXPECT_FLOAT_EQ(ps->renderer.velocityScale, 0.5f * 1.5f * s);
    // Kept for comparison after the second run, because the transform is a second place where
    // scaling could pile up.
    glm::vec3 scale = Working(fx)._PS_clones[0]->transform().lossyScale();

    fx->SetEnabled(false);
    w.EnableInFrame(*fx);
    // The checks that follow read through ps, so they say something about the second run only if
    // it really uses this same particle system.
    EXPECT_EQ(Working(fx)._PS_components[0].get(), ps) << "the copy is reused";
    EXPECT_FLOAT_EQ(ps->main.gravityModifier, 1.0f * (1.5f * s) * 1.0001f * 0.5001f);
    EXPECT_FLOAT_EQ(ps->noise.strength, 2.0f * s);
    EXPECT_FLOAT_EQ(ps->renderer.lengthScale, 2.0f * 1.5f * s);
    EXPECT_EQ(Working(fx)._PS_clones[0]->transform().lossyScale(), scale)
        << "nor does the copy grow";
    // The copy's size: the template's times the target's scale and the multiplier.
    EXPECT_NEAR(scale.x, 2.0f * 1.5f, 1e-5f);
    EXPECT_EQ(ps->main.maxParticles, 3000);
    // Particles start on the target's own mesh, and world space keeps those already emitted where
    // they are if the target moves on.
    EXPECT_EQ(ps->shape.shapeType, sl::ParticleShapeType::MeshRenderer);
    EXPECT_EQ(ps->shape.meshRenderer.get(), cube);
    EXPECT_EQ(ps->main.simulationSpace, sl::ParticleSimulationSpace::World);
}

TEST(Capture, FreshCopiesEveryRunDestroyThemselvesAndAreScaledOnlyFromAZeroGravityTemplate) {
    // Both outcomes of the scaling decision. With fresh copies set-up makes none and notes no
    // gravity, so the kept value is 0: a template at 0 matches it and its copy is scaled, one at
    // 0.5 does not.
    for (float templateGravity : {0.0f, 0.5f}) {
        BreakupWorld w;
        w.particles->main.gravityModifier = templateGravity;
        auto* cube = w.AddCube("Cube", {0, 0, 0}, BreakupWorld::Unlit({1, 0, 0, 1}), 2.0f);
        flurrix* fx = w.AddEffect({&cube->object()}, [](flurrix& f) {
            f.reinstantiate = true;
            f.destroyDelay = 0.5f;
        });
        EXPECT_FALSE(Working(fx)._PS_clones[0]) << "nothing is made at set-up";
        EXPECT_FALSE(Working(fx)._renderTexture);
        w.EnableInFrame(*fx);
        sl::Object* first = Working(fx)._PS_clones[0].get();
        ASSERT_NE(first, nullptr);
        float gm = Working(fx)._PS_components[0]->main.gravityModifier;
        if (templateGravity == 0.0f) {
            // Scaling leaves a small gravity above zero even when the template has none, which is
            // how a scaled copy can be recognised here.
            EXPECT_NE(gm, 0.0f) << "scaled";
        } else {
            EXPECT_EQ(gm, templateGravity)
                << "the kept gravity is 0, so a copy of a 0.5 template is not scaled";
        }
        auto* sd = first->GetComponent<selfDestroy>();
        ASSERT_NE(sd, nullptr);
        EXPECT_TRUE(sd->enabled());
        // The first target has no stagger, so its copy's delay is destroyDelay alone: 0 x
        // executionInterval + 0.5.
        EXPECT_FLOAT_EQ(sd->delayInSecond, 0.5f);
        fx->SetEnabled(false);
        w.EnableInFrame(*fx);
        // From here on first serves only as an address to compare with; the object behind it may
        // go at any time once its own delay has passed.
        EXPECT_NE(Working(fx)._PS_clones[0].get(), first) << "a new copy for the new run";
        // A little longer than the 0.5 s delay of the second copy, which started counting when
        // this run did.
        w.Run(0.6);
        EXPECT_FALSE(Working(fx)._PS_clones[0]) << "the second copy destroyed itself too";
    }
}

// A UI target is laid out in pixels, so its particles are scaled by the world size of one screen
// pixel at the canvas distance. The effect is built by hand because it has to sit under the
// canvas, like its target.
TEST(Capture, UiTargetsScaleParticlesToThePixelSizeOnTheCanvasPlane) {
    BreakupWorld w(sl::PlatformBackendKind::Null, 1920, 1080);
    w.mainCamera->fieldOfView = 60.0f;
    sl::Object* canvasObject = w.engine.CreateObject("Canvas");
    auto* canvas = canvasObject->AddComponent<sl::ui::Canvas>();
    canvas->renderMode = sl::ui::CanvasRenderMode::ScreenSpaceCamera;
    canvas->worldCamera = w.mainCamera;
    canvas->planeDistance = 100.0f;
    sl::Object* logo = w.engine.CreateObject("Logo", canvasObject);
    logo->AddComponent<sl::ui::Image>();
    sl::Object* holder = w.engine.CreateObject("EffectHolder", canvasObject);
    // The holder stays inactive until the fields are filled in and the effect is switched off.
    // Activating it then does the set-up from those fields without starting a run.
    holder->SetActive(false);
    auto* fx = holder->AddComponent<flurrix>();
    fx->targetObject = {logo};
    fx->mainCamera = w.mainCamera;
    fx->disperseCamera = w.captureTemplate;
    fx->disperseParticle = w.particles;
    fx->fadingMode = flurrix::FOM::none;
    fx->SetEnabled(false);
    holder->SetActive(true);
    EXPECT_EQ(Working(fx)._componentTypes[0], flurrix::kImageTarget);

    w.EnableInFrame(*fx);
    // Half the height seen at the canvas plane: tan(30 degrees) x 100 = 57.735, where 30 is half
    // of the 60 degree field of view and the long constant turns degrees into radians.
    float h = std::tan(30.0f * 0.017453292f) * 100.0f;
    // The full height of 115.47 units spread over 1080 pixels makes one pixel about 0.10692 units.
    // The plane distance, field of view and screen height all enter this number.
    float g = (h + h) / 1080.0f;
    EXPECT_NEAR(h, 57.735f, 1e-3f);
    EXPECT_NEAR(g, 0.10692f, 1e-5f);
    EXPECT_EQ(Working(fx)._UI_canvases[0].get(), canvas);
    EXPECT_EQ(canvas->worldCamera.get(), w.mainCamera)
        << "the canvas draws for the main camera again";
    glm::vec3 scale = Working(fx)._PS_clones[0]->transform().lossyScale();
    EXPECT_NEAR(scale.x, g, 1e-5f);
    EXPECT_NEAR(scale.y, g, 1e-5f);
    // An image has no mesh renderer to emit from, so the box shape takes its place.
    EXPECT_EQ(Working(fx)._PS_components[0]->shape.shapeType, sl::ParticleShapeType::Box);
}

}  // namespace
}  // namespace breakup::test

namespace breakup::test {
namespace {

// The preview works from the lists as they stand, without a run, and has to bring them to the
// target count itself because they can be edited after set-up.
TEST(EditorPreview, BoxesForTargetsWithParticlesAtTheirOffsets) {
    BreakupWorld w;
    auto* a = w.AddCube("A", {-1, 0, 0}, BreakupWorld::Unlit({1, 0, 0, 1}), 2.0f);
    auto* b = w.AddCube("B", {1, 0, 0}, BreakupWorld::Unlit({0, 0, 1, 1}));
    auto* c = w.AddCube("C", {3, 0, 0}, BreakupWorld::Unlit({0, 1, 0, 1}));
    flurrix* fx =
        w.AddEffect({&a->object(), &b->object()}, [](flurrix& f) { f.sizeMultiplier = 0.5f; });
    fx->targetObject.emplace_back(
        &c->object());  // added after set-up: the preview resizes the lists
    // Two entries for three targets: b has an explicit 0 and c gets 0 when the list is lengthened,
    // so only a is left with a box.
    fx->maxParticles = {100, 0};
    fx->emitterBoxSize = {glm::vec3(2, 4, 0)};
    fx->pSystemOffset = {glm::vec3(0, 1, 0)};
    std::vector<flurrix::PreviewBox> boxes = fx->EditorPreview();
    EXPECT_EQ(fx->maxParticles.size(), 3u);
    EXPECT_EQ(fx->emitterBoxSize.size(), 3u);
    EXPECT_EQ(fx->pSystemOffset.size(), 3u);
    ASSERT_EQ(boxes.size(), 1u) << "targets without particles get no box";
    // The box size times sizeMultiplier: (2, 4, 0) x 0.5. The target's scale of 2 is not in the
    // size; it comes in through the box's transform, as the centre below shows.
    EXPECT_EQ(boxes[0].size, glm::vec3(1, 2, 0));
    EXPECT_EQ(boxes[0].color, sl::Color(0.5f, 1, 0.5f, 1));
    glm::vec3 centre = glm::vec3(boxes[0].transform * glm::vec4(0, 0, 0, 1));
    EXPECT_NEAR(centre.y, 2.0f, 1e-5f) << "the offset is in the target's own units (scale 2)";
    EXPECT_NEAR(centre.x, -1.0f, 1e-5f);
    fx->targetObject.clear();
    // With no targets the preview returns nothing and does not fall back on the effect's own
    // object as set-up does.
    EXPECT_TRUE(fx->EditorPreview().empty());
}

TEST(SetUp, TheSoundEmitterCopyHangsAtTheSoundOriginAndGetsTheClip) {
    BreakupWorld w;
    sl::Object* speaker = w.engine.CreateObject("Whoosh", w.templates);
    auto* source = speaker->AddComponent<sl::AudioSource>();
    source->playOnAwake = false;
    auto* a = w.AddCube("A", {-1, 0, 0}, BreakupWorld::Unlit({1, 0, 0, 1}));
    auto* b = w.AddCube("B", {2, 0, 0}, BreakupWorld::Unlit({0, 0, 1, 1}));
    std::vector<float> samples(480, 0.0f);
    auto clip = sl::AudioClip::FromSamples(samples, 1, 48000, "blip");
    flurrix* fx = w.AddEffect({&a->object(), &b->object()}, [&](flurrix& f) {
        f.audioSource = source;
        f.audioClip = clip;
        // An index into targetObject, so 1 is b. Its position (2, 0, 0) plus the offset (0, 1, 0)
        // gives the (2, 1, 0) expected below.
        f.soundOrigin = 1;
        f.soundOffset = {0, 1, 0};
    });
    ASSERT_TRUE(Working(fx)._audioClone);
    EXPECT_EQ(Working(fx)._audioClone->parent(), &b->object());
    EXPECT_EQ(Working(fx)._audioClone->transform().position(), glm::vec3(2, 1, 0));
    w.EnableInFrame(*fx);
    EXPECT_EQ(Working(fx)._audio->clip, clip);
    EXPECT_EQ(source->clip, nullptr) << "the template is left alone";
}

TEST(Colliders, ACapsuleColliderIsOffWhileTheTargetBreaksUpAndOnAgainAfterwards) {
    for (bool reinstantiate : {false, true}) {
        BreakupWorld w;
        auto* a = w.AddCube("A", {0, 0, 0}, BreakupWorld::Unlit({1, 0, 0, 1}));
        // The collider has to be there before AddEffect, because set-up is when the effect looks
        // for it; the first check below confirms that it was found.
        auto* capsule = a->object().AddComponent<sl::CapsuleCollider>();
        flurrix* fx = w.AddEffect({&a->object()}, [&](flurrix& f) {
            f.reinstantiate = reinstantiate;
            f.destroyDelay = 0.3f;
        });
        EXPECT_EQ(Working(fx)._colliders[0].get(), capsule);
        w.EnableInFrame(*fx);
        EXPECT_FALSE(capsule->enabled());
        // Runs past the 0.3 s destroyDelay, so the run has reached its end in both variants.
        w.Run(0.5);
        // With fresh copies the run releases its resources, colliders included; otherwise they
        // stay off until the effect is switched off.
        EXPECT_EQ(capsule->enabled(), reinstantiate);
        fx->SetEnabled(false);
        // Whichever way the run ended, switching the effect off leaves the collider on. In the
        // fresh-copy variant it was on already, and the second release must not upset it.
        EXPECT_TRUE(capsule->enabled());
    }
}

}  // namespace
}  // namespace breakup::test

namespace breakup::test {
namespace {

TEST(SetUp, TargetsAddedAfterSetUpAreDescribedAtTheNextRun) {
    BreakupWorld w;
    auto* a = w.AddCube("A", {-1, 0, 0}, BreakupWorld::Unlit({1, 0, 0, 1}));
    auto* b = w.AddCube("B", {1, 0, 0}, BreakupWorld::Unlit({0, 0, 1, 1}));
    flurrix* fx =
        w.AddEffect({&a->object()}, [](flurrix& f) { f.fadingMode = flurrix::FOM::outInstantly; });
    fx->targetObject.emplace_back(&b->object());
    // The new target needs its own count: an entry added by resizing would be 0, and a target with
    // 0 particles gets no copy.
    fx->maxParticles.push_back(500);
    w.EnableInFrame(*fx);
    w.Run(0.3);
    ASSERT_EQ(Working(fx)._componentTypes.size(), 2u);
    EXPECT_FALSE(b->enabled()) << "the new target is faded";
    ASSERT_TRUE(Working(fx)._PS_clones[1]) << "and gets its particle system";
    EXPECT_EQ(Working(fx)._PS_clones[1]->parent(), &b->object());
    // Describing the targets again must not replace or move the copy made for the first one at
    // set-up.
    EXPECT_EQ(Working(fx)._PS_clones[0]->parent(), &a->object()) << "the first keeps its copy";
}

}  // namespace
}  // namespace breakup::test
