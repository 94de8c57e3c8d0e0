// The preset stepper: stepping through presets, starting and stopping the effect, and the
// out-in click that glides the target to a new place.
#include "../BreakupWorld.h"

#include <engine/input/Input.h>
#include <engine/input/InputSystem.h>
#include <engine/physics/BoxCollider.h>
#include <engine/physics/PhysicsSystem.h>
#include <engine/ui/Text.h>
#include <engine/ui/Toggle.h>

#include <effects/breakup/demo/toggleControl.h>

namespace breakup::test {
namespace {

using Mode = toggleControl::FOM;

// A complete preset stepper scene: camera, ground, target with effect and animation, UI, and one
// preset for each mode passed in. The input and physics systems are declared after the world
// because they are built on its engine, and so they are destroyed before it. The raw pointers
// refer to objects created in that engine and are valid only as long as this fixture lives.
struct DemoWorld {
    BreakupWorld w;
    sl::InputSystem input{w.engine};
    sl::PhysicsSystem physics{w.engine};
    flurrix* fx = nullptr;
    TargetAnimation* anim = nullptr;
    toggleControl* tc = nullptr;
    sl::ui::Toggle* toggle = nullptr;
    sl::ui::Toggle* animationToggle = nullptr;
    sl::ui::Text* label = nullptr;
    sl::MeshRenderer* cube = nullptr;
    std::vector<sl::ParticleSystem*> templates;

    explicit DemoWorld(std::vector<Mode> modes) {
        // From (0, 8, -8), a view pitched down by 45 degrees passes through the origin, so ground
        // points near the target can be clicked on screen.
        w.mainCamera->transform().SetPosition({0, 8, -8});
        w.mainCamera->transform().SetRotation(glm::quat(glm::radians(glm::vec3(45, 0, 0))));
        sl::Object* ground = w.engine.CreateObject("Ground");
        // The box is 0.2 thick and its centre sits at -0.1, which puts its top face at y = 0, the
        // height expected of a click.
        ground->AddComponent<sl::BoxCollider>()->size = {40, 0.2f, 40};
        ground->transform().SetPosition({0, -0.1f, 0});

        cube = w.AddCube("Target", {1, 0, 1}, BreakupWorld::Unlit({1, 0, 0, 1}), 1.0f);
        sl::Object& target = cube->object();
        // The target stays inactive while its components are added, and the effect is disabled
        // before activation, so it does not start running during setup.
        target.SetActive(false);
        anim = target.AddComponent<TargetAnimation>();
        fx = target.AddComponent<flurrix>();
        fx->disperseCamera = w.captureTemplate;
        fx->disperseParticle = w.particles;
        fx->materialSubstitute = {nullptr, nullptr};
        fx->SetEnabled(false);
        target.SetActive(true);

        sl::Object* ui = w.engine.CreateObject("UI");
        toggle = w.engine.CreateObject("Run", ui)->AddComponent<sl::ui::Toggle>();
        toggle->SetIsOnWithoutNotify(false);
        animationToggle = w.engine.CreateObject("Animate", ui)->AddComponent<sl::ui::Toggle>();
        label = w.engine.CreateObject("Label", ui)->AddComponent<sl::ui::Text>();

        sl::Object* holder = w.engine.CreateObject("Presets");
        // The stepper must not start before its preset lists are filled, because its first frame
        // applies preset 0.
        holder->SetActive(false);
        tc = holder->AddComponent<toggleControl>();
        tc->disperseScript = fx;
        tc->toggleButton = toggle;
        tc->animationToggle = animationToggle;
        tc->toggleText = label;
        // Each pass adds one entry to every list, since the lists are read by the same preset
        // index. The values differ by preset so that a mix-up shows: preset 2 gets a multiplier of
        // 2.5 and a delay of 0.15.
        for (size_t i = 0; i < modes.size(); ++i) {
            sl::Object* t = w.engine.CreateObject("Preset" + std::to_string(i), w.templates);
            auto* ps = t->AddComponent<sl::ParticleSystem>();
            ps->main.playOnAwake = false;
            templates.push_back(ps);
            tc->effects.emplace_back(t);
            tc->executionInterval.push_back(0.0f);
            tc->maxPartilceMultiplier.push_back(0.5f + static_cast<float>(i));
            tc->fadingDelay.push_back(0.05f * static_cast<float>(i + 1));
            tc->fadingDuration.push_back(0.3f);
            tc->outInDuration.push_back(1.8f);
            tc->label.push_back("Preset " + std::to_string(i));
        }
        // Because of that entry, preset i's multiplier sits at index i + 1 until this erase lines
        // the list up with the others.
        tc->maxPartilceMultiplier.erase(
            tc->maxPartilceMultiplier.begin());  // drop the one default entry
        tc->fadingMode = modes;
        // Changing the toggle with notification runs the stepper's handler, as a click would. The
        // listener captures this, so the fixture must stay at the address where it was built.
        toggle->AddListener([this](bool) { tc->onOff(); });
        holder->SetActive(true);
        w.engine.RunFrame(kFrame);  // first frame: preset 0 is applied
    }

    // The second frame runs with the key released, so that pressing the same key again counts as a
    // new press.
    void Press(sl::Key key) {
        sl::Input::Of(sl::Engine::Current()).KeyDown(key);
        w.engine.RunFrame(kFrame);
        sl::Input::Of(sl::Engine::Current()).KeyUp(key);
        w.engine.RunFrame(kFrame);
    }
};

TEST(ToggleControl, StepsThroughThePresetsAndWrapsAround) {
    DemoWorld d({Mode::outInstantly, Mode::inByCutoff, Mode::outInByTransparencyColor});
    EXPECT_EQ(d.tc->count, 0);
    EXPECT_EQ(d.label->text, "Preset 0");
    struct Step {
        bool forward;
        int count;
    };
    // Starting from preset 0, the sequence crosses the end going forward (2 to 0) and the start
    // going back (0 to 2, twice).
    const Step steps[] = {{true, 1},  {true, 2},  {true, 0}, {false, 2},
                          {false, 1}, {false, 0}, {false, 2}};
    for (const Step& s : steps) {
        if (s.forward) {
            d.tc->next();
        } else {
            d.tc->prev();
        }
        EXPECT_EQ(d.tc->count, s.count);
        EXPECT_EQ(d.label->text, "Preset " + std::to_string(s.count));
        EXPECT_EQ(static_cast<int>(d.fx->fadingMode),
                  static_cast<int>(d.tc->fadingMode[static_cast<size_t>(s.count)]));
        EXPECT_EQ(d.fx->disperseParticle.get(), d.templates[static_cast<size_t>(s.count)]);
        EXPECT_FLOAT_EQ(d.fx->maxParticlesMultiplier, 0.5f + static_cast<float>(s.count));
        EXPECT_FLOAT_EQ(d.fx->fadingDelay, 0.05f * static_cast<float>(s.count + 1));
        EXPECT_FALSE(d.fx->enabled()) << "a new preset stops the effect";
        EXPECT_FALSE(d.toggle->isOn());
    }
}

// Stepping through every preset in order: a preset with a substitute material writes it to the
// effect's first two entries; one without puts the effect's own back, so that a cutoff preset's
// dissolve material never stays on for the tint and transparency presets after it.
TEST(ToggleControl, EveryPresetLeavesTheSubstitutesItAsksFor) {
    DemoWorld d({Mode::outInstantly, Mode::outByCutoff, Mode::outByTransparencyTintColor,
                 Mode::inByCutoff, Mode::inByTransparencyTintColor});
    auto dissolve = BreakupWorld::Unlit({0, 1, 0, 1});
    d.tc->materialSubstitute = {nullptr, dissolve, nullptr, dissolve, nullptr};
    // Seven steps visit presets 1, 2, 3, 4, 0, 1 and 2, so the dissolve material is put on and
    // taken off again after the wrap as well.
    for (int step = 0; step < 7; ++step) {
        d.tc->next();
        const int i = d.tc->count;
        const bool substituted = i == 1 || i == 3;
        // The effect had none of its own (the scene's two empty entries).
        for (size_t k = 0; k < 2; ++k) {
            EXPECT_EQ(d.fx->materialSubstitute[k], substituted ? dissolve : nullptr)
                << "preset " << i << " entry " << k;
        }
    }
    // Presets overwrite the two entries in place; the list must not grow as they are stepped
    // through.
    ASSERT_EQ(d.fx->materialSubstitute.size(), 2u);
}

TEST(ToggleControl, OutInPresetsLeaveTheTargetWhereItIsOthersMoveItHome) {
    DemoWorld d({Mode::outInstantly, Mode::outInInstantly, Mode::inInstantly});
    sl::Transform& t = d.cube->transform();
    struct Case {
        int preset;
        bool movesHome;
        bool rendererOn;
        const char* what;
    };
    // The order matters: from preset 0 each row lies exactly one step ahead of the last, so the
    // loop below calls next() once per row. A row naming the current preset would take no step and
    // test nothing.
    const Case cases[] = {
        {1, false, true, "out-in: stays"},
        {2, true, false, "in: to the origin, and hidden until the effect shows it"},
        {0, true, true, "out: to the origin, shown"},
    };
    for (const Case& c : cases) {
        // The target is moved away from the origin before each step, so that staying and going
        // home give different results.
        t.SetPosition({2, 0, -1});
        while (d.tc->count != c.preset) d.tc->next();
        EXPECT_EQ(t.position(), c.movesHome ? glm::vec3(0) : glm::vec3(2, 0, -1)) << c.what;
        EXPECT_EQ(d.cube->enabled(), c.rendererOn) << c.what;
    }
}

TEST(ToggleControl, KeysRunTheEffectAndStepThePresetsUnlessMobile) {
    DemoWorld d({Mode::outInstantly, Mode::outByTransparencyColor});
    d.Press(sl::Key::Space);
    EXPECT_TRUE(d.toggle->isOn());
    EXPECT_TRUE(d.fx->enabled()) << "the toggle's change runs the effect";
    d.Press(sl::Key::Space);
    EXPECT_FALSE(d.fx->enabled());
    d.Press(sl::Key::Right);
    EXPECT_EQ(d.tc->count, 1);
    d.Press(sl::Key::Left);
    EXPECT_EQ(d.tc->count, 0);
    // With mobile set, the same keys must change neither the preset nor the toggle.
    d.tc->mobile = true;
    d.Press(sl::Key::Right);
    d.Press(sl::Key::Space);
    EXPECT_EQ(d.tc->count, 0);
    EXPECT_FALSE(d.toggle->isOn());
}

TEST(ToggleControl, AClickOnTheGroundStartsAnOutInRunAndTheTargetGlidesThere) {
    DemoWorld d({Mode::outInInstantly});
    d.w.Run(0.1);  // the ground joins the physics world
    glm::vec3 start = d.cube->transform().position();
    // Projecting a ground point gives the pixel to click; the stepper has to find its way back
    // from that pixel to the ground.
    glm::vec3 click = d.w.mainCamera->WorldToScreenPoint({5, 0, 1});
    sl::Input::Of(sl::Engine::Current()).MouseMove({click.x, click.y});
    sl::Input::Of(sl::Engine::Current()).MouseButton(sl::kMouseLeft, true);
    d.w.engine.RunFrame(kFrame);
    sl::Input::Of(sl::Engine::Current()).MouseButton(sl::kMouseLeft, false);
    EXPECT_NEAR(d.tc->mousePos.x, 3.0f, 1e-4f) << "x = 5 is clamped to 3";
    EXPECT_NEAR(d.tc->mousePos.z, 1.0f, 1e-3f);
    EXPECT_EQ(d.tc->mousePos.y, 0.0f);
    EXPECT_TRUE(d.toggle->isOn());
    EXPECT_TRUE(d.fx->enabled());
    EXPECT_EQ(d.fx->outInNewPosition, d.tc->mousePos);
    EXPECT_EQ(d.cube->transform().position(), start) << "the glide waits 0.3 s";

    d.w.Run(1.4);
    glm::vec3 p = d.cube->transform().position();
    EXPECT_NEAR(p.x, 3.0f, 1e-3f) << "there after 0.3 + 1.2 s";
    EXPECT_TRUE(d.toggle->isOn()) << "the loop runs on until t reaches outInDuration";
    // t grows by frame time / 1.2 until it reaches 1.8: 2.16 s of gliding in all, 2.46 s after the
    // click.
    d.w.Run(0.9);
    // One frame, 1.4 s and 0.9 s put this at about 2.32 s after the click, short of the 2.46 s at
    // which the run ends; the next 0.2 s passes it.
    EXPECT_TRUE(d.toggle->isOn());
    d.w.Run(0.2);
    EXPECT_FALSE(d.toggle->isOn());
    EXPECT_FALSE(d.fx->enabled()) << "switching the toggle off stops the effect";
}

TEST(ToggleControl, WithoutANewClickTheOutInPositionIsRandomAndNearby) {
    DemoWorld d({Mode::outInByCutoff});
    // A stored click equal to the target's own position counts as no new click, which makes the
    // stepper choose a random place instead.
    d.tc->mousePos = d.fx->object().transform().position();
    d.toggle->SetIsOn(true);
    glm::vec3 p = d.tc->randPos;
    EXPECT_EQ(p.y, 0.0f);
    // The position is random, so only its range can be checked: at most 2 from the origin on x and
    // on z, with y on the ground.
    EXPECT_LE(std::abs(p.x), 2.0f);
    EXPECT_LE(std::abs(p.z), 2.0f);
    EXPECT_EQ(d.fx->outInNewPosition, p);
}

TEST(ToggleControl, TheAnimationToggleDecidesWhetherTheTargetAnimatesAfterwards) {
    DemoWorld d({Mode::outInstantly, Mode::inByTransparencyColor});
    EXPECT_EQ(d.tc->animator.get(), d.anim) << "found on the effect's object";
    // This changes the state silently; it takes effect when the run toggle next changes, because
    // the stepper reads it then.
    d.animationToggle->SetIsOnWithoutNotify(false);
    d.toggle->SetIsOn(true);
    EXPECT_FALSE(d.fx->animateAfterFadeIn);
    EXPECT_FALSE(d.anim->enabled());
    d.animationToggle->SetIsOnWithoutNotify(true);
    // Switching the run off reads the animation toggle as well, so both flags follow it in either
    // direction.
    d.toggle->SetIsOn(false);
    EXPECT_TRUE(d.fx->animateAfterFadeIn);
    EXPECT_TRUE(d.anim->enabled());
    d.tc->next();  // an in preset: the target waits hidden and still
    EXPECT_FALSE(d.anim->enabled());
    EXPECT_FALSE(d.cube->enabled());
}

}  // namespace
}  // namespace breakup::test
