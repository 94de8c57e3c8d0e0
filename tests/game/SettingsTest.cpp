// The player's settings: kept in the store, applied to the volumes, the control scheme, the
// camera, the ghost and the keys, and shown the same by the gameplay scene's panel.
#include "GamePlayWorld.h"

#include <engine/audio/AudioSource.h>
#include <engine/audio/EngineSound.h>
#include <engine/input/Input.h>
#include <game/PlayerSettings.h>
#include <game/RaceClock.h>
#include <game/SettingsPanel.h>
#include <game/SoundManager.h>
#include <kit/vehicle/CarController.h>
#include <kit/vehicle/CarInput.h>
#include <kit/vehicle/ChaseCamera.h>
#include <tests/support/Registration.h>

namespace game::test {
namespace {

// Puts the defaults back for the tests that follow (the effects volume is the game's, not the
// engine's; the key bindings go with the engine's input).
struct DefaultSettingsAfter {
    ~DefaultSettingsAfter() {
        if (sl::Engine::HasCurrent())
            PlayerSettings{}.Apply(sl::Engine::Current());
        SoundManager::effectsVolume = 1.0f;
    }
};

TEST(PlayerSettings, DefaultsUntilSavedThenEveryValueBackAndOutOfRangePulledIn) {
    auto store = sl::Store::OpenInMemory();
    sl::Engine engine{sl::test::WithModules()};
    engine.Provide<sl::Store>(store.get());
    PlayerSettings fresh = PlayerSettings::Load(engine);
    EXPECT_EQ(fresh.musicVolume, 100);
    EXPECT_EQ(fresh.effectsVolume, 100);
    EXPECT_TRUE(fresh.ghost) << "the ghost is on until the player turns it off";
    EXPECT_FALSE(fresh.closeCamera);
    EXPECT_FALSE(fresh.quality) << "the build's own quality until the player picks one";

    PlayerSettings s;
    s.musicVolume = 30;
    s.effectsVolume = 0;
    s.steeringWheel = true;
    s.closeCamera = true;
    s.ghost = false;
    s.quality = sl::RenderQuality::Low;
    s.keys[static_cast<size_t>(PlayerKey::Throttle)] = sl::Key::I;
    s.keys[static_cast<size_t>(PlayerKey::Restart)] = sl::Key::F5;
    ASSERT_TRUE(s.Save(engine));
    EXPECT_EQ(store->GetInt("SettingsSaved"), 1);
    PlayerSettings back = PlayerSettings::Load(engine);
    EXPECT_EQ(back.musicVolume, 30);
    EXPECT_EQ(back.effectsVolume, 0);
    EXPECT_TRUE(back.steeringWheel);
    EXPECT_TRUE(back.closeCamera);
    EXPECT_FALSE(back.ghost);
    EXPECT_EQ(back.quality, sl::RenderQuality::Low);
    EXPECT_EQ(back.key(PlayerKey::Throttle), sl::Key::I);
    EXPECT_EQ(back.key(PlayerKey::Restart), sl::Key::F5);
    EXPECT_EQ(back.key(PlayerKey::Brake), sl::Key::None);

    // A hand-edited save: volumes out of range, a key code that names no key.
    store->SetInt("SettingMusicVolume", 400);
    store->SetInt("SettingEffectsVolume", -20);
    store->SetInt("SettingKeyBrake", 99999);
    store->SetInt("SettingQuality", 7);
    PlayerSettings odd = PlayerSettings::Load(engine);
    EXPECT_FALSE(odd.quality);
    EXPECT_EQ(odd.musicVolume, 100);
    EXPECT_EQ(odd.effectsVolume, 0);
    EXPECT_EQ(odd.key(PlayerKey::Brake), sl::Key::None);
}

RaceClock& Clock() {
    RaceClock* c = RaceClock::instance.get();
    EXPECT_NE(c, nullptr);
    return *c;
}

SettingsPanel& InGamePanel(GamePlayWorld& w) {
    auto* p = w.Get("Canvas/SettingPanel/PlayerSettings").GetComponent<SettingsPanel>();
    EXPECT_NE(p, nullptr);
    return *p;
}

std::string Label(GamePlayWorld& w, const std::string& path) {
    auto* t = w.Get(path).GetComponent<sl::ui::Text>();
    return t ? t->text : "<no text>";
}

TEST(PlayerSettings, TheGameplayPanelShowsTheSavedValuesAndItsChangesApplyAtOnce) {
    DefaultSettingsAfter restore;
    GamePlayWorld::Options o;
    o.saved = {{"SettingsSaved", 1},
               {"SettingMusicVolume", 40},
               {"SettingEffectsVolume", 70},
               {"SettingCamera", 1},
               {"SettingGhost", 0}};
    GamePlayWorld w(o);
    auto* camera = w.engine.FindComponent<sl::vehicle::ChaseCamera>(true);
    ASSERT_NE(camera, nullptr);
    const float closeDistance = camera->distance;
    EXPECT_FALSE(Clock().showGhost) << "the saved choice";

    w.Press("Canvas/HUD/SettingsButton");
    ASSERT_TRUE(w.Active("Canvas/SettingPanel"));
    const std::string row = "Canvas/SettingPanel/PlayerSettings/";
    EXPECT_EQ(Label(w, row + "Music/Value"), "40 %");
    EXPECT_EQ(Label(w, row + "Effects/Value"), "70 %");
    EXPECT_EQ(Label(w, row + "Camera/Label"), "Close");
    EXPECT_EQ(Label(w, row + "Ghost/Label"), "Off");

    // Through the panel's own buttons, as a tap would.
    w.Press(row + "Camera");
    EXPECT_EQ(Label(w, row + "Camera/Label"), "Chase");
    EXPECT_GT(camera->distance, closeDistance + 1.0f) << "the chase camera sits further back";
    EXPECT_EQ(w.Saved("SettingCamera"), 0);
    w.Press(row + "Effects/Down");
    EXPECT_EQ(w.Saved("SettingEffectsVolume"), 60);
    EXPECT_FLOAT_EQ(SoundManager::effectsVolume, 0.6f);
    w.Press(row + "Music/Up");
    EXPECT_EQ(w.Saved("SettingMusicVolume"), 50);
    EXPECT_FLOAT_EQ(GameAssets::instance->musicSource()->volume, kMusicBaseVolume * 0.5f);
    w.Press(row + "Ghost");
    EXPECT_TRUE(Clock().showGhost);
    EXPECT_EQ(w.Saved("SettingGhost"), 1);
}

// The engine's note is an effect like the others: the effects volume scales it and the sound
// switched off silences it, from the saved settings and at once from the panel.
struct EngineVolumeCase {
    const char* what;
    int effectsVolume;  // saved, %
    bool soundOff;
    float scale;  // of the engine sound's own curve
};

class EngineSoundVolume : public ::testing::TestWithParam<EngineVolumeCase> {};

TEST_P(EngineSoundVolume, FollowsTheEffectsVolume) {
    const EngineVolumeCase& c = GetParam();
    DefaultSettingsAfter restore;
    GamePlayWorld::Options o;
    o.saved = {{"SettingsSaved", 1},
               {"SettingEffectsVolume", c.effectsVolume},
               {"Sound", c.soundOff ? 1 : 0}};
    o.online = false;
    GamePlayWorld w(o);
    auto* sound = w.car().GetComponent<sl::EngineSound>();
    auto* source = w.car().GetComponent<sl::AudioSource>();
    ASSERT_TRUE(sound && source);
    w.car().GetComponent<sl::vehicle::CarController>()->input.throttle = 1.0f;
    w.Simulate(1.5);
    const float curve = sound->idleVolume + (sound->maxVolume - sound->idleVolume) * sound->rpm01();
    ASSERT_GT(curve, 0.3f);
    EXPECT_NEAR(source->volume, curve * c.scale, 0.01f) << c.what;
    GameAssets::isSoundOff = false;
}

INSTANTIATE_TEST_SUITE_P(Table, EngineSoundVolume,
                         ::testing::Values(EngineVolumeCase{"full", 100, false, 1.0f},
                                           EngineVolumeCase{"forty", 40, false, 0.4f},
                                           EngineVolumeCase{"none", 0, false, 0.0f},
                                           EngineVolumeCase{"soundOff", 100, true, 0.0f}),
                         [](const auto& info) { return std::string(info.param.what); });

TEST(PlayerSettings, TheEffectsButtonsChangeTheEngineSoundAtOnce) {
    DefaultSettingsAfter restore;
    GamePlayWorld::Options o;
    o.online = false;
    GamePlayWorld w(o);
    auto* sound = w.car().GetComponent<sl::EngineSound>();
    auto* source = w.car().GetComponent<sl::AudioSource>();
    ASSERT_TRUE(sound && source);
    w.Frames(5);
    const float before = source->volume;
    ASSERT_GT(before, 0.2f);
    w.Press("Canvas/HUD/SettingsButton");
    const std::string row = "Canvas/SettingPanel/PlayerSettings/";
    for (int i = 0; i < 5; ++i) w.Press(row + "Effects/Down");
    ASSERT_EQ(w.Saved("SettingEffectsVolume"), 50);
    w.Frames(2);  // the game is paused under the panel; the note still follows the setting
    EXPECT_NEAR(source->volume, before * 0.5f, 0.02f);
}

// The in-game Buttons / Wheel switch is the control-scheme setting: saved with the others, kept on
// the next launch, and not undone by the settings panel beside it saving what it read earlier.
TEST(PlayerSettings, TheInGameControlSwitchIsSavedLikeTheOtherSettings) {
    DefaultSettingsAfter restore;
    std::vector<std::pair<std::string, int>> saved;
    {
        GamePlayWorld w;
        w.Press("Canvas/HUD/SettingsButton");
        ASSERT_TRUE(w.Active("Canvas/SettingPanel"));
        w.Press("Canvas/SettingPanel/SteeringControl");
        EXPECT_EQ(w.Saved("SettingControlScheme"), 1);
        EXPECT_EQ(w.Saved("SettingsSaved"), 1);
        // Another setting changed on the same panel keeps the wheel.
        w.Press("Canvas/SettingPanel/PlayerSettings/Effects/Down");
        EXPECT_EQ(w.Saved("SettingControlScheme"), 1);
        EXPECT_EQ(sl::vehicle::CarControls::mode(w.engine),
                  sl::vehicle::ControlMode::SteeringWheel);
        for (const auto& [key, value] : sl::Store::Of(w.engine).All())
            saved.emplace_back(key, value);
    }
    // The next launch (a new engine) starts in the default mode until the saved settings are
    // applied.
    GamePlayWorld::Options o;
    o.saved = saved;
    GamePlayWorld w(o);
    EXPECT_EQ(sl::vehicle::CarControls::mode(w.engine), sl::vehicle::ControlMode::SteeringWheel);
    EXPECT_TRUE(w.Get("Canvas/SettingPanel/SteeringControl/Chosen")
                    .GetComponent<sl::ui::Image>()
                    ->enabled());
    w.Press("Canvas/SettingPanel/ButtonControl");
    EXPECT_EQ(w.Saved("SettingControlScheme"), 0);
}

TEST(PlayerSettings, AReboundKeyDrivesAndRestarts) {
    DefaultSettingsAfter restore;
    GamePlayWorld w;
    w.Press("Canvas/HUD/SettingsButton");
    SettingsPanel& panel = InGamePanel(w);
    // Listening for the throttle's key: the next key pressed is it; a key taken moves.
    panel.Rebind(static_cast<int>(PlayerKey::Throttle));
    EXPECT_EQ(panel.listening(), static_cast<int>(PlayerKey::Throttle));
    sl::Input::Of(sl::Engine::Current()).KeyDown(sl::Key::I);
    w.Frames(1);
    sl::Input::Of(sl::Engine::Current()).KeyUp(sl::Key::I);
    w.Frames(1);
    EXPECT_EQ(panel.listening(), -1);
    EXPECT_EQ(w.Saved("SettingKeyThrottle"), static_cast<int>(sl::Key::I));
    panel.Rebind(static_cast<int>(PlayerKey::Restart));
    sl::Input::Of(sl::Engine::Current()).KeyDown(sl::Key::I);
    w.Frames(1);
    sl::Input::Of(sl::Engine::Current()).KeyUp(sl::Key::I);
    w.Frames(1);
    EXPECT_EQ(w.Saved("SettingKeyRestart"), static_cast<int>(sl::Key::I));
    EXPECT_EQ(w.Saved("SettingKeyThrottle"), 0) << "one control per key";
    // Escape while listening keeps the binding as it was.
    panel.Rebind(static_cast<int>(PlayerKey::Throttle));
    sl::Input::Of(sl::Engine::Current()).KeyDown(sl::Key::Escape);
    w.Frames(1);
    sl::Input::Of(sl::Engine::Current()).KeyUp(sl::Key::Escape);
    EXPECT_EQ(panel.listening(), -1);
    EXPECT_EQ(w.Saved("SettingKeyThrottle"), 0);

    panel.Rebind(static_cast<int>(PlayerKey::Throttle));
    sl::Input::Of(sl::Engine::Current()).KeyDown(sl::Key::U);
    w.Frames(1);
    sl::Input::Of(sl::Engine::Current()).KeyUp(sl::Key::U);
    w.Frames(1);
    w.Press("Canvas/SettingPanel/BackToDriving");
    // The car goes with the new key (held for a while: the clock starts with it).
    sl::Input::Of(sl::Engine::Current()).KeyDown(sl::Key::U);
    w.Simulate(1.0);
    EXPECT_GT(w.car().GetComponent<sl::vehicle::CarController>()->appliedInput().throttle, 0.5f);
    EXPECT_TRUE(Clock().timer().started());
    sl::Input::Of(sl::Engine::Current()).KeyUp(sl::Key::U);
    // The restart key bound to I restarts as R does.
    const sl::HandleId was = w.gm().handleId();
    sl::Input::Of(sl::Engine::Current()).KeyDown(sl::Key::I);
    bool reloaded = false;
    for (int i = 0; i < 300 && !reloaded; ++i) {
        if (i == 1)
            sl::Input::Of(sl::Engine::Current()).KeyUp(sl::Key::I);
        w.Frames(1);
        GameManager* now = GameManager::instance.get();
        reloaded = now && !(now->handleId() == was);
    }
    EXPECT_TRUE(reloaded);
}

}  // namespace
}  // namespace game::test
