// Level end and progression: the completion routine and the failure, on the play controller.
#include <engine/core/Log.h>
#include <engine/store/Keys.h>
#include <engine/store/Store.h>
#include <game/GameManager.h>
#include <game/SoundManager.h>
#include <game/internal/Kits.h>

sl::Routine GameManager::WiatForAdLoad() {
    co_await sl::WaitGameSeconds(0.5);
    gamekit::ShowInterstitialAdmob();
    co_await sl::WaitGameSeconds(1.0);

    sl::Store& store = sl::Store::Current();
    const std::string levelKey = sl::LevelCompleteKey(std::max(currentLevel, 0));
    // One transaction: a crash can never leave the level marked complete without its coins.
    bool saved = store.Batch([&](sl::StoreBatch& b) {
        if (b.GetInt(levelKey) == 1) {
            b.SetInt("Coins", b.GetInt("Coins") + 50);
            b.SetInt("CurrentLevelNum", b.GetInt("CurrentLevelNum") + 1);
        } else {
            b.SetInt(levelKey, 1);
            b.SetInt("LevelsCompleted", b.GetInt("LevelsCompleted") + 1);
            b.SetInt("CurrentLevelNum", b.GetInt("CurrentLevelNum") + 1);
            b.SetInt("Coins", b.GetInt("Coins") + 250 * b.GetInt("CurrentLevelNum"));
        }
    });
    if (!saved) sl::LogError("GAME: the completion of level " + std::to_string(currentLevel) + " could not be saved");
    ShowCoins(store.GetInt("Coins"));

    if (store.GetInt("LevelsCompleted") < totalLevels) {
        Show(levelCompletePanel, true);
    } else {
        Show(gameCompletePanel, true);
    }
}

void GameManager::LevelFailed() {
    currentState = GameState::Failed;
    SoundManager::PlaySound(SoundManager::Sound::LevelFail);
    Show(levelFailPanel, true);
    gamekit::ShowInterstitialAdmob();
}

void GameManager::LevelComplete() {
    currentState = GameState::LevelComplete;
    StartCoroutine(WiatForAdLoad());
}

void GameManager::GameComplete() {
    currentState = GameState::GameComplete;
    Show(gameCompletePanel, true);
    gamekit::ShowInterstitialAdmob();
}
