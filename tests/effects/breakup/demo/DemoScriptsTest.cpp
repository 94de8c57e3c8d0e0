// The demo's small scripts: sliders, colours, rotators, the frame-rate counter, links.
#include "../BreakupWorld.h"

#include <cmath>
#include <fstream>

#include <engine/app/Platform.h>
#include <engine/app/Settings.h>
#include <engine/audio/AudioListener.h>
#include <engine/core/Assets.h>
#include <engine/input/Input.h>
#include <engine/input/InputSystem.h>
#include <engine/render/Light.h>
#include <engine/render/RenderSettings.h>
#include <engine/render/TrailRenderer.h>
#include <engine/ui/Slider.h>
#include <engine/ui/Text.h>
#include <engine/ui/Toggle.h>

#include <effects/breakup/demo/HUDFPS.h>
#include <effects/breakup/demo/KeyboardCameraControl.h>
#include <effects/breakup/demo/MouseCameraControl.h>
#include <effects/breakup/demo/assetUrl.h>
#include <effects/breakup/demo/camSlider.h>
#include <effects/breakup/demo/globalVolumeTuner.h>
#include <effects/breakup/demo/magicEffectButton.h>
#include <effects/breakup/demo/materialColor.h>
#include <effects/breakup/demo/moveLimit.h>
#include <effects/breakup/demo/rotateButton.h>
#include <effects/breakup/demo/rotation.h>
#include <effects/breakup/demo/sunSlider.h>
#include <effects/breakup/demo/toggleControlSingle.h>

namespace breakup::test {
namespace {

// Builds one demo component at a time in a fresh BreakupWorld, drives it by calling its public
// methods or by running frames, and compares what it leaves on lights, transforms, texts,
// materials and particle systems with worked values. Since the worlds are not shared, no state
// passes from one test to the next. Where a component acts as soon as it becomes active, its
// object is kept inactive until the fields are set. Sliders get their value without notification,
// so a change seen afterwards comes from the explicit call or from the frames run, not from a
// slider callback.
sl::ui::Slider* MakeSlider(sl::Engine& e, float value) {
    auto* s = e.CreateObject("Slider")->AddComponent<sl::ui::Slider>();
    s->SetValueWithoutNotify(value);
    return s;
}

// One slider position with the results expected there. In the table the ambient value is twice the
// light's, except at the ends, where both rest at 0.001 instead of reaching zero. The expected
// rotation is not listed, because the test derives it from value.
struct SunCase {
    float value;
    float light;
    float ambient;
    const char* what;
};

class SunSlider : public ::testing::TestWithParam<SunCase> {};

TEST_P(SunSlider, LightAndAmbientRiseToNoonAndFallBack) {
    const SunCase& c = GetParam();
    BreakupWorld w;
    auto* settings = w.engine.CreateObject("RenderSettings")->AddComponent<sl::RenderSettings>();
    sl::Object* sunObject = w.engine.CreateObject("Sun");
    auto* light = sunObject->AddComponent<sl::Light>();
    auto* sun = sunObject->AddComponent<sunSlider>();
    sun->mainSlider = MakeSlider(w.engine, c.value);
    // The slider was filled without notification, so the handler has to be called by hand.
    sun->sun();
    EXPECT_FLOAT_EQ(light->intensity, c.light) << c.what;
    EXPECT_FLOAT_EQ(settings->ambientIntensity, c.ambient) << c.what;
    // A full slider range is one turn, starting a quarter turn back: 0 gives -90 degrees, 0.25
    // gives 0 and 0.5 gives 90. The axis is normalized because angleAxis needs a unit vector.
    glm::quat want = glm::angleAxis(glm::radians(c.value * 360.0f - 90.0f),
                                    glm::normalize(glm::vec3(1, 0.2f, 0)));
    // A quaternion and its negative describe the same rotation, so the sign of the dot product is
    // dropped. A value above 0.99999 means the two rotations differ by less than about half a
    // degree.
    EXPECT_GT(std::abs(glm::dot(sunObject->transform().rotation(), want)), 0.99999f) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Table, SunSlider,
    ::testing::Values(SunCase{0.0f, 0.001f, 0.001f, "night: both at their floor"},
                      SunCase{0.25f, 0.5f, 1.0f, "morning"}, SunCase{0.5f, 1.0f, 2.0f, "noon"},
                      SunCase{0.75f, 0.5f, 1.0f, "afternoon, as the morning"},
                      SunCase{1.0f, 0.001f, 0.001f, "night again"}));

// The arrow keys move the slider by 0.01 a frame while held. Going up past 1 lands on 0.001, not
// on 0, whereas going down from 0 lands on exactly 1.
TEST(SunSlider, ArrowKeysMoveTheSliderAndWrapAtTheEnds) {
    BreakupWorld w;
    sl::InputSystem input(w.engine);
    auto* sun = w.engine.CreateObject("Sun")->AddComponent<sunSlider>();
    auto* slider = MakeSlider(w.engine, 0.98f);
    sun->mainSlider = slider;
    // The key stays down until KeyUp, so each frame run in between counts as another step: 0.98
    // becomes 0.99, then 1.0, and the third frame wraps.
    sl::Input::Of(sl::Engine::Current()).KeyDown(sl::Key::Up);
    w.engine.RunFrames(2, kFrame);
    EXPECT_NEAR(slider->value(), 1.0f, 1e-5f);
    w.engine.RunFrame(kFrame);
    EXPECT_NEAR(slider->value(), 0.001f, 1e-6f) << "past the end: back to the start";
    sl::Input::Of(sl::Engine::Current()).KeyUp(sl::Key::Up);
    // Starting at the lower end makes the first Down frame wrap to 1 and the second take an
    // ordinary step to 0.99.
    slider->SetValueWithoutNotify(0.0f);
    sl::Input::Of(sl::Engine::Current()).KeyDown(sl::Key::Down);
    w.engine.RunFrame(kFrame);
    EXPECT_FLOAT_EQ(slider->value(), 1.0f);
    w.engine.RunFrame(kFrame);
    EXPECT_NEAR(slider->value(), 0.99f, 1e-5f);
}

// One steady frame rate with the exact text and colour it must give. The rows fix green at 31 and
// above, a yellow at 20 and red at 8, so the colour changes somewhere between those rates, at
// points this table does not pin down.
struct FpsCase {
    double framesPerSecond;
    const char* text;
    sl::Color color;
};

class FrameCounter : public ::testing::TestWithParam<FpsCase> {};

TEST_P(FrameCounter, ShowsTheAverageWithTwoDecimalsInItsColour) {
    const FpsCase& c = GetParam();
    BreakupWorld w;
    sl::Object* o = w.engine.CreateObject("FPS");
    auto* text = o->AddComponent<sl::ui::Text>();
    o->AddComponent<HUDFPS>();
    // The frame length is the inverse of the rate, so 20 frames a second means steps of 0.05 s and
    // about 24 frames in all. The run must be long enough for the counter to have written its text
    // at least once.
    w.engine.RunFor(1.2, 1.0 / c.framesPerSecond);
    EXPECT_EQ(text->text, c.text);
    EXPECT_EQ(text->color, c.color);
}

INSTANTIATE_TEST_SUITE_P(Table, FrameCounter,
                         ::testing::Values(FpsCase{45.0, "45.00 fps", {0, 1, 0, 1}},
                                           FpsCase{60.0, "60.00 fps", {0, 1, 0, 1}},
                                           FpsCase{31.0, "31.00 fps", {0, 1, 0, 1}},
                                           FpsCase{20.0, "20.00 fps", {1, 0.92f, 0.016f, 1}},
                                           FpsCase{8.0, "8.00 fps", {1, 0, 0, 1}}));

TEST(FrameCounter, WithoutATextItSaysSoAndSwitchesItselfOff) {
    BreakupWorld w;
    // The capture is opened before the component exists, so that a message logged while it starts
    // up is counted too.
    sl::LogCapture log;
    auto* fps = w.engine.CreateObject("FPS")->AddComponent<HUDFPS>();
    w.engine.RunFrame(kFrame);
    EXPECT_EQ(log.Count("UtilityFramesPerSecond needs a Text component!"), 1);
    EXPECT_FALSE(fps->enabled());
}

TEST(FrameCounter, APauseDoesNotSpoilTheAverage) {
    BreakupWorld w;
    sl::Object* o = w.engine.CreateObject("FPS");
    auto* text = o->AddComponent<sl::ui::Text>();
    o->AddComponent<HUDFPS>();
    // At time scale 0 the scaled frame time is 0, and a rate found by dividing by it would not be
    // finite. Half a second of such frames must leave no trace in the average shown after the
    // scale returns to 1.
    w.engine.time().SetTimeScale(0.0f);
    w.Run(0.5);
    w.engine.time().SetTimeScale(1.0f);
    w.Run(1.2);
    EXPECT_EQ(text->text, "60.00 fps");
}

// One button, held as a pointer to member function, with the two shades it must spread. The plain
// colour goes to the material, the trail's end and the text; the lighter one goes to color2, the
// particles and the trail's start.
struct ColorCase {
    void (materialColor::*button)();
    sl::Color color;
    sl::Color lighter;
};

TEST(MaterialColor, ButtonsColourMaterialsParticlesTrailsAndTexts) {
    BreakupWorld w;
    auto shared = std::make_shared<sl::Material>("Lit");
    auto other = std::make_shared<sl::Material>("Lit");
    // The cube starts with a different material, so finding the shared one on it later proves that
    // the button assigned it.
    auto* cube = w.AddCube("Cube", {0, 0, 0}, other);
    sl::Object* fx = w.engine.CreateObject("Colours");
    auto* mc = fx->AddComponent<materialColor>();
    mc->materials = {shared};
    mc->rend = {cube};
    mc->ps = w.engine.CreateObject("Sparks")->AddComponent<sl::ParticleSystem>();
    mc->trail = {w.engine.CreateObject("Trail")->AddComponent<sl::TrailRenderer>()};
    mc->text = {w.engine.CreateObject("Label")->AddComponent<sl::ui::Text>()};
    // In these rows the lighter shade raises each 0.25 channel to 0.5 and leaves channels at 1
    // alone, so red (1, 0.25, 0.25) becomes (1, 0.5, 0.5).
    const ColorCase cases[] = {
        {&materialColor::colorButtonWhite, {1, 1, 1, 1}, {1, 1, 1, 1}},
        {&materialColor::colorButtonBlack, {0.25f, 0.25f, 0.25f, 1}, {0.5f, 0.5f, 0.5f, 1}},
        {&materialColor::colorButtonRed, {1, 0.25f, 0.25f, 1}, {1, 0.5f, 0.5f, 1}},
        {&materialColor::colorButtonYellow, {1, 1, 0.25f, 1}, {1, 1, 0.5f, 1}},
        {&materialColor::colorButtonGreen, {0.25f, 1, 0.25f, 1}, {0.5f, 1, 0.5f, 1}},
        {&materialColor::colorButtonCyan, {0.25f, 1, 1, 1}, {0.5f, 1, 1, 1}},
        {&materialColor::colorButtonBlue, {0.25f, 0.25f, 1, 1}, {0.5f, 0.5f, 1, 1}},
        {&materialColor::colorButtonPurple, {1, 0.25f, 1, 1}, {1, 0.5f, 1, 1}},
    };
    // The same component runs through all the rows, so each button also has to replace what the
    // one before it left behind.
    for (const ColorCase& c : cases) {
        (mc->*c.button)();
        EXPECT_EQ(cube->sharedMaterial(), shared);
        EXPECT_EQ(shared->GetColor("_Color"), c.color);
        EXPECT_EQ(mc->color2, c.lighter);
        EXPECT_EQ(mc->ps->main.startColor, c.lighter);
        EXPECT_EQ(mc->trail[0]->startColor, c.lighter);
        EXPECT_EQ(mc->trail[0]->endColor, c.color);
        EXPECT_EQ(mc->text[0]->color, c.color);
    }
    // Pure black (not a button) gets white particles, like white.
    EXPECT_EQ(materialColor::LighterShade({0, 0, 0, 1}), sl::Color::White());
}

TEST(CamSlider, PitchesFromMinusSeventyAndYawsOverTheRange) {
    BreakupWorld w;
    auto* rig = w.engine.CreateObject("Rig")->AddComponent<camSlider>();
    rig->mainSlider = MakeSlider(w.engine, 0.25f);
    rig->camX();
    glm::vec3 e = rig->transform().localEulerDegrees();
    // A quarter of the range is 90 degrees, less the 70 degree offset, which gives a pitch of 20.
    EXPECT_NEAR(e.x, 0.25f * 360.0f - 70.0f, 1e-3f);
    rig->camY();
    e = rig->transform().localEulerDegrees();
    EXPECT_NEAR(e.y, 90.0f, 1e-3f);
    // camY sets the whole set of angles instead of adding a yaw, so the pitch of 20 left by camX
    // is gone.
    EXPECT_NEAR(e.x, 0.0f, 1e-3f);
}

TEST(GlobalVolume, StartsSilentAndFollowsTheSlider) {
    BreakupWorld w;
    auto* tuner = w.engine.CreateObject("Volume")->AddComponent<globalVolumeTuner>();
    tuner->mainSlider = MakeSlider(w.engine, 0.7f);
    w.engine.RunFrame(kFrame);
    // The slider already stands at 0.7, yet the first frame leaves the volume at 0; only the call
    // to slider() below carries the value over.
    EXPECT_FLOAT_EQ(sl::AudioListener::volume(w.engine), 0.0f);
    tuner->slider();
    EXPECT_FLOAT_EQ(sl::AudioListener::volume(w.engine), 0.7f);
}

TEST(Rotation, KeepsItsBeatAtLowFrameRates) {
    BreakupWorld w;
    sl::Object* o = w.engine.CreateObject("Spinner");
    // The first step is taken at once when the component starts, so the angle must be in place
    // before the object becomes active.
    o->SetActive(false);
    auto* r = o->AddComponent<rotation>();
    r->zRotation = 0.5f;
    o->SetActive(true);
    // This makes 20 frames of 0.05 s. With steps of 0.0167 s, one second gives 1 + floor(59.88) =
    // 60 steps, or 30 degrees at 0.5 a step, where one step a frame would give only about 10.
    w.engine.RunFor(1.0, 1.0 / 20.0);
    // A step at once and one for every 0.0167 s gone by, though a frame lasts three of them.
    double steps = 1 + std::floor(w.engine.time().time() / rotation::kStepSeconds + 1e-6);
    // This checks the expectation itself: with so many more steps than frames, the angle below can
    // only be right if several steps are made in one frame.
    EXPECT_GT(steps, 55);
    EXPECT_NEAR(r->transform().localEulerDegrees().z, 0.5 * steps, 1e-3);
}

TEST(Rotation, StepsEveryFrameWhileOnAndStopsWhenClickedOff) {
    BreakupWorld w;
    sl::Object* o = w.engine.CreateObject("Spinner");
    o->SetActive(false);
    auto* r = o->AddComponent<rotation>();
    r->yRotation = 1.0f;
    o->SetActive(true);
    // One step at once, then one per 0.0167 s: nearly one a frame at 60 frames a second.
    w.engine.RunFrames(10, kFrame);
    float after = o->transform().localEulerDegrees().y;
    // Ten frames last about 0.1667 s, which is 9.98 steps, so floor gives 9 and the immediate step
    // makes 10. The small term keeps a quotient just under a whole number from losing a step to
    // rounding.
    double steps = 1 + std::floor(w.engine.time().time() / rotation::kStepSeconds + 1e-6);
    EXPECT_NEAR(after, steps, 1e-3);
    EXPECT_GE(steps, 9);
    r->clickOff();
    w.engine.RunFrames(10, kFrame);
    EXPECT_FLOAT_EQ(o->transform().localEulerDegrees().y, after);
    r->clickOn();
    // No frame has run since clickOn, so the extra degree can only come from the call itself.
    EXPECT_NEAR(o->transform().localEulerDegrees().y, after + 1.0f, 1e-3f)
        << "the first step is at once";
    // Disabling the component is a second way to stop, separate from clickOff, and must also end
    // the run that clickOn has just begun.
    r->SetEnabled(false);
    w.engine.RunFrames(10, kFrame);
    EXPECT_NEAR(o->transform().localEulerDegrees().y, after + 1.0f, 1e-3f)
        << "switching off stops it";
}

TEST(Rotation, TurnsPastAQuarterTurn) {
    BreakupWorld w;
    sl::Object* o = w.engine.CreateObject("Spinner");
    o->SetActive(false);
    o->AddComponent<rotation>()->yRotation = 2.0f;
    o->SetActive(true);
    // Ninety frames are 1.5 s, which gives 1 + floor(89.8) = 90 steps and so 180 degrees. The
    // forward vector is compared because it stays unambiguous where an angle read back from the
    // rotation does not.
    w.engine.RunFrames(90, kFrame);
    // About 90 steps of 2 degrees: well past the 90 degrees where decomposed angles turn back.
    glm::vec3 forward = o->transform().forward();
    EXPECT_LT(forward.z, -0.5f) << "facing backwards after about half a turn";
}

// Both rotators add their steps to the object's local angles: on a tilted object, with steps on
// two axes, and far past a quarter turn, the rotation is the one those angles name (composing
// each step about the local axes gives another one).
TEST(Rotation, StepsAddToTheLocalAnglesOfATiltedObject) {
    BreakupWorld w;
    // Despite its name this returns the absolute dot product, which is 1 for equal rotations and
    // falls as they drift apart.
    auto angle = [](const glm::quat& a, const glm::quat& b) { return std::abs(glm::dot(a, b)); };
    // The reference object turns degrees into a rotation through the engine's own Euler
    // conversion, so the test does not have to assume an axis order.
    sl::Object* reference = w.engine.CreateObject("Reference");
    auto expected = [&](glm::vec3 degrees) {
        reference->transform().SetLocalEulerDegrees(degrees);
        return reference->transform().localRotation();
    };
    sl::Object* spinner = w.engine.CreateObject("Spinner");
    spinner->transform().SetLocalEulerDegrees({30, 0, 0});
    auto* r = spinner->AddComponent<rotation>();
    // The timed run is stopped so that the steps counted are exactly the Step() calls made in the
    // loop.
    r->clickOff();
    r->xRotation = 0.5f;
    r->yRotation = 1.0f;
    sl::Object* target = w.engine.CreateObject("Target");
    target->transform().SetLocalEulerDegrees({0, 0, 20});
    auto* b = w.engine.CreateObject("Button")->AddComponent<rotateButton>();
    b->objectTransform = target;
    b->rotation = {10, 15, 0};
    // The button is pressed on every tenth step, before the check, so at n = 50 five presses are
    // already in. The last check, at n = 200, expects {130, 200, 0} for the spinner and {200, 300,
    // 20} for the target, far beyond a quarter turn on both axes.
    for (int n = 1; n <= 200; ++n) {
        r->Step();
        if (n % 10 == 0)
            b->onButton();
        if (n % 50 == 0) {
            EXPECT_GT(
                angle(spinner->transform().localRotation(), expected({30 + 0.5f * n, 1.0f * n, 0})),
                0.9999f)
                << "rotation after " << n << " steps";
            const float presses = n / 10.0f;
            EXPECT_GT(angle(target->transform().localRotation(),
                            expected({10 * presses, 15 * presses, 20})),
                      0.9999f)
                << "rotateButton after " << presses << " presses";
        }
    }
}

TEST(MoveLimitAndRotateButton, KeepToTheBoxAndTurnByTheStep) {
    BreakupWorld w;
    sl::Object* o = w.engine.CreateObject("Mover");
    o->AddComponent<moveLimit>();
    // Both x and y lie outside the limits, one on each side, and come back to 6 and -6, while z =
    // 3 passes through unchanged.
    o->transform().SetLocalPosition({10, -9, 3});
    w.engine.RunFrame(kFrame);
    EXPECT_EQ(o->transform().localPosition(), glm::vec3(6, -6, 3));
    auto* b = w.engine.CreateObject("Button")->AddComponent<rotateButton>();
    b->objectTransform = o;
    b->rotation = {0, 15, 0};
    b->onButton();
    b->onButton();
    // Two presses of 15 degrees add up to 30, still small enough to read back as an angle.
    EXPECT_NEAR(o->transform().localEulerDegrees().y, 30.0f, 1e-3f);
    // Ten more presses make twelve, or 180 degrees, so the test switches to the forward vector,
    // whose z must be -1.
    for (int k = 0; k < 10; ++k) b->onButton();
    EXPECT_NEAR(o->transform().forward().z, std::cos(glm::radians(180.0f)), 1e-4f)
        << "twelve steps: half a turn";
}

TEST(AssetUrl, OpensTheLinkFromTheFieldOrTheSettings) {
    BreakupWorld w;
    auto* link = w.engine.CreateObject("Link")->AddComponent<assetUrl>();
    std::string fromSettings =
        sl::Settings::Named(sl::Engine::Current(), "breakup").GetString("links.effectPage");
    // This stops the test early, since the comparison with the first requested address would prove
    // nothing if the setting had no value.
    ASSERT_FALSE(fromSettings.empty()) << "content/settings/breakup.toml names the effect page";
    link->url();
    link->link = "https://example.org/flurrix";
    link->url();
    link->link = "file:///etc/passwd";
    link->url();
    // The platform records each request, including the one it will not open, so three calls give
    // three entries. The size is asserted first because the lines below index into the list.
    ASSERT_EQ(sl::Platform::Of(w.engine).requestedUrls().size(), 3u);
    EXPECT_EQ(sl::Platform::Of(w.engine).requestedUrls()[0], fromSettings);
    EXPECT_EQ(sl::Platform::Of(w.engine).requestedUrls()[1], "https://example.org/flurrix");
    EXPECT_FALSE(sl::IsOpenableUrl(sl::Platform::Of(w.engine).requestedUrls()[2]))
        << "asked for, and refused";
}

TEST(ToggleControlSingle, ShowsOneEffectAtATime) {
    BreakupWorld w;
    auto* single = w.engine.CreateObject("Single")->AddComponent<toggleControlSingle>();
    std::vector<sl::Object*> effects;
    for (const char* name : {"Fire", "Smoke", "Sparks"}) {
        sl::Object* e = w.engine.CreateObject(name);
        // The systems do not play by themselves and the objects start inactive, so an active,
        // playing effect after the first frame is the component's doing.
        e->AddComponent<sl::ParticleSystem>()->main.playOnAwake = false;
        e->SetActive(false);
        effects.push_back(e);
        single->effects.emplace_back(e);
    }
    single->toggleText = w.engine.CreateObject("Label")->AddComponent<sl::ui::Text>();
    single->toggleButton = w.engine.CreateObject("Toggle")->AddComponent<sl::ui::Toggle>();
    w.engine.RunFrame(kFrame);
    EXPECT_TRUE(effects[0]->activeSelf());
    EXPECT_TRUE(single->ps[0]->isPlaying());
    EXPECT_EQ(single->toggleText->text, "Fire");
    // With three effects, stepping back from index 0 wraps to 2, and stepping forward from 2
    // returns to 0.
    single->prev();
    EXPECT_EQ(single->count, 2);
    EXPECT_FALSE(effects[0]->activeSelf());
    EXPECT_TRUE(effects[2]->activeSelf());
    EXPECT_EQ(single->toggleText->text, "Sparks");
    single->next();
    EXPECT_EQ(single->count, 0);
    // The toggle changes silently, so onOff() is called by hand; it reads the toggle and hides the
    // current effect.
    single->toggleButton->SetIsOnWithoutNotify(false);
    single->onOff();
    EXPECT_FALSE(effects[0]->activeSelf());
}

TEST(MagicEffectButton, RestartsOnlyOnceTheLastRunHasDiedOut) {
    BreakupWorld w;
    sl::InputSystem input(w.engine);
    sl::Object* o = w.engine.CreateObject("Magic");
    // The object stays inactive until the particle settings and the key name are in place, so the
    // first frame already works with them.
    o->SetActive(false);
    auto* ps = o->AddComponent<sl::ParticleSystem>();
    ps->main.looping = false;
    ps->main.duration = 0.1f;
    ps->main.startLifetime = 0.5f;
    ps->emission.rateOverTime = 0.0f;
    // One burst with no steady emission makes the count exact: 20 while the run lives and 0 once
    // the 0.5 s lifetime has passed.
    ps->emission.bursts = {sl::ParticleBurst{0.0f, 20, 1, 0.01f}};
    auto* button = o->AddComponent<magicEffectButton>();
    button->button = "e";
    o->SetActive(true);
    w.engine.RunFrames(3, kFrame);
    EXPECT_EQ(button->liveParticles(), 0) << "stopped and cleared on the first frame";
    sl::Input::Of(sl::Engine::Current()).KeyDown(sl::Key::E);
    w.engine.RunFrames(2, kFrame);
    sl::Input::Of(sl::Engine::Current()).KeyUp(sl::Key::E);
    EXPECT_EQ(button->liveParticles(), 20);
    // A restart here would be premature, because the 20 particles of the first run are still
    // alive.
    button->offOnButton();
    w.engine.RunFrame(kFrame);
    EXPECT_EQ(button->liveParticles(), 20) << "still running: no restart";
    // This outlasts the 0.5 s lifetime, so the next press finds no live particles and is allowed
    // to start a new run.
    w.Run(0.6);
    EXPECT_EQ(button->liveParticles(), 0);
    button->offOnButton();
    w.engine.RunFrame(kFrame);
    EXPECT_EQ(button->liveParticles(), 20);
}

TEST(CameraControls, MotionsNeedTheirButtonAndExactlyTheirModifiers) {
    BreakupWorld w;
    sl::InputSystem input(w.engine);
    sl::Object* cam = w.engine.CreateObject("Cam");
    auto* mouse = cam->AddComponent<MouseCameraControl>();
    mouse->yaw.activate = true;
    mouse->pitch.activate = true;
    sl::Input& in = sl::Input::Of(sl::Engine::Current());
    // The first move only gives the pointer a known position, so that later moves are measured
    // from (100, 100).
    in.MouseMove({100, 100});
    w.engine.RunFrame(kFrame);
    // Right button, no modifiers: yaw only (pitch wants left Control as well).
    in.MouseButton(sl::kMouseRight, true);
    in.MouseMove({110, 100});  // 10 pixels right: "Mouse X" = 1
    w.engine.RunFrame(kFrame);
    glm::vec3 e = cam->transform().localEulerDegrees();
    EXPECT_NEAR(e.y, 10.0f, 1e-3f) << "yaw: axis 1 x sensitivity 10";
    EXPECT_NEAR(e.x, 0.0f, 1e-3f);
    // Holding Control gives pitch the modifier it needs. The pointer then moves only vertically,
    // so the yaw axis has nothing to report in this frame.
    in.KeyDown(sl::Key::LeftControl);
    in.MouseMove({110, 110});  // up: "Mouse Y" = 1
    w.engine.RunFrame(kFrame);
    e = cam->transform().localEulerDegrees();
    EXPECT_NEAR(e.x, -10.0f, 1e-2f) << "pitch turns by -axis x sensitivity";
    // The mouse is let go before the keyboard part, so that it no longer turns the camera.
    in.KeyUp(sl::Key::LeftControl);
    in.MouseButton(sl::kMouseRight, false);
    w.engine.RunFrame(kFrame);

    auto* keys = cam->AddComponent<KeyboardCameraControl>();
    keys->depthTranslation.activate = true;
    // The camera is by now yawed and pitched, so its forward direction differs from the world's z
    // axis, and the dot product below measures travel along its own view.
    glm::vec3 before = cam->transform().position();
    in.KeyDown(sl::Key::Up);
    w.engine.RunFrames(30, kFrame);
    in.KeyUp(sl::Key::Up);
    glm::vec3 moved = cam->transform().position() - before;
    EXPECT_GT(glm::dot(moved, cam->transform().forward()), 0.1f) << "forward along its own view";
    EXPECT_EQ(keys->keyboardAxesNames, (std::vector<std::string>{"Horizontal", "Vertical"}));
}

}  // namespace
}  // namespace breakup::test
