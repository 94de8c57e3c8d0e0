// In-game menus: pause, settings, the sound toggle, the control scheme, replay and next level,
// and the promotion images.
#include "GamePlayWorld.h"

#include <engine/render/Sprite.h>
#include <kit/vehicle/CarInput.h>

namespace game::test {
namespace {

struct MenuStep {
    const char* press;  // button path under Canvas/
    GameState state;
    float timeScale;
    bool pauseUp;
    bool settingsUp;
};

struct MenuCase {
    const char* what;
    std::vector<MenuStep> steps;
};

class Menus : public ::testing::TestWithParam<MenuCase> {};

TEST_P(Menus, StatesTimeScalesAndPanels) {
    GamePlayWorld w;
    int i = 0;
    for (const MenuStep& s : GetParam().steps) {
        w.Press(std::string("Canvas/") + s.press);
        w.Frames(1);
        EXPECT_EQ(w.gm().currentState, s.state) << "step " << i << " " << s.press;
        EXPECT_EQ(w.engine.time().timeScale(), s.timeScale) << "step " << i << " " << s.press;
        EXPECT_EQ(w.Active("Canvas/PausePanel"), s.pauseUp) << "step " << i << " " << s.press;
        EXPECT_EQ(w.Active("Canvas/SettingPanel"), s.settingsUp) << "step " << i << " " << s.press;
        ++i;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, Menus,
    ::testing::Values(
        MenuCase{"pauseResume",
                 {{"HUD/PauseButton", GameState::Pause, 0.0f, true, false},
                  {"PausePanel/Resume", GameState::Playing, 1.0f, false, false}}},
        // Pause menu -> settings -> back to the pause menu -> resume.
        MenuCase{"settingsFromPause",
                 {{"HUD/PauseButton", GameState::Pause, 0.0f, true, false},
                  {"PausePanel/Settings", GameState::Pause, 0.0f, true, true},
                  {"SettingPanel/BackToMenu", GameState::Pause, 0.0f, true, false},
                  {"PausePanel/Resume", GameState::Playing, 1.0f, false, false}}},
        // Pause menu -> settings -> straight back to driving: the pause menu goes too and the
        // attempt runs (it stayed up with the game running under it and the clock stopped).
        MenuCase{"settingsFromPauseBackToDriving",
                 {{"HUD/PauseButton", GameState::Pause, 0.0f, true, false},
                  {"PausePanel/Settings", GameState::Pause, 0.0f, true, true},
                  {"SettingPanel/BackToDriving", GameState::Playing, 1.0f, false, false}}},
        // Settings during play, closed to the pause menu: paused with the pause menu up (it
        // was a stopped game with no panel on screen).
        MenuCase{"settingsDuringPlayClosed",
                 {{"HUD/SettingsButton", GameState::Playing, 0.0f, false, true},
                  {"SettingPanel/BackToMenu", GameState::Pause, 0.0f, true, false},
                  {"PausePanel/Resume", GameState::Playing, 1.0f, false, false}}},
        // Settings during play, straight back to driving: state unchanged, time runs.
        MenuCase{"settingsDuringPlayBackToDriving",
                 {{"HUD/SettingsButton", GameState::Playing, 0.0f, false, true},
                  {"SettingPanel/BackToDriving", GameState::Playing, 1.0f, false, false}}}),
    [](const auto& info) { return std::string(info.param.what); });

TEST(SoundToggle, SpriteMusicAndClicksFollow) {
    GamePlayWorld w;
    w.Frames(2);
    auto* recording = w.audio.recording();
    ASSERT_EQ(recording->PlaysOf("sounds/music_loop.wav").size(), 1u);
    // Off: the click still sounds, the music stops, the sprite shows off.
    w.Press("Canvas/HUD/SoundButton");
    w.Frames(2);
    EXPECT_EQ(w.Plays("sounds/button_click.wav"), 1);
    EXPECT_TRUE(recording->PlaysOf("sounds/music_loop.wav")[0]->stopped());
    EXPECT_EQ(w.SpriteOf("Canvas/HUD/SoundButton"), w.gm().soundOff.get());
    EXPECT_EQ(w.Saved("Sound"), 1);
    EXPECT_TRUE(GameAssets::isSoundOff);
    // Clicks are muted in between.
    w.Press("Canvas/HUD/PauseButton");
    w.Press("Canvas/PausePanel/Resume");
    w.Frames(2);
    EXPECT_EQ(w.Plays("sounds/button_click.wav"), 1);
    // On: silent switch, the music starts again.
    w.Press("Canvas/HUD/SoundButton");
    w.Frames(2);
    EXPECT_EQ(w.Plays("sounds/button_click.wav"), 1);
    auto music = recording->PlaysOf("sounds/music_loop.wav");
    ASSERT_EQ(music.size(), 2u);
    EXPECT_FALSE(music[1]->stopped());
    EXPECT_EQ(w.SpriteOf("Canvas/HUD/SoundButton"), w.gm().soundOn.get());
    EXPECT_EQ(w.Saved("Sound"), 0);
    EXPECT_FALSE(GameAssets::isSoundOff);
}

TEST(SoundToggle, TheSettingsPanelsToggleShowsTheSameState) {
    GamePlayWorld w;
    w.Frames(2);
    w.Press("Canvas/HUD/SettingsButton");
    w.Frames(1);
    EXPECT_EQ(w.SpriteOf("Canvas/SettingPanel/SoundToggle"), w.gm().soundOn.get());
    w.Press("Canvas/SettingPanel/SoundToggle");
    w.Frames(2);
    EXPECT_EQ(w.SpriteOf("Canvas/HUD/SoundButton"), w.gm().soundOff.get());
    EXPECT_EQ(w.SpriteOf("Canvas/SettingPanel/SoundToggle"), w.gm().soundOff.get());
}

TEST(SoundToggle, AnotherStoredValueOnlyClicks) {
    GamePlayWorld::Options o;
    o.saved = {{"Sound", 7}};
    GamePlayWorld w(o);
    w.Frames(2);
    w.Press("Canvas/HUD/SoundButton");
    w.Frames(2);
    EXPECT_EQ(w.Saved("Sound"), 7);
    EXPECT_EQ(w.Plays("sounds/button_click.wav"), 1);
    EXPECT_EQ(w.SpriteOf("Canvas/HUD/SoundButton"), w.gm().soundOn.get());
}

TEST(ControlScheme, ExactlyTheChosenImageIsOn) {
    GamePlayWorld w;
    auto chosen = [&](const char* option) {
        return w.Get(std::string("Canvas/SettingPanel/") + option + "/Chosen")
            .GetComponent<sl::ui::Image>()
            ->enabled();
    };
    for (int twice = 0; twice < 2; ++twice) {
        w.Press("Canvas/SettingPanel/SteeringControl");
        EXPECT_EQ(sl::vehicle::CarControls::mode(w.engine),
                  sl::vehicle::ControlMode::SteeringWheel);
        EXPECT_TRUE(chosen("SteeringControl"));
        EXPECT_FALSE(chosen("ButtonControl"));
    }
    w.Press("Canvas/SettingPanel/ButtonControl");
    EXPECT_EQ(sl::vehicle::CarControls::mode(w.engine), sl::vehicle::ControlMode::TouchButtons);
    EXPECT_FALSE(chosen("SteeringControl"));
    EXPECT_TRUE(chosen("ButtonControl"));
}

// Reloads until the new scene is in; returns the frames it took.
int RunUntilReloaded(GamePlayWorld& w, GameManager* old) {
    // By handle, not by address: the new controller may well be allocated where the old one was.
    const sl::HandleId was = old ? old->handleId() : sl::HandleId{};
    for (int i = 0; i < 600; ++i) {
        w.Frames(1);
        GameManager* now = GameManager::instance.get();
        if (now && !(now->handleId() == was))
            return i + 1;
    }
    return -1;
}

// The kit keeps the control mode across loads; after a reload the tick marks the mode in use.
TEST(ControlScheme, TheTickShowsTheModeInUseAfterAReload) {
    GamePlayWorld w;
    auto chosen = [&](const char* option) {
        return w.Get(std::string("Canvas/SettingPanel/") + option + "/Chosen")
            .GetComponent<sl::ui::Image>()
            ->enabled();
    };
    for (const char* option : {"SteeringControl", "ButtonControl", "SteeringControl"}) {
        w.Press("Canvas/HUD/PauseButton");
        w.Press(std::string("Canvas/SettingPanel/") + option);
        GameManager* old = &w.gm();
        w.Press("Canvas/PausePanel/Replay");
        ASSERT_GT(RunUntilReloaded(w, old), 0);
        const bool wheel = std::string(option) == "SteeringControl";
        EXPECT_EQ(
            sl::vehicle::CarControls::mode(w.engine) == sl::vehicle::ControlMode::SteeringWheel,
            wheel);
        EXPECT_EQ(chosen("SteeringControl"), wheel) << "after choosing " << option;
        EXPECT_EQ(chosen("ButtonControl"), !wheel) << "after choosing " << option;
    }
}

struct ReplayCase {
    const char* what;
    int level;
    bool complete;  // reach the end panel first
    bool fail;      // fall into the fail zone first
    bool paused;    // from the pause menu
    const char* button;
    int replayedLevel;
};

class Replay : public ::testing::TestWithParam<ReplayCase> {};

TEST_P(Replay, ReloadsTheRightLevel) {
    const ReplayCase& c = GetParam();
    GamePlayWorld::Options o;
    o.saved = {{"CurrentLevelNum", c.level}, {"LevelsCompleted", c.level}};
    o.videoFill = false;
    o.admobFill = false;
    GamePlayWorld w(o);
    if (c.complete) {
        w.Enter(w.Finish());
        w.Simulate(5.7);
        ASSERT_EQ(w.Saved("CurrentLevelNum"), c.level + 1);
    }
    if (c.fail)
        w.Enter(w.FailZone());
    if (c.paused)
        w.Press("Canvas/HUD/PauseButton");
    GameManager* old = &w.gm();
    w.Press(c.button);
    EXPECT_TRUE(w.Active("Canvas/LoadingPanel"));
    EXPECT_GT(RunUntilReloaded(w, old), 0) << "the reload never finished";
    EXPECT_EQ(w.gm().currentLevel, c.replayedLevel);
    EXPECT_EQ(w.Saved("CurrentLevelNum"), c.replayedLevel);
    EXPECT_EQ(w.gm().currentState, GameState::Playing);
    EXPECT_EQ(w.gm().currentCheckPoint, 0);
    EXPECT_EQ(w.engine.time().timeScale(), 1.0f);
    // The scene's own registry copy went away; one registry serves.
    EXPECT_EQ(w.engine.FindComponents<GameAssets>(true).size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Table, Replay,
                         ::testing::Values(ReplayCase{"afterCompletion", 4, true, false, false,
                                                      "Canvas/LevelCompletePanel/Replay", 4},
                                           ReplayCase{"afterFailure", 4, false, true, false,
                                                      "Canvas/LevelFailPanel/Replay", 4},
                                           // The progress bar fills although the time scale is 0.
                                           ReplayCase{"fromPause", 4, false, false, true,
                                                      "Canvas/PausePanel/Replay", 4},
                                           ReplayCase{"nextAfterFirstLevel", 0, true, false, false,
                                                      "Canvas/LevelCompletePanel/Next", 1}),
                         [](const auto& info) { return std::string(info.param.what); });

// A slow stand-in for the next load (ten slices, one a frame) shows the bar's steps: it follows
// the load's progress frame by frame although the time scale is 0.
TEST(Replay, ProgressBarFillsFrameByFrameWhilePaused) {
    GamePlayWorld w;
    w.engine.scenes().RegisterScene(
        "GamePlay", [](sl::Engine& e) { e.CreateObject("Reloaded"); }, 10);
    w.Press("Canvas/HUD/PauseButton");
    auto* bar = w.Get("Canvas/LoadingPanel/Bar").GetComponent<sl::ui::Image>();
    bar->SetFillAmount(0.0f);
    w.Press("Canvas/PausePanel/Replay");
    std::vector<float> fills;
    for (int i = 0; i < 30 && !w.engine.Find("Reloaded"); ++i) {
        w.Frames(1);
        if (!w.engine.Find("Reloaded"))
            fills.push_back(bar->fillAmount());
    }
    ASSERT_NE(w.engine.Find("Reloaded"), nullptr) << "the load never finished";
    ASSERT_GE(fills.size(), 5u);
    for (size_t i = 1; i < fills.size(); ++i) EXPECT_GE(fills[i], fills[i - 1]);
    EXPECT_GT(fills.back(), fills.front());
    EXPECT_GT(fills.back(), 0.7f);
    EXPECT_LE(fills.back(), 1.0f);
}

TEST(Promotion, RotatesEveryThreeAndAHalfSecondsAndOpensTheShownLink) {
    GamePlayWorld w;
    GameManager& gm = w.gm();
    ASSERT_EQ(gm.gamesURL.size(), 3u);
    auto shown = [&] { return w.SpriteOf("Canvas/LevelCompletePanel/Promotion"); };
    // A tap in the first 3.5 s opens entry 0.
    w.Press("Canvas/LevelCompletePanel/Promotion");
    ASSERT_EQ(sl::Platform::Of(w.engine).requestedUrls().size(), 1u);
    EXPECT_EQ(sl::Platform::Of(w.engine).requestedUrls()[0], gm.gamesURL[0]);
    // The scene starts a few frames before the test does: step to just past each 3.5 s mark.
    double start = w.engine.time().time();
    std::vector<int> expected = {1, 2, 0, 1};
    for (size_t k = 0; k < expected.size(); ++k) {
        double mark = 3.5 * static_cast<double>(k + 1);
        w.Simulate(mark + 0.05 - (w.engine.time().time() - start) - 0.0);
        EXPECT_EQ(gm.urlIterator, expected[k]) << "at " << mark << " s";
        EXPECT_EQ(shown(), gm.gamePromotion[static_cast<size_t>(expected[k])].get());
        EXPECT_EQ(w.SpriteOf("Canvas/LevelFailPanel/Promotion"), shown())
            << "both images show the same entry";
    }
    w.Press("Canvas/LevelFailPanel/Promotion");
    EXPECT_EQ(sl::Platform::Of(w.engine).requestedUrls().back(), gm.gamesURL[1]);
    // Halts while paused.
    w.Press("Canvas/HUD/PauseButton");
    w.Simulate(10.0);
    EXPECT_EQ(gm.urlIterator, 1);
}

// The game-complete panel's picture belongs to the link its tap opens, at every step of the
// rotation (it used to keep the scene's first picture).
TEST(Promotion, TheGameCompletePanelShowsThePictureOfTheLinkItOpens) {
    GamePlayWorld w;
    GameManager& gm = w.gm();
    ASSERT_GE(gm.gamePromotion.size(), 2u);
    w.Get("Canvas/GameCompletePanel").SetActive(true);
    const std::string promo = "Canvas/GameCompletePanel/Promotion";
    for (int step = 0; step < 4; ++step) {
        w.Frames(1);
        const size_t shown = static_cast<size_t>(gm.urlIterator);
        EXPECT_EQ(w.SpriteOf(promo), gm.gamePromotion[shown].get()) << "step " << step;
        w.Press(promo);
        EXPECT_EQ(sl::Platform::Of(w.engine).requestedUrls().back(), gm.gamesURL[shown])
            << "step " << step;
        w.Simulate(3.5);
    }
}

TEST(Promotion, EmptyListsDoNothing) {
    GamePlayWorld w;
    GameManager& gm = w.gm();
    gm.gamesURL.clear();
    gm.gamePromotion.clear();
    const sl::Sprite* before = w.SpriteOf("Canvas/LevelCompletePanel/Promotion");
    w.Simulate(8.0);
    EXPECT_EQ(gm.urlIterator, 0);
    EXPECT_EQ(w.SpriteOf("Canvas/LevelCompletePanel/Promotion"), before);
    w.Press("Canvas/LevelCompletePanel/Promotion");
    EXPECT_TRUE(sl::Platform::Of(w.engine).requestedUrls().empty());
}

}  // namespace
}  // namespace game::test

namespace game::test {
namespace {

// Straight to the main menu, not asynchronously; the time scale is left as it was (the menu sets
// its own).
TEST(MainMenuButton, LoadsTheMenuAtOnceKeepingTheTimeScale) {
    GamePlayWorld w;
    w.Press("Canvas/HUD/PauseButton");
    ASSERT_TRUE(w.engine.scenes().HasScene("MainMenu"));
    w.engine.scenes().RegisterScene("MainMenu", [](sl::Engine& e) { e.CreateObject("Menu"); });
    w.Press("Canvas/PausePanel/MainMenu");
    EXPECT_EQ(w.engine.time().timeScale(), 0.0f);
    w.Frames(1);
    EXPECT_EQ(w.engine.scenes().activeSceneName(), "MainMenu");
    EXPECT_EQ(GameManager::instance.get(), nullptr) << "the controller went with its scene";
}

}  // namespace
}  // namespace game::test
