// Level end: the completion timeline, payouts and progress, and the failure with or without a
// revive offer.
#include "DiskSave.h"
#include "GamePlayWorld.h"

#include <engine/store/StoreFaults.h>

#include <stdlib.h>

#include <engine/ui/UiRect.h>
#include <game/SaveKeys.h>
#include <game/SaveNotice.h>
#include <kit/vehicle/ChaseCamera.h>
#include <chrono>
#include <filesystem>
#include <future>
#include <memory>

namespace game::test {
namespace {

TEST(Completion, TimelineFromTheFinish) {
    GamePlayWorld w;
    auto* camera = w.engine.FindComponent<sl::vehicle::ChaseCamera>(true);
    ASSERT_NE(camera, nullptr);
    const float distance = camera->distance, height = camera->height;
    w.Enter(w.Finish());
    // The view pulls back and up for the celebration.
    EXPECT_FLOAT_EQ(camera->distance, distance + 10.0f);
    EXPECT_FLOAT_EQ(camera->height, height + 5.0f);
    EXPECT_EQ(camera->target.get(), &w.car());
    // At once: state, celebration and its sound; the car can still be driven.
    EXPECT_EQ(w.gm().currentState, GameState::LevelComplete);
    w.Frames(1);
    EXPECT_EQ(w.Plays("sounds/level_complete.wav"), 1);
    EXPECT_TRUE(w.CarControlsEnabled());
    w.Simulate(3.9);
    EXPECT_TRUE(w.CarControlsEnabled());
    // 4 s: controls dead, the completion routine starts.
    w.Simulate(0.2);
    EXPECT_FALSE(w.CarControlsEnabled());
    int interstitialsBefore = w.Shown("interstitial");
    // 4.5 s: one interstitial request.
    w.Simulate(0.3);
    EXPECT_EQ(w.Shown("interstitial"), interstitialsBefore);
    w.Simulate(0.2);
    EXPECT_EQ(w.Shown("interstitial"), interstitialsBefore + 1);
    // 5.5 s: progress and coins handed to the store's writer and saved; the coins shown and the
    // panel up once it is on disk, a tenth of a second later at the latest.
    w.Simulate(0.7);
    EXPECT_EQ(w.Saved("Coins"), 0);
    EXPECT_FALSE(w.Active("Canvas/LevelCompletePanel"));
    w.Simulate(0.4);
    EXPECT_EQ(w.Saved("Coins"), 250);
    w.Simulate(0.15);
    EXPECT_EQ(w.CoinsText(), "250");
    EXPECT_TRUE(w.Active("Canvas/LevelCompletePanel"));
    EXPECT_EQ(w.gm().currentState, GameState::LevelComplete);
    EXPECT_EQ(w.engine.time().timeScale(), 1.0f);
}

TEST(Completion, PausedTimelineHaltsAndResumes) {
    GamePlayWorld w;
    w.Enter(w.Finish());
    w.Simulate(2.0);
    w.Press("Canvas/HUD/PauseButton");
    w.Simulate(20.0);
    EXPECT_TRUE(w.CarControlsEnabled()) << "the 4 s wait runs in game time";
    EXPECT_EQ(w.Saved("LevelsCompleted"), 0);
    w.Press("Canvas/PausePanel/Resume");
    w.Simulate(2.1);
    EXPECT_FALSE(w.CarControlsEnabled());
    w.Simulate(1.0);
    // Paused again during the routine: nothing saved while the time scale is 0.
    w.Press("Canvas/HUD/PauseButton");
    w.Simulate(20.0);
    EXPECT_EQ(w.Saved("LevelsCompleted"), 0);
    EXPECT_FALSE(w.Active("Canvas/LevelCompletePanel"));
    w.Press("Canvas/PausePanel/Resume");
    w.Simulate(1.0);
    EXPECT_EQ(w.Saved("LevelsCompleted"), 1);
    EXPECT_TRUE(w.Active("Canvas/LevelCompletePanel"));
}

// The completion's batch fails while the disk is full: no panel, nothing paid, and once there is
// room again the same completion is saved and shown.
TEST(Completion, ShowsOnlyOnceTheCompletionIsSaved) {
    GamePlayWorld w;
    DiskSave disk(w, "sl_completion");
    ASSERT_EQ(disk.error(), "");
    sl::Store& save = disk.store();
    SaveNotice notice(w.engine);

    w.Enter(w.Finish());
    sl::storefaults::SetDiskFull(true);
    w.Simulate(8.0);
    EXPECT_FALSE(w.Active("Canvas/LevelCompletePanel"));
    EXPECT_EQ(save.All(), (std::map<std::string, int>{}));
    EXPECT_EQ(notice.visibleText(), "could not save: disk full");

    sl::storefaults::SetDiskFull(false);
    w.Simulate(3.5);
    EXPECT_TRUE(w.Active("Canvas/LevelCompletePanel"));
    EXPECT_EQ(save.GetInt(savekeys::kCoins), 250);
    EXPECT_EQ(save.GetInt(savekeys::kLevelsCompleted), 1);
    EXPECT_EQ(w.CoinsText(), "250");
}

// The completion's batch goes to the store's writer: the frames go on while the disk is busy and
// the end panel waits for the save; a teardown right after (the disk still busy, nobody waiting
// for the save) keeps every value, and they read back from the file.
TEST(Completion, SavedOffTheFrameAndKeptByATeardownRightAfter) {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "sl_completion_writer_XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    const std::filesystem::path file = std::filesystem::path(pattern) / "save.db";
    {
        auto opened = sl::Store::Open(file);
        ASSERT_TRUE(opened.ok()) << opened.error();
        std::unique_ptr<sl::Store> save = std::move(opened).value();
        GamePlayWorld w;
        w.engine.Provide<sl::Store>(save.get());
        w.Enter(w.Finish());
        w.Simulate(5.0);  // the celebration and the ad; the completion is not saved yet

        // The disk is slow: the writer is held inside another batch until released.
        auto release = std::make_shared<std::promise<void>>();
        std::shared_future<void> gate = release->get_future().share();
        sl::StoreTicket held = save->BatchInBackground([gate](sl::StoreBatch& b) {
            gate.wait_for(std::chrono::seconds(5));
            b.SetInt("Held", 1);
        });
        // Past 5.5 s, the completion handed on behind it, and within the tenth of a second the
        // frames go on before the routine waits for the disk.
        w.Simulate(0.55);
        EXPECT_FALSE(held.done()) << "a frame waited for the writer";
        EXPECT_FALSE(w.Active("Canvas/LevelCompletePanel")) << "the panel waits for the save";
        EXPECT_EQ(w.gm().currentState, GameState::LevelComplete);

        release->set_value();
        w.engine.Provide<sl::Store>(w.store.get());
        save.reset();  // the quit: nothing waited for the completion's batch
    }
    auto reopened = sl::Store::Open(file);
    ASSERT_TRUE(reopened.ok()) << reopened.error();
    EXPECT_EQ((*reopened)->GetInt(savekeys::kCoins), 250);
    EXPECT_EQ((*reopened)->GetInt(savekeys::kLevelsCompleted), 1);
    EXPECT_EQ((*reopened)->GetInt(savekeys::kCurrentLevelNum), 1);
    EXPECT_EQ((*reopened)->GetInt(savekeys::LevelComplete(0)), 1);
    EXPECT_EQ((*reopened)->GetInt("Held"), 1);
    reopened->reset();
    std::error_code ignored;
    std::filesystem::remove_all(pattern, ignored);
}

TEST(Completion, FinishEnteredTwiceCountsOnce) {
    GamePlayWorld w;
    w.Enter(w.Finish());
    w.Simulate(1.0);
    w.Enter(w.Finish());
    w.Simulate(6.0);
    EXPECT_EQ(w.Saved("Coins"), 250);
    EXPECT_EQ(w.Saved("CurrentLevelNum"), 1);
    EXPECT_EQ(w.Plays("sounds/level_complete.wav"), 1);
}

struct PayoutCase {
    const char* what;
    std::vector<std::pair<std::string, int>> saved;
    int coins;
    int levelsCompleted;
    int currentLevelNum;
    const char* panel;
};

std::vector<std::pair<std::string, int>> AllCompletedBefore(int level) {
    std::vector<std::pair<std::string, int>> saved = {{"CurrentLevelNum", level},
                                                      {"LevelsCompleted", level}};
    for (int i = 0; i < level; ++i) saved.emplace_back(savekeys::LevelComplete(i), 1);
    return saved;
}

class Payout : public ::testing::TestWithParam<PayoutCase> {};

TEST_P(Payout, SavedStateAndPanel) {
    const PayoutCase& c = GetParam();
    GamePlayWorld::Options o;
    o.saved = c.saved;
    GamePlayWorld w(o);
    int level = w.gm().currentLevel;
    w.Enter(w.Finish());
    w.Simulate(5.7);
    EXPECT_EQ(w.Saved("Coins"), c.coins);
    EXPECT_EQ(w.CoinsText(), std::to_string(c.coins));
    EXPECT_EQ(w.Saved("LevelsCompleted"), c.levelsCompleted);
    EXPECT_EQ(w.Saved("CurrentLevelNum"), c.currentLevelNum);
    EXPECT_EQ(w.Saved(savekeys::LevelComplete(level)), 1);
    EXPECT_TRUE(w.Active(std::string("Canvas/") + c.panel));
    const char* other =
        std::string(c.panel) == "LevelCompletePanel" ? "GameCompletePanel" : "LevelCompletePanel";
    EXPECT_FALSE(w.Active(std::string("Canvas/") + other));
}

INSTANTIATE_TEST_SUITE_P(
    Table, Payout,
    ::testing::Values(
        // First completion of level 0: 250 x the new level number.
        PayoutCase{"level0Fresh", {}, 250, 1, 1, "LevelCompletePanel"},
        // Repeat of level 3 with 150 coins: +50, progress unchanged, the next level named.
        PayoutCase{
            "level3Repeat",
            {{"CurrentLevelNum", 3}, {"LevelsCompleted", 5}, {"Coins", 150}, {"Level3Complete", 1}},
            200,
            5,
            4,
            "LevelCompletePanel"},
        // The last level after 0 to 13: 3750 and the game-complete panel.
        PayoutCase{"level14Last", AllCompletedBefore(14), 3750, 15, 15, "GameCompletePanel"},
        // Everything done: a repeat of any level pays 50 and shows the game-complete panel.
        PayoutCase{"repeatAfterAllDone",
                   [] {
                       auto saved = AllCompletedBefore(15);
                       saved[0].second = 5;  // CurrentLevelNum
                       return saved;
                   }(),
                   50, 15, 6, "GameCompletePanel"}),
    [](const auto& info) { return std::string(info.param.what); });

struct FailCase {
    const char* what;
    bool online;
    bool videoReady;  // the second network has a rewarded video
    int checkPoints;
    bool reviveOffered;
    bool firstNetworkReady = true;  // the first network has a rewarded video (and interstitial)
};

class FailZone : public ::testing::TestWithParam<FailCase> {};

TEST_P(FailZone, OffersReviveOrFails) {
    const FailCase& c = GetParam();
    GamePlayWorld::Options o;
    o.videoFill = c.videoReady;
    o.admobFill = c.firstNetworkReady;
    GamePlayWorld w(o);
    w.Simulate(0.5);  // the networks' loads
    SetOnline(w.engine, c.online);
    w.CaptureCheckPoints(c.checkPoints);
    int interstitials = w.Shown("interstitial");
    w.Enter(w.FailZone());
    w.Frames(1);
    EXPECT_FALSE(w.CarControlsEnabled()) << "controls go dead at once";
    EXPECT_EQ(w.Active("Canvas/RevivePanel"), c.reviveOffered);
    EXPECT_EQ(w.Active("Canvas/LevelFailPanel"), !c.reviveOffered);
    if (c.reviveOffered) {
        EXPECT_EQ(w.gm().currentState, GameState::Playing);
        EXPECT_EQ(w.Plays("sounds/level_fail.wav"), 0);
    } else {
        EXPECT_EQ(w.gm().currentState, GameState::Failed);
        // Started twice at the same moment: once by the controller, once by the zone.
        EXPECT_EQ(w.Plays("sounds/level_fail.wav"), 2);
        EXPECT_EQ(w.Shown("interstitial"),
                  interstitials + (c.online && (c.videoReady || c.firstNetworkReady) ? 1 : 0));
    }
    // A second fall while failed changes nothing.
    int fails = w.Plays("sounds/level_fail.wav");
    w.Enter(w.FailZone());
    w.Frames(1);
    if (!c.reviveOffered) {
        EXPECT_EQ(w.Plays("sounds/level_fail.wav"), fails);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, FailZone,
                         ::testing::Values(
                             // No checkpoint yet: no revive even with a video ready.
                             FailCase{"noCheckPoint", true, true, 0, false},
                             FailCase{"checkPointAndVideo", true, true, 1, true},
                             // Offline: no offer, and the interstitial request finds nothing.
                             FailCase{"offline", false, true, 1, false},
                             FailCase{"noVideo", true, false, 1, false, false},
                             // Either network's video is enough for the offer.
                             FailCase{"onlyTheFirstNetworkHasAVideo", true, false, 1, true, true},
                             FailCase{"onlyTheSecondNetworkHasAVideo", true, true, 1, true, false}),
                         [](const auto& info) { return std::string(info.param.what); });

TEST(FailZone, FallDuringTheCelebrationFailsAndStillSavesTheCompletion) {
    GamePlayWorld::Options o;
    o.videoFill = false;
    o.admobFill = false;
    GamePlayWorld w(o);
    w.Enter(w.Finish());
    w.Simulate(1.0);
    w.Enter(w.FailZone());
    EXPECT_EQ(w.gm().currentState, GameState::Failed);
    EXPECT_TRUE(w.Active("Canvas/LevelFailPanel"));
    w.Simulate(5.0);
    EXPECT_EQ(w.Saved("Level0Complete"), 1);
    EXPECT_TRUE(w.Active("Canvas/LevelCompletePanel"));
}

TEST(FailZone, GiveUpOnTheReviveOfferFailsTheLevel) {
    GamePlayWorld w;
    w.Simulate(0.5);
    w.CaptureCheckPoints(1);
    w.Enter(w.FailZone());
    ASSERT_TRUE(w.Active("Canvas/RevivePanel"));
    int interstitials = w.Shown("interstitial");
    w.Press("Canvas/RevivePanel/GiveUp");
    w.Frames(2);
    EXPECT_FALSE(w.Active("Canvas/RevivePanel"));
    EXPECT_TRUE(w.Active("Canvas/LevelFailPanel"));
    EXPECT_EQ(w.gm().currentState, GameState::Failed);
    EXPECT_EQ(w.Plays("sounds/level_fail.wav"), 1);
    EXPECT_EQ(w.Plays("sounds/button_click.wav"), 0) << "giving up plays no click";
    EXPECT_EQ(w.Shown("interstitial"), interstitials + 1);
}

// The end panel's parts, top to bottom, each in its own band: "New best!" under the title and
// over the result, well inside the frame (it once sat on the frame's top-right corner, across
// the title's band).
TEST(Completion, NewBestSitsBetweenTheTitleAndTheResultInsideTheFrame) {
    GamePlayWorld w;
    const sl::ui::Rect screen{0, 0, 1920, 1080};
    auto rectOf = [&](const std::string& part) {
        auto* r = w.Get("Canvas/LevelCompletePanel/" + part).GetComponent<sl::ui::UiRect>();
        EXPECT_NE(r, nullptr) << part;
        return r ? r->Compute(screen) : sl::ui::Rect{};
    };
    const sl::ui::Rect frame = rectOf("Frame"), title = rectOf("Title"), badge = rectOf("NewBest"),
                       result = rectOf("Result"), promotion = rectOf("Promotion");
    EXPECT_LE(badge.max().y, title.min().y) << "below the title";
    EXPECT_GE(badge.min().y, result.max().y) << "above the result";
    EXPECT_GE(result.min().y, promotion.max().y) << "the result above the promotion";
    EXPECT_GE(badge.min().x - frame.min().x, 100.0f) << "clear of the frame's left side";
    EXPECT_GE(frame.max().x - badge.max().x, 100.0f) << "clear of the frame's right side";
    EXPECT_GE(frame.max().y - badge.max().y, 80.0f) << "clear of the frame's top";
    for (const char* button : {"Next", "Replay", "MainMenu", "CoinsVideo"}) {
        const sl::ui::Rect b = rectOf(button);
        EXPECT_LE(b.max().y, promotion.min().y) << button << " below the promotion";
        // Its label hangs 28 units under it, 44 tall: inside the frame.
        EXPECT_GE(b.min().y - 28.0f - 22.0f - frame.min().y, 20.0f) << button << "'s label";
    }
}

}  // namespace
}  // namespace game::test
