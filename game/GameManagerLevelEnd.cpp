// Level end and progression: the completion routine and the failure, on the play controller.
#include <algorithm>
#include <climits>
#include <utility>

#include <engine/core/Engine.h>
#include <engine/core/Log.h>
#include <engine/store/Store.h>
#include <game/Coins.h>
#include <game/GameManager.h>
#include <game/RaceClock.h>
#include <game/RaceRecord.h>
#include <game/SaveKeys.h>
#include <game/SoundManager.h>
#include <game/internal/Kits.h>

namespace game {

namespace {
constexpr double kSaveRetrySeconds = 3.0;
// How long the frames go on without the completion before the routine waits for the disk: the
// end panel is up by then (a tenth of a second after the save was handed on, at the latest).
constexpr double kSaveWaitSeconds = 0.1;
}  // namespace

bool GameManager::ReachFinish() {
    if (FinishReached())
        return false;
    finish = Finish::Reached;
    return true;
}

void GameManager::SaveCompletion() {
    if (finish != Finish::Reached || !completionSave_.empty())
        return;
    const int level = currentLevel;
    const std::string levelKey = savekeys::LevelComplete(std::max(level, 0));
    const RaceClock::FinishedRun run = RaceClock::FinishRun();
    auto record = std::make_shared<RaceRecordResult>();
    completionRecord_ = record;
    // One transaction: a crash can never leave the level marked complete without its coins. It
    // runs on the store's writer: only the batch and these copies are touched there.
    completionSave_ = sl::Store::Of(engine()).BatchInBackground([=](sl::StoreBatch& b) {
        if (b.GetInt(levelKey) == 1) {
            coins::Pay(b, 50);
            b.SetInt(savekeys::kCurrentLevelNum, b.GetInt(savekeys::kCurrentLevelNum) + 1);
        } else {
            b.SetInt(levelKey, 1);
            b.SetInt(savekeys::kLevelsCompleted, b.GetInt(savekeys::kLevelsCompleted) + 1);
            b.SetInt(savekeys::kCurrentLevelNum, b.GetInt(savekeys::kCurrentLevelNum) + 1);
            // 250 x the level's number counted from 1; held at the int's range like the balance.
            long long payout = 250LL * std::max(b.GetInt(savekeys::kCurrentLevelNum), 0);
            coins::Pay(b, static_cast<int>(std::min<long long>(payout, INT_MAX)));
        }
        // The run's time, after the completion's own writes: a best time never lands without them.
        *record = RaceClock::RecordFinishedRun(b, level, run);
    });
}

bool GameManager::RecordCompletion() {
    if (finish != Finish::Reached)
        return finish == Finish::Recorded;
    SaveCompletion();
    sl::Store& store = sl::Store::Of(engine());
    const bool saved = store.Wait(completionSave_);
    completionSave_ = {};
    // A failed batch changes nothing: the attempt stays unrecorded (the next call hands it on
    // again) and the store's notice tells the player why ("could not save: disk full").
    if (!saved) {
        sl::LogError("GAME: the completion of level " + std::to_string(currentLevel) +
                     " could not be saved (" + store.lastFailure() + ")");
        return false;
    }
    finish = Finish::Recorded;
    RaceClock::KeepRecord(*completionRecord_, currentLevel);
    ShowCoins(store.GetInt(savekeys::kCoins));
    return true;
}

sl::Routine GameManager::WiatForAdLoad() {
    // One attempt completes at most once, however many ways the routine is started.
    if (completionStarted_)
        co_return;
    completionStarted_ = true;
    if (finish == Finish::NotReached)
        finish = Finish::Reached;
    co_await sl::WaitGameSeconds(0.5);
    gamekit::ShowInterstitialAdmob(engine());
    co_await sl::WaitGameSeconds(1.0);

    // The end panel shows only once the completion is on disk; while the disk refuses it (full,
    // failing) it is tried again every few seconds. The frames go on while the store's writer
    // saves it; a disk slower than kSaveWaitSeconds is then waited for.
    for (;;) {
        SaveCompletion();
        const double handedOn = engine().time().realTime();
        co_await sl::WaitUntil([this, handedOn] {
            return completionSave_.done() ||
                   engine().time().realTime() >= handedOn + kSaveWaitSeconds;
        });
        if (RecordCompletion())
            break;
        co_await sl::WaitRealSeconds(kSaveRetrySeconds);
    }
    sl::Store& store = sl::Store::Of(engine());
    if (store.GetInt(savekeys::kLevelsCompleted) < totalLevels) {
        Show(levelCompletePanel, true);
    } else {
        Show(gameCompletePanel, true);
    }
}

void GameManager::LevelFailed() {
    currentState = GameState::Failed;
    SoundManager::PlaySound(engine(), SoundManager::Sound::LevelFail);
    Show(levelFailPanel, true);
    gamekit::ShowInterstitialAdmob(engine());
}

void GameManager::StartAdWait() {
    if (!StartPreparedCoroutine(std::exchange(adWait_, 0)))
        StartCoroutine(WiatForAdLoad());
}

void GameManager::LevelComplete() {
    currentState = GameState::LevelComplete;
    StartAdWait();
}

void GameManager::GameComplete() {
    currentState = GameState::GameComplete;
    Show(gameCompletePanel, true);
    gamekit::ShowInterstitialAdmob(engine());
}

}  // namespace game
