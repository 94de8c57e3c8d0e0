/*
 * Opens the level buttons that the saved progress allows, then turns a tap on one into a saved
 * level number and a load of the gameplay scene. Both ways out run as coroutines: the gameplay
 * load is polled once a frame to fill the bar, while the way back waits briefly and then loads the
 * showroom scene.
 */
#include <frontend/LevelManager.h>

#include <algorithm>

#include <ads/AdsManager.h>
#include <engine/core/Engine.h>
#include <engine/core/TypeRegistry.h>
#include <engine/store/Store.h>
#include <engine/ui/Button.h>
#include <engine/ui/Image.h>
#include <frontend/FrontendLinks.h>
#include <game/SaveKeys.h>
#include <game/SoundManager.h>

void LevelManager::OnFirstFrame() {
    int k = sl::Store::Of(engine()).GetInt(game::savekeys::kLevelsCompleted);
    levelsCompltedSoFar = k;
    if (k < 1 || !levelsParent)
        return;
    // Child 0 is skipped, so the first button keeps the state the scene gives it. With 15 buttons,
    // k = 3 opens children 1 to 3, and k = 15 is capped to 14, the last index.
    int m = std::min(k, levelParentCount - 1);
    for (int p = 1; p <= m; ++p) {
        sl::Object* button = levelsParent->child(static_cast<size_t>(p));
        if (!button)
            break;  // fewer buttons than levels: open what there is
        // The lock is found by position, so it must stay the button's first child.
        if (sl::Object* lock = button->child(0))
            lock->SetActive(false);
        if (auto* b = button->GetComponent<sl::ui::Button>())
            b->interactable = true;
    }
}

void LevelManager::PlayLevel(int i) {
    game::SoundManager::PlaySound(engine(), game::SoundManager::Sound::ButtonClick);
    AdsManager::ShowInterstitial(engine(), InterstitialAdPriority::Admob);
    currentLevel = i;
    sl::Store::Of(engine()).SetInt(game::savekeys::kCurrentLevelNum, i);
    if (loadingScreen)
        loadingScreen->SetActive(true);
    StartCoroutine(WaitForSceneLoad());
}

void LevelManager::BackToMainMenu() {
    game::SoundManager::PlaySound(engine(), game::SoundManager::Sound::ButtonClick);
    StartCoroutine(WaitForMenuSceneLoad());
}

sl::Routine LevelManager::WaitForSceneLoad() {
    // Kept in a member so that sceneLoad() can hand the same load to observers while it runs.
    async_ = engine().scenes().LoadSceneAsync("GamePlay");
    // Testing failed() as well lets the loop end for a load that never completes.
    while (!async_->isDone() && !async_->failed()) {
        if (sl::ui::Image* image =
                loadingBar ? loadingBar->GetComponent<sl::ui::Image>() : nullptr) {
            image->SetFillAmount(LoadingBarFill(async_->progress()));
        }
        co_await sl::NextFrame();
    }
}

sl::Routine LevelManager::WaitForMenuSceneLoad() {
    co_await sl::WaitGameSeconds(0.2);
    engine().scenes().LoadScene("PlayerSelection");
}

SL_REGISTER_COMPONENT(LevelManager, "LevelManager") {
    SL_FIELD(loadingBar);
    SL_FIELD(loadingScreen);
    SL_FIELD(levelsParent);
    SL_FIELD(currentLevel);
    SL_FIELD(levelParentCount);
    SL_FIELD(levelsCompltedSoFar);
    type.Handler("PlayLevel", &LevelManager::PlayLevel);
    type.Handler("BackToMainMenu", &LevelManager::BackToMainMenu);
}
