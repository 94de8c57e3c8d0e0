// One attempt at a level completes at most once, and whatever is tapped when, Replay plays the
// level just driven again and Next the one after it; a finish reached is never lost.
#include "GamePlayWorld.h"

#include <functional>

#include <engine/store/Store.h>
#include <game/SaveKeys.h>

namespace game::test {
namespace {

// Reloads until the old controller is gone and a new one is in; false when it never came.
bool RunUntilReloaded(GamePlayWorld& w, GameManager* oldController) {
    sl::Handle<GameManager> old(oldController);
    for (int i = 0; i < 600; ++i) {
        w.Frames(1);
        GameManager* now = GameManager::instance.get();
        if (now && !old)
            return true;
    }
    return false;
}

struct AttemptCase {
    const char* what;
    int level;
    bool videos;  // a revive video can be offered
    // What the player does from the moment the car is in the finish volume.
    std::function<void(GamePlayWorld&)> afterFinish;
    const char* button;  // then taps this (nullptr: nothing)
    int playedNext;      // the level loaded by the tap (or named by "CurrentLevelNum" without one)
};

void PrintTo(const AttemptCase& c, std::ostream* os) {
    *os << c.what;
}

class Attempt : public ::testing::TestWithParam<AttemptCase> {};

TEST_P(Attempt, CompletesOnceAndGoesToTheRightLevel) {
    const AttemptCase& c = GetParam();
    GamePlayWorld::Options o;
    o.saved = {{"CurrentLevelNum", c.level}, {"LevelsCompleted", c.level}};
    for (int i = 0; i < c.level; ++i) o.saved.emplace_back(savekeys::LevelComplete(i), 1);
    o.videoFill = c.videos;
    o.admobFill = c.videos;
    GamePlayWorld w(o);
    w.Simulate(0.5);  // the networks' loads
    w.CaptureCheckPoints(1);
    ASSERT_EQ(w.gm().currentLevel, c.level);
    w.Enter(w.Finish());
    c.afterFinish(w);
    // The first completion of level L pays 250 x (L + 1), once.
    const int coins = 250 * (c.level + 1);
    if (c.button) {
        GameManager* old = &w.gm();
        w.Press(c.button);
        ASSERT_TRUE(RunUntilReloaded(w, old)) << "the reload never finished";
        EXPECT_EQ(w.gm().currentLevel, c.playedNext);
    }
    EXPECT_EQ(w.Saved("CurrentLevelNum"), c.playedNext);
    EXPECT_EQ(w.Saved("Coins"), coins);
    EXPECT_EQ(w.Saved("LevelsCompleted"), c.level + 1);
    EXPECT_EQ(w.Saved(savekeys::LevelComplete(c.level)), 1);
}

void PauseResume(GamePlayWorld& w) {
    w.Press("Canvas/HUD/PauseButton");
    w.Frames(2);
    w.Press("Canvas/PausePanel/Resume");
}

INSTANTIATE_TEST_SUITE_P(
    Table, Attempt,
    ::testing::Values(
        // Pause and resume set the state back to Playing; driving into the finish again within the
        // celebration must not complete a second time.
        AttemptCase{"finishAgainAfterPauseResume", 5, false,
                    [](GamePlayWorld& w) {
                        w.Simulate(1.0);
                        PauseResume(w);
                        w.Simulate(1.0);
                        w.Enter(w.Finish());
                        w.Simulate(6.0);
                        EXPECT_EQ(w.Plays("sounds/level_complete.wav"), 1);
                    },
                    nullptr, 6},
        // A revive also sets the state to Playing.
        AttemptCase{"finishAgainAfterRevive", 5, true,
                    [](GamePlayWorld& w) {
                        w.Simulate(0.5);
                        w.Enter(w.FailZone());
                        ASSERT_TRUE(w.Active("Canvas/RevivePanel"));
                        w.Press("Canvas/RevivePanel/Revive");
                        w.Frames(3);
                        ASSERT_EQ(w.gm().currentState, GameState::Playing);
                        w.Enter(w.Finish());
                        w.Simulate(6.0);
                    },
                    "Canvas/LevelCompletePanel/Next", 6},
        // Paused and resumed between 4 s and 5.5 s: the panel comes up with the state Playing.
        AttemptCase{"replayAfterPauseResumeBeforeThePanel", 5, false,
                    [](GamePlayWorld& w) {
                        w.Simulate(4.6);
                        PauseResume(w);
                        w.Simulate(1.2);
                        ASSERT_TRUE(w.Active("Canvas/LevelCompletePanel"));
                    },
                    "Canvas/LevelCompletePanel/Replay", 5},
        AttemptCase{"nextAfterPauseResumeBeforeThePanel", 5, false,
                    [](GamePlayWorld& w) {
                        w.Simulate(4.6);
                        PauseResume(w);
                        w.Simulate(1.2);
                    },
                    "Canvas/LevelCompletePanel/Next", 6},
        // A fall during the celebration shows the fail panel; Replay there, before the completion
        // was written, saves it first and plays the same level (level 0 must not become -1).
        AttemptCase{"replayOnTheFailPanelBeforeTheWrite", 0, false,
                    [](GamePlayWorld& w) {
                        w.Simulate(1.0);
                        w.Enter(w.FailZone());
                        ASSERT_TRUE(w.Active("Canvas/LevelFailPanel"));
                        w.Simulate(3.6);
                    },
                    "Canvas/LevelFailPanel/Replay", 0},
        AttemptCase{"replayOnTheFailPanelDuringTheCelebration", 3, false,
                    [](GamePlayWorld& w) {
                        w.Simulate(1.0);
                        w.Enter(w.FailZone());
                        w.Simulate(0.5);
                    },
                    "Canvas/LevelFailPanel/Replay", 3},
        // Replay from the pause menu during the celebration: the finish reached still counts.
        AttemptCase{"replayFromPauseDuringTheCelebration", 2, false,
                    [](GamePlayWorld& w) {
                        w.Simulate(2.0);
                        w.Press("Canvas/HUD/PauseButton");
                    },
                    "Canvas/PausePanel/Replay", 2}),
    [](const auto& info) { return std::string(info.param.what); });

// The main-menu button during the celebration: the finish is saved before the scene goes.
TEST(Attempt, LeavingForTheMenuDuringTheCelebrationKeepsTheCompletion) {
    GamePlayWorld w;
    w.engine.scenes().RegisterScene("MainMenu", [](sl::Engine& e) { e.CreateObject("Menu"); });
    w.Enter(w.Finish());
    w.Simulate(2.0);
    w.Press("Canvas/HUD/PauseButton");
    w.Press("Canvas/PausePanel/MainMenu");
    w.Frames(2);
    ASSERT_EQ(w.engine.scenes().activeSceneName(), "MainMenu");
    EXPECT_EQ(w.Saved("Level0Complete"), 1);
    EXPECT_EQ(w.Saved("LevelsCompleted"), 1);
    EXPECT_EQ(w.Saved("CurrentLevelNum"), 1);
    EXPECT_EQ(w.Saved("Coins"), 250);
}

// A failure without a finish: Replay and the menu write nothing.
TEST(Attempt, ReplayAfterAFailureWithoutAFinishWritesNothing) {
    GamePlayWorld::Options o;
    o.saved = {{"CurrentLevelNum", 4}, {"LevelsCompleted", 4}};
    o.videoFill = false;
    o.admobFill = false;
    GamePlayWorld w(o);
    w.Enter(w.FailZone());
    GameManager* old = &w.gm();
    w.Press("Canvas/LevelFailPanel/Replay");
    ASSERT_TRUE(RunUntilReloaded(w, old));
    EXPECT_EQ(w.gm().currentLevel, 4);
    EXPECT_EQ(w.Saved("CurrentLevelNum"), 4);
    EXPECT_EQ(w.Saved("LevelsCompleted"), 4);
    EXPECT_EQ(w.Saved("Level4Complete"), 0);
    EXPECT_EQ(w.Saved("Coins"), 0);
}

}  // namespace
}  // namespace game::test
