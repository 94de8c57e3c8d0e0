// The race against the clock: the timer and its splits on a scripted run, the time limit, the
// best time kept only when better, the medal thresholds and the end panel.
#include "GamePlayWorld.h"

#include <cmath>

#include <engine/input/Input.h>
#include <game/RaceClock.h>
#include <game/RaceRecord.h>
#include <game/SaveKeys.h>
#include <kit/vehicle/CarController.h>

namespace game::test {
namespace {

// Checks the race rules at two levels. The RaceRecord cases call the medal, formatting, key and
// record functions directly, with runs built by hand and an in-memory store. The RaceClockRun and
// RaceKeys cases build a fresh GamePlayWorld, set the car's input or send key events, advance with
// Simulate or Frames, then read the clock, the HUD text and the saved values. Values read before
// time advances serve as references for later checks, so the order of steps within a case matters.
TEST(RaceRecord, MedalThresholds) {
    struct Case {
        int timeMs, parMs;
        Medal medal;
    };
    // With a par of 20000 ms the borders lie at 100, 115 and 130 percent of par, and each border
    // still earns the better medal: 23000 is silver, 23001 is bronze.
    const Case cases[] = {
        {10000, 20000, Medal::Gold},
        {20000, 20000, Medal::Gold},
        {20001, 20000, Medal::Silver},
        {23000, 20000, Medal::Silver},
        {23001, 20000, Medal::Bronze},
        {26000, 20000, Medal::Bronze},
        {26001, 20000, Medal::None},
        {90000, 20000, Medal::None},
        // No par, or no time: no medal.
        {10000, 0, Medal::None},
        {0, 20000, Medal::None},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MedalFor(c.timeMs, c.parMs), c.medal)
            << c.timeMs << " ms against par " << c.parMs;
    }
}

TEST(RaceRecord, TimesAndSplitDeltasAsShown) {
    // Hundredths are cut, not rounded: 83456 ms shows .45, and 9 ms shows nothing yet. A negative
    // time shows as zero, and minutes run on past an hour: 3725990 ms is 62 minutes and 5.99
    // seconds.
    const std::pair<int, const char*> times[] = {
        {0, "0:00.00"},     {9, "0:00.00"},     {1234, "0:01.23"}, {59990, "0:59.99"},
        {60000, "1:00.00"}, {83456, "1:23.45"}, {-5, "0:00.00"},   {3725990, "62:05.99"}};
    for (const auto& [ms, shown] : times) EXPECT_EQ(FormatRaceTime(ms), shown) << ms;
    // A delta has its sign in front and no minutes part; a zero difference takes the plus sign.
    EXPECT_EQ(FormatSplitDelta(1230), "+1.23");
    EXPECT_EQ(FormatSplitDelta(-400), "-0.40");
    EXPECT_EQ(FormatSplitDelta(0), "+0.00");
}

TEST(RaceRecord, KeysFollowTheIndexedKeyRule) {
    // The zero-based level index goes in without padding. These names are how stored records are
    // found again, so a changed spelling would leave existing values unread.
    EXPECT_EQ(savekeys::LevelBestMs(0), "Level0BestMs");
    EXPECT_EQ(savekeys::LevelBestMs(12), "Level12BestMs");
    EXPECT_EQ(savekeys::LevelSplitMs(3, 1), "Level3Split1Ms");
    EXPECT_EQ(savekeys::LevelMedal(14), "Level14Medal");
}

RaceTimer FinishedRun(double seconds, std::initializer_list<double> splitsAt) {
    RaceTimer t;
    t.Start();
    double at = 0.0;
    for (double s : splitsAt) {
        t.Step(s - at);
        at = s;
        t.Split();
    }
    t.Step(seconds - at);
    t.Finish();
    return t;
}

TEST(RaceRecord, BestKeptOnlyWhenBetter) {
    auto store = sl::Store::OpenInMemory();
    // Writes one run for level 2 with a par of 20000 ms and carries the result out of the batch
    // through r. The batch itself has to succeed even when the record is declined.
    auto write = [&](const RaceTimer& run) {
        RaceRecordResult r;
        EXPECT_TRUE(
            store->Batch([&](sl::StoreBatch& b) { r = WriteRaceRecord(b, 2, run, 20000); }));
        return r;
    };
    // 25 seconds is 125 percent of par, past silver's 115 but within bronze's 130. With nothing
    // stored before, the previous best is reported as 0.
    RaceRecordResult first = write(FinishedRun(25.0, {8.0, 16.0}));
    EXPECT_TRUE(first.newBest);
    EXPECT_EQ(first.previousBestMs, 0);
    EXPECT_EQ(store->GetInt("Level2BestMs"), 25000);
    EXPECT_EQ(store->GetInt("Level2Split0Ms"), 8000);
    EXPECT_EQ(store->GetInt("Level2Split1Ms"), 16000);
    EXPECT_EQ(store->GetInt("Level2Medal"), static_cast<int>(Medal::Bronze));

    // Slower, and as fast: the best and its splits stay.
    for (double slower : {30.0, 25.0}) {
        // These splits differ from the stored 8.0 and 16.0, so a declined run that still overwrote
        // them would show up, even when its total equals the best.
        RaceRecordResult r = write(FinishedRun(slower, {7.0, 15.0}));
        EXPECT_FALSE(r.newBest) << slower;
        EXPECT_EQ(r.previousBestMs, 25000);
        EXPECT_EQ(store->GetInt("Level2BestMs"), 25000);
        EXPECT_EQ(store->GetInt("Level2Split0Ms"), 8000);
    }

    // 19.5 seconds is under par, hence gold. The splits and the medal are replaced along with the
    // time, so the stored values all describe the same run.
    RaceRecordResult better = write(FinishedRun(19.5, {6.5, 13.0}));
    EXPECT_TRUE(better.newBest);
    EXPECT_EQ(better.medal, Medal::Gold);
    EXPECT_EQ(store->GetInt("Level2BestMs"), 19500);
    EXPECT_EQ(store->GetInt("Level2Split0Ms"), 6500);
    EXPECT_EQ(store->GetInt("Level2Split1Ms"), 13000);
    EXPECT_EQ(store->GetInt("Level2Medal"), static_cast<int>(Medal::Gold));

    // A run that never finished records nothing.
    RaceTimer unfinished;
    unfinished.Start();
    unfinished.Step(1.0);
    // At 1.0 second this run would beat the stored 19.5, so only the missing Finish keeps it out.
    EXPECT_FALSE(write(unfinished).written);
    EXPECT_EQ(store->GetInt("Level2BestMs"), 19500);
}

sl::vehicle::CarController& Controller(GamePlayWorld& w) {
    auto* c = w.car().GetComponent<sl::vehicle::CarController>();
    EXPECT_NE(c, nullptr);
    return *c;
}

// Found through the static instance, so a GamePlayWorld must be alive. Fetch it again after a
// restart: the reloaded scene has its own clock.
RaceClock& Clock() {
    RaceClock* c = RaceClock::instance.get();
    EXPECT_NE(c, nullptr) << "no race clock in the scene";
    return *c;
}

// A missing text component gives a marker string, so the comparison fails with a readable value
// instead of reading through a null pointer.
std::string TextAt(GamePlayWorld& w, const std::string& path) {
    auto* t = w.Get(path).GetComponent<sl::ui::Text>();
    return t ? t->text : std::string("<no text>");
}

constexpr double kStep = 0.02;  // the physics step at time scale 1

TEST(RaceClockRun, StartsWithTheThrottleAndSplitsAtEachCheckpoint) {
    GamePlayWorld w;
    // Standing at the start, the clock waits for the driver.
    w.Simulate(1.0);
    EXPECT_FALSE(Clock().timer().started());
    EXPECT_EQ(TextAt(w, "Canvas/HUD/RaceTime"), "0:00.00");
    EXPECT_EQ(TextAt(w, "Canvas/HUD/LevelName"), "Level 1  First run");
    EXPECT_EQ(TextAt(w, "Canvas/HUD/CheckPoints"), "CP 0/2");
    EXPECT_EQ(TextAt(w, "Canvas/HUD/RaceLimit"), "limit 0:25.00");

    // Input set here stays in force until it is changed, so the car keeps accelerating through the
    // whole run.
    Controller(w).input.throttle = 1.0f;
    w.Simulate(3.0);
    EXPECT_TRUE(Clock().timer().running());
    // The timer may begin up to one physics step after the throttle is set; the tiny extra allows
    // for rounding in the summed steps.
    EXPECT_NEAR(Clock().timer().elapsedSeconds(), 3.0, kStep + 1e-6);
    EXPECT_NE(TextAt(w, "Canvas/HUD/Speed"), "0 km/h") << "the car is moving";
    // The labels show this frame's values (they are formatted only when those change).
    const auto shownSpeed = [&] {
        // Metres per second times 3.6 gives km/h, so 10 m/s reads 36. The absolute value keeps the
        // figure positive in reverse. It is a lambda because the speed has to be read again after
        // each run.
        const int kmh = static_cast<int>(std::lround(std::abs(Controller(w).speed()) * 3.6f));
        return std::to_string(kmh) + " km/h";
    };
    EXPECT_EQ(TextAt(w, "Canvas/HUD/Speed"), shownSpeed());
    EXPECT_EQ(TextAt(w, "Canvas/HUD/RaceTime"), FormatRaceTime(Clock().timer().elapsedMs()));
    Controller(w).input.throttle = 0.0f;
    Controller(w).input.brake = 1.0f;
    w.Simulate(0.5);
    EXPECT_EQ(TextAt(w, "Canvas/HUD/Speed"), shownSpeed()) << "slowing down";
    Controller(w).input.brake = 0.0f;
    Controller(w).input.throttle = 1.0f;

    // The first checkpoint: its split is the time when it was passed, shown for a moment.
    const double atCapture = Clock().timer().elapsedSeconds();
    w.Enter(w.CheckPointChild(0));
    w.Frames(1);
    ASSERT_EQ(Clock().timer().splitCount(), 1);
    // The split is stored in whole milliseconds, so the tolerance adds one millisecond for the
    // fraction lost to one physics step.
    EXPECT_NEAR(Clock().timer().split(0) / 1000.0, atCapture, kStep + 1e-3);
    EXPECT_TRUE(w.Active("Canvas/HUD/RaceSplit"));
    EXPECT_EQ(TextAt(w, "Canvas/HUD/RaceSplit"),
              "CP 1  " + FormatRaceTime(Clock().timer().split(0)))
        << "no best time yet: the split alone";
    EXPECT_EQ(TextAt(w, "Canvas/HUD/CheckPoints"), "CP 1/2");
    w.Simulate(3.0);
    EXPECT_FALSE(w.Active("Canvas/HUD/RaceSplit")) << "the split goes after a moment";

    // The finish stops the clock for good.
    w.Simulate(1.0);
    const double atFinish = Clock().timer().elapsedSeconds();
    w.Enter(w.Finish());
    // Two more seconds pass after the finish; a clock still counting would be far outside the
    // one-step tolerance below.
    w.Simulate(2.0);
    EXPECT_TRUE(Clock().timer().finished());
    EXPECT_NEAR(Clock().timer().elapsedSeconds(), atFinish, kStep + 1e-6);
    // The simulated stretches add up to 3.0 + 0.5 + 3.0 + 1.0 = 7.5 seconds. The second step of
    // tolerance makes room for the single frame run at the checkpoint.
    EXPECT_NEAR(atFinish, 7.5, 2 * kStep + 1e-6);
}

// A HUD label is written only when the value it shows changes: while its value stays, a word put
// in its place stays too; when the value moves, the label shows the new one.
TEST(RaceClockRun, HudLabelsAreWrittenOnlyWhenTheirValueChanges) {
    GamePlayWorld w;
    w.Simulate(1.0);  // standing at the start: 0:00.00, 0 km/h, CP 0/2
    const std::string labels[] = {"Canvas/HUD/RaceTime", "Canvas/HUD/Speed",
                                  "Canvas/HUD/CheckPoints"};
    // Plants a word that no time, speed or checkpoint count formats to, so any write to a label
    // wipes it out and can be noticed.
    auto mark = [&] {
        for (const std::string& path : labels)
            w.Get(path).GetComponent<sl::ui::Text>()->text = "marker";
    };
    mark();
    w.Simulate(0.5);
    for (const std::string& path : labels)
        EXPECT_EQ(TextAt(w, path), "marker") << path << " was written again with the same value";

    Controller(w).input.throttle = 1.0f;
    w.Simulate(1.0);
    EXPECT_EQ(TextAt(w, "Canvas/HUD/RaceTime"), FormatRaceTime(Clock().timer().elapsedMs()));
    const int kmh = static_cast<int>(std::lround(std::abs(Controller(w).speed()) * 3.6f));
    // At 0 km/h the shown value would not have changed and the marker would rightly remain, so the
    // speed check needs a moving car.
    ASSERT_GT(kmh, 0);
    EXPECT_EQ(TextAt(w, "Canvas/HUD/Speed"), std::to_string(kmh) + " km/h");
    EXPECT_EQ(TextAt(w, "Canvas/HUD/CheckPoints"), "marker") << "no checkpoint passed yet";
    w.Enter(w.CheckPointChild(0));
    w.Frames(1);
    EXPECT_EQ(TextAt(w, "Canvas/HUD/CheckPoints"), "CP 1/2");
}

TEST(RaceClockRun, PauseAndReviveOfferStopTheClock) {
    GamePlayWorld w;
    Controller(w).input.throttle = 1.0f;
    w.Simulate(1.0);
    w.gm().PauseButton();
    // Read after the pause and compared exactly: while paused, not even one millisecond may be
    // added.
    const int paused = Clock().timer().elapsedMs();
    w.Simulate(2.0);
    EXPECT_EQ(Clock().timer().elapsedMs(), paused);
    w.gm().ResumeButton();
    // The fall below gets a revive offer only with a checkpoint already passed.
    w.CaptureCheckPoints(1);
    w.Simulate(0.5);
    // A fall with a revive on offer: the clock waits for the player's choice.
    w.Enter(w.FailZone());
    ASSERT_TRUE(w.Active("Canvas/RevivePanel"));
    // The reference is read one frame after the offer appears, so the clock has had a frame to
    // react to it.
    w.Frames(1);
    const int offered = Clock().timer().elapsedMs();
    w.Simulate(2.0);
    EXPECT_EQ(Clock().timer().elapsedMs(), offered);
}

TEST(RaceClockRun, TimeLimitFailsTheAttemptWithoutARevive) {
    GamePlayWorld w;  // level 0: 25 s
    // The durations below are chosen around this limit, so a level with another limit stops the
    // test here.
    ASSERT_EQ(Clock().limitMs(), 25000);
    // Braking starts the clock as well; a checkpoint and a video would make a fall revivable.
    Controller(w).input.brake = 1.0f;
    w.CaptureCheckPoints(1);
    // The time turns red ten seconds before the limit.
    const auto timeColor = [&] {
        return w.Get("Canvas/HUD/RaceTime").GetComponent<sl::ui::Text>()->color;
    };
    // The three runs end near 14.5, 24.5 and 25.5 seconds, against a warning at 15 and a limit at
    // 25, which leaves about half a second around each border.
    w.Simulate(14.5);
    // The green channel tells the two colours apart: it is high in the plain text and low in the
    // red.
    EXPECT_GT(timeColor().g, 0.9f) << "plain before the warning";
    w.Simulate(10.0);
    EXPECT_LT(timeColor().g, 0.5f) << "red in the last ten seconds";
    EXPECT_EQ(TextAt(w, "Canvas/HUD/RaceTime"), FormatRaceTime(Clock().timer().elapsedMs()));
    EXPECT_EQ(w.gm().currentState, GameState::Playing);
    w.Simulate(1.0);
    EXPECT_EQ(w.gm().currentState, GameState::Failed);
    EXPECT_TRUE(Clock().timedOut());
    EXPECT_TRUE(w.Active("Canvas/LevelFailPanel"));
    EXPECT_FALSE(w.Active("Canvas/RevivePanel")) << "no revive gives the time back";
    EXPECT_FALSE(w.CarControlsEnabled());
    EXPECT_EQ(w.Plays("sounds/level_fail.wav"), 1);
    EXPECT_TRUE(w.log.Contains("time is up on level 0"));
    // The run went on past the limit, yet the clock reads exactly the limit, which is also the
    // time the panel quotes.
    EXPECT_EQ(Clock().timer().elapsedMs(), 25000);
    w.Frames(2);
    EXPECT_EQ(TextAt(w, "Canvas/LevelFailPanel/Result"),
              "Out of time at 0:25.00    No best time yet");
}

TEST(RaceClockRun, CompletionStoresTheBestInItsBatchAndShowsTheRun) {
    GamePlayWorld::Options o;
    // 900000 ms is fifteen minutes, so this short run is sure to beat it, while a best being
    // present tests replacement and not a first record.
    o.saved = {{"Level0BestMs", 900000}};  // a slow best from before
    GamePlayWorld w(o);
    Controller(w).input.throttle = 1.0f;
    w.Simulate(2.0);
    w.Enter(w.CheckPointChild(0));
    w.Simulate(2.0);
    w.Enter(w.CheckPointChild(1));
    w.Simulate(2.0);
    w.Enter(w.Finish());
    w.Frames(2);
    // The timer has stopped at the finish, so this value still holds when the saved record and the
    // panel are compared with it later.
    const int runMs = Clock().timer().elapsedMs();
    // Nothing saved before the completion's own writes.
    EXPECT_EQ(w.Saved("Level0BestMs"), 900000);
    // Long enough for the celebration to end and the completion to be stored.
    w.Simulate(6.0);
    ASSERT_EQ(w.Saved("Level0Complete"), 1);
    EXPECT_EQ(w.Saved("Level0BestMs"), runMs);
    EXPECT_EQ(w.Saved("Level0Split0Ms"), Clock().timer().split(0));
    EXPECT_EQ(w.Saved("Level0Split1Ms"), Clock().timer().split(1));
    EXPECT_EQ(w.Saved("Level0Medal"), static_cast<int>(Medal::Gold));  // about 6 s against par 17 s
    EXPECT_TRUE(w.Active("Canvas/LevelCompletePanel/NewBest"));
    const std::string shown = FormatRaceTime(runMs);
    // Time and Best share one string because the run has just become the best; a panel still
    // showing the old best would read 15:00.00.
    EXPECT_EQ(TextAt(w, "Canvas/LevelCompletePanel/Result"),
              "Time " + shown + "    Best " + shown + "\nGold medal    +250 coins");
}

}  // namespace
}  // namespace game::test

namespace game::test {
namespace {

// Key down and key up each get a frame of their own, so the game sees a press and then a release,
// and the next tap counts as a new press.
void Tap(GamePlayWorld& w, sl::Key key) {
    sl::Input::Of(sl::Engine::Current()).KeyDown(key);
    w.Frames(1);
    sl::Input::Of(sl::Engine::Current()).KeyUp(key);
    w.Frames(1);
}

// Taps the key, then runs frames until a new controller serves (by handle: it may sit where the
// old one was). True when one did within `limit` frames.
bool ReloadedAfterTap(GamePlayWorld& w, sl::Key key, int limit) {
    const sl::HandleId was = w.gm().handleId();
    sl::Input::Of(sl::Engine::Current()).KeyDown(key);
    for (int i = 0; i < limit; ++i) {
        // The key is held for the first frame only and released before the second, so the rest of
        // the wait runs without it.
        if (i == 1)
            sl::Input::Of(sl::Engine::Current()).KeyUp(key);
        w.Frames(1);
        // While the scene is being replaced there may be no controller at all; that counts as not
        // reloaded yet.
        GameManager* now = GameManager::instance.get();
        if (now && !(now->handleId() == was))
            return true;
    }
    return false;
}

TEST(RaceKeys, RestartReloadsTheSameLevelAtOnceWithoutAnAdOrLoadingPanel) {
    GamePlayWorld::Options o;
    // Starting on level 2 sets a replay of the same level apart from a fall back to level 0.
    o.saved = {{"CurrentLevelNum", 2}, {"LevelsCompleted", 2}};
    GamePlayWorld w(o);
    Controller(w).input.throttle = 1.0f;
    w.Simulate(1.0);
    // Counted before the restart, so ads shown earlier do not affect the comparison.
    const int ads = w.Shown("interstitial");
    ASSERT_TRUE(ReloadedAfterTap(w, sl::Key::R, 300));
    w.Frames(2);
    EXPECT_EQ(w.gm().currentLevel, 2);
    EXPECT_EQ(w.Shown("interstitial"), ads);
    EXPECT_EQ(Clock().timer().elapsedMs(), 0) << "a fresh clock";
    // The throttle was set on the old car's controller and does not carry over, so the new clock
    // is still waiting.
    EXPECT_FALSE(Clock().timer().started());
}

TEST(RaceKeys, RestartWaitsForTheCompletionToBeSavedThenReplaysTheSameLevel) {
    GamePlayWorld w;
    Controller(w).input.throttle = 1.0f;
    w.Simulate(1.0);
    w.Enter(w.Finish());
    w.Frames(2);
    // During the celebration the completion is not saved yet: the key is ignored.
    EXPECT_FALSE(ReloadedAfterTap(w, sl::Key::R, 60));
    w.Simulate(6.0);
    ASSERT_TRUE(w.Active("Canvas/LevelCompletePanel"));
    // Completion has already moved the saved level on to 1, so a restart that merely reloaded
    // would open the next level; it has to put 0 back first.
    ASSERT_EQ(w.Saved("CurrentLevelNum"), 1);
    ASSERT_TRUE(ReloadedAfterTap(w, sl::Key::R, 300));
    EXPECT_EQ(w.Saved("CurrentLevelNum"), 0);
    EXPECT_EQ(w.gm().currentLevel, 0);
    EXPECT_EQ(w.Saved("Level0Complete"), 1) << "the completion kept";
}

TEST(RaceKeys, PauseKeyAndGamepadStartPauseAndResume) {
    GamePlayWorld w;
    Tap(w, sl::Key::P);
    EXPECT_EQ(w.gm().currentState, GameState::Pause);
    EXPECT_TRUE(w.Active("Canvas/PausePanel"));
    EXPECT_EQ(w.engine.time().timeScale(), 0.0f);
    Tap(w, sl::Key::P);
    EXPECT_EQ(w.gm().currentState, GameState::Playing);
    EXPECT_FALSE(w.Active("Canvas/PausePanel"));
    EXPECT_EQ(w.engine.time().timeScale(), 1.0f);

    // The pad is connected before its button is sent. The game is playing again by now, so Start
    // has to pause it just as P did.
    sl::Input::Of(sl::Engine::Current()).GamepadConnected(true);
    sl::Input::Of(sl::Engine::Current()).GamepadButton(sl::PadButton::Start, true);
    w.Frames(1);
    sl::Input::Of(sl::Engine::Current()).GamepadButton(sl::PadButton::Start, false);
    w.Frames(1);
    EXPECT_EQ(w.gm().currentState, GameState::Pause);

    // From the settings panel the key does nothing: the panel's own buttons lead on.
    w.Press("Canvas/PausePanel/Settings");
    Tap(w, sl::Key::P);
    EXPECT_TRUE(w.Active("Canvas/SettingPanel"));
    EXPECT_EQ(w.engine.time().timeScale(), 0.0f);
}

TEST(RaceKeys, APauseKeyRenamedInPlayTakesOverFromTheOldOne) {
    GamePlayWorld w;
    // Pausing and resuming once proves that P works and has been used before the rename, and
    // leaves the game playing for the checks that follow.
    Tap(w, sl::Key::P);
    ASSERT_EQ(w.gm().currentState, GameState::Pause);
    Tap(w, sl::Key::P);
    ASSERT_EQ(w.gm().currentState, GameState::Playing);
    // Changed on the live clock, so the new name has to take effect without a reload.
    Clock().pauseKey = "q";
    Tap(w, sl::Key::P);
    EXPECT_EQ(w.gm().currentState, GameState::Playing) << "the old key no longer pauses";
    Tap(w, sl::Key::Q);
    EXPECT_EQ(w.gm().currentState, GameState::Pause);
}

TEST(RaceKeys, PauseKeyDoesNothingOverTheEndPanels) {
    GamePlayWorld w;
    // Fails the level directly, without a fall or a timeout. A pause here would replace the Failed
    // state and open its panel over the end panel.
    w.gm().LevelFailed();
    Tap(w, sl::Key::P);
    EXPECT_EQ(w.gm().currentState, GameState::Failed);
    EXPECT_FALSE(w.Active("Canvas/PausePanel"));
}

}  // namespace
}  // namespace game::test
