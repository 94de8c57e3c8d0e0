// The real BreakupDemo scene from content/, headless: every control reaches its handler.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>

#include <engine/app/Platform.h>
#include <engine/app/Settings.h>
#include <engine/audio/AudioListener.h>
#include <engine/content/FileSceneSource.h>
#include <engine/core/Assets.h>
#include <engine/core/Engine.h>
#include <engine/core/Log.h>
#include <engine/input/Input.h>
#include <engine/input/InputSystem.h>
#include <engine/physics/PhysicsSystem.h>
#include <engine/render/Light.h>
#include <engine/render/MeshRenderer.h>
#include <engine/render/ParticleSystem.h>
#include <engine/render/RenderSystem.h>
#include <engine/ui/Slider.h>
#include <engine/ui/Text.h>
#include <engine/ui/Toggle.h>
#include <engine/ui/UiSystem.h>

#include <effects/breakup/demo/toggleControl.h>
#include <effects/breakup/flurrix.h>
#include <effects/breakup/flurrixInitiator.h>
#include <tests/effects/breakup/TestAccess.h>
#include <tests/support/Registration.h>

namespace breakup::test {
namespace {

// A fixed step, so durations turn into whole numbers of frames and the frame-rate label has one
// predictable value.
constexpr double kFrame = 1.0 / 60.0;

// Each test gets its own engine with the scene freshly loaded. Tests find objects by scene path,
// act through buttons and keys, and then look at the component at the far end, so a broken link
// anywhere in between fails the test.
struct DemoScene : ::testing::Test {
    DemoScene() {
        // Switched back on in the destructor, because the setting reaches beyond this fixture.
        sl::SetLogPrinting(false);
        sl::PlatformDesc desc;
        desc.width = 1280;
        desc.height = 720;
        render = std::move(sl::RenderSystem::Create(engine, desc).value());
        engine.scenes().AddSource(
            sl::MakeFileSceneSource(std::string(STUNTLINE_SOURCE_DIR) + "/content/scenes"));
        sl::Status loaded = engine.scenes().LoadNow("BreakupDemo");
        // EXPECT and not ASSERT, because a fatal assertion returns from its function and cannot be
        // used in a constructor. After a failed load the fixture carries on and Get() hands out
        // null.
        EXPECT_TRUE(loaded) << (loaded ? "" : loaded.error());
        // Lets start-up work finish before a test looks: the label, for one, is expected to show
        // preset 0 already.
        engine.RunFrames(2, kFrame);
        presets = Get<toggleControl>("Presets");
        showcase = Get<flurrix>("Showcase");
    }
    ~DemoScene() override {
        // Scene objects go first, while the render system still exists, then the render system,
        // and last the members in reverse order of declaration.
        engine.DestroySceneObjects();
        render.reset();
        sl::SetLogPrinting(true);
    }
    // Finds inactive objects too, since parts of the scene may be switched off. Null means either
    // that the path is missing or that the object lacks the component.
    template <class T>
    T* Get(const char* path) {
        sl::Object* o = engine.FindIncludingInactive(path);
        return o ? o->GetComponent<T>() : nullptr;
    }
    // Presses through the UI system as a click would, then runs a frame so the handlers have taken
    // effect on return. A failed assertion here leaves only this helper; the calling test goes on.
    void Press(const char* path) {
        sl::Object* o = engine.FindIncludingInactive(path);
        ASSERT_NE(o, nullptr) << path;
        sl::Status s = ui.PressButton(*o);
        ASSERT_TRUE(s) << path << ": " << (s ? "" : s.error());
        engine.RunFrame(kFrame);
    }
    // One frame with the key down and one with it up. The second lets the same key count as a new
    // press next time, as the two Space presses in one test need.
    void Key(sl::Key key) {
        sl::Input::Of(sl::Engine::Current()).KeyDown(key);
        engine.RunFrame(kFrame);
        sl::Input::Of(sl::Engine::Current()).KeyUp(key);
        engine.RunFrame(kFrame);
    }

    // The engine comes first because the systems below are built on it; members are destroyed in
    // reverse, so it also goes last.
    sl::Engine engine{sl::test::WithModules()};
    sl::InputSystem input{engine};
    sl::ui::UiSystem ui{engine};
    sl::PhysicsSystem physics{engine};
    // Held by pointer because it is made in the constructor body and has to go before the other
    // systems.
    std::unique_ptr<sl::RenderSystem> render;
    toggleControl* presets = nullptr;
    flurrix* showcase = nullptr;
};

TEST_F(DemoScene, ThePresetsStepThroughAllThirteenModesWithLabels) {
    ASSERT_NE(presets, nullptr);
    ASSERT_NE(showcase, nullptr);
    ASSERT_EQ(presets->presetCount(), 13);
    std::set<std::string> labels;
    for (int i = 0; i < 13; ++i) {
        // The presets are stored in the order of the mode values, which is what lets the loop
        // below compare the mode with the preset number directly.
        EXPECT_EQ(static_cast<int>(presets->fadingMode[static_cast<size_t>(i)]), i)
            << "preset " << i;
        labels.insert(presets->label[static_cast<size_t>(i)]);
    }
    EXPECT_EQ(labels.size(), 13u);
    auto* label = Get<sl::ui::Text>("Canvas/Controls/ModeLabel");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text, presets->label[0]) << "the first frame shows preset 0";
    for (int i = 1; i <= 13; ++i) {
        Press("Canvas/Controls/Next");
        // The thirteenth press wraps round: 13 % 13 is 0. The Prev press after the loop checks the
        // other end, going from 0 to 12.
        int want = i % 13;
        EXPECT_EQ(presets->count, want);
        EXPECT_EQ(label->text, presets->label[static_cast<size_t>(want)]);
        EXPECT_EQ(static_cast<int>(showcase->fadingMode), want);
    }
    Press("Canvas/Controls/Prev");
    EXPECT_EQ(presets->count, 12);
}

TEST_F(DemoScene, KeysRunTheEffectStepModesAndMoveTheSun) {
    auto* toggle = Get<sl::ui::Toggle>("Canvas/Controls/Break");
    ASSERT_NE(toggle, nullptr);
    EXPECT_FALSE(toggle->isOn());
    // The key changes the toggle, and the toggle's change event enables the effect. Checking both
    // tells a dead key from a missing event link.
    Key(sl::Key::Space);
    EXPECT_TRUE(toggle->isOn());
    EXPECT_TRUE(showcase->enabled()) << "the toggle's change reaches toggleControl.onOff";
    engine.RunFor(0.5, kFrame);
    EXPECT_TRUE(Working(showcase)._PS_clones[0]) << "the showcase broke up";
    Key(sl::Key::Space);
    EXPECT_FALSE(showcase->enabled());
    Key(sl::Key::Right);
    EXPECT_EQ(presets->count, 1);
    Key(sl::Key::Left);
    EXPECT_EQ(presets->count, 0);

    auto* sun = Get<sl::ui::Slider>("Canvas/Controls/SunSlider");
    auto* light = Get<sl::Light>("Sun");
    float before = sun->value();
    sl::Input::Of(sl::Engine::Current()).KeyDown(sl::Key::Up);
    engine.RunFrames(5, kFrame);
    sl::Input::Of(sl::Engine::Current()).KeyUp(sl::Key::Up);
    // Five frames with the key held at 0.01 a frame make 0.05. The tolerance allows one frame more
    // or less.
    EXPECT_NEAR(sun->value(), before + 0.05f, 0.011f);
    EXPECT_FLOAT_EQ(light->intensity, std::clamp(2.0f * sun->value(), 0.001f, 3.0f))
        << "the slider calls sun()";
}

TEST_F(DemoScene, SlidersColourButtonsAndTheLinkReachTheirHandlers) {
    Get<sl::ui::Slider>("Canvas/Controls/SunSlider")->SetValue(0.75f);
    EXPECT_FLOAT_EQ(Get<sl::Light>("Sun")->intensity, 0.5f);
    Get<sl::ui::Slider>("Canvas/Controls/CamYSlider")->SetValue(0.25f);
    // The slider stands for a fraction of a full turn: 0.25 x 360 is 90 degrees.
    EXPECT_NEAR(engine.Find("CamRig")->transform().localEulerDegrees().y, 90.0f, 1e-3f);
    Get<sl::ui::Slider>("Canvas/Controls/VolumeSlider")->SetValue(0.4f);
    EXPECT_FLOAT_EQ(sl::AudioListener::volume(engine), 0.4f);

    Press("Canvas/Controls/ColourGreen");
    auto* crate = Get<sl::MeshRenderer>("Crates/Crate1");
    // One press has to recolour both the crates' material and the hint text, so one of each is
    // checked.
    EXPECT_EQ(crate->sharedMaterial()->GetColor("_Color"), sl::Color(0.25f, 1, 0.25f, 1));
    EXPECT_EQ(Get<sl::ui::Text>("Canvas/Hint")->color, sl::Color(0.25f, 1, 0.25f, 1));

    Press("Canvas/Controls/Link");
    ASSERT_EQ(sl::Platform::Of(engine).requestedUrls().size(), 1u);
    // Compared with the setting rather than a literal, so the page can change in the settings
    // without touching this test.
    EXPECT_EQ(sl::Platform::Of(engine).requestedUrls()[0],
              sl::Settings::Named(engine, "breakup").GetString("links.effectPage"));

    auto* sparkles = Get<sl::ParticleSystem>("Sparkles");
    // The sparkles have to be playing beforehand, or finding them stopped after the press would
    // prove nothing.
    ASSERT_TRUE(sparkles->isPlaying());
    Press("Canvas/Controls/SparklesToggle");
    EXPECT_FALSE(sparkles->isPlaying()) << "the toggle's change stops them";
    EXPECT_EQ(sl::Platform::Of(engine).targetFrameRate(), 60) << "limitFramerate";
    EXPECT_FALSE(engine.quitRequested());
    Press("Canvas/Controls/Quit");
    EXPECT_TRUE(engine.quitRequested());

    Press("Canvas/UiControls/UiBreak");
    EXPECT_TRUE(Get<flurrix>("Canvas/UiEffect")->enabled()) << "the UI effect has its own toggle";
    // The kinds are listed in target order: the image first, then the text.
    EXPECT_EQ(Working(Get<flurrix>("Canvas/UiEffect"))._componentTypes,
              (std::vector<int>{flurrix::kImageTarget, flurrix::kTextTarget}));
}

TEST_F(DemoScene, TheCratesBreakUpOneAfterAnotherAtTheStart) {
    auto* first = Get<flurrix>("Crates/Crate0");
    auto* last = Get<flurrix>("Crates/Crate2");
    ASSERT_TRUE(first && last);
    EXPECT_TRUE(first->enabled());
    EXPECT_FALSE(last->enabled()) << "0.7 s later";
    // Goes past the 0.7 s start of the last crate, which was still off just above.
    engine.RunFor(0.8, kFrame);
    EXPECT_TRUE(last->enabled());
    engine.RunFor(0.5, kFrame);
    auto* fps = Get<sl::ui::Text>("Canvas/FPS");
    // By now the label has had time to refresh, and frames of exactly 1/60 s average out to 60.00.
    EXPECT_EQ(fps->text, "60.00 fps");
}

}  // namespace
}  // namespace breakup::test
