// In-game menus and settings on the play controller: pause, settings, sound, controls, replay,
// next level and the way back to the main menu.
#include <algorithm>

#include <engine/core/Engine.h>
#include <engine/core/Log.h>
#include <engine/render/Sprite.h>
#include <engine/store/Store.h>
#include <engine/ui/Image.h>
#include <game/GameAssets.h>
#include <game/GameManager.h>
#include <game/PlayerSettings.h>
#include <game/SaveKeys.h>
#include <game/SettingsPanel.h>
#include <game/SoundManager.h>
#include <game/internal/Kits.h>

namespace game {

namespace {
void Click(sl::Engine& engine) {
    SoundManager::PlaySound(engine, SoundManager::Sound::ButtonClick);
}
}  // namespace

void GameManager::PauseButton() {
    Click(engine());
    currentState = GameState::Pause;
    engine().time().SetTimeScale(0.0f);
    Show(pausePanel, true);
}

void GameManager::ResumeButton() {
    Click(engine());
    currentState = GameState::Playing;
    engine().time().SetTimeScale(1.0f);
    Show(pausePanel, false);
}

void GameManager::SettingsButton() {
    Click(engine());
    engine().time().SetTimeScale(0.0f);
    Show(settingPanel, true);
}

// Back to the pause menu, which must then be on screen: settings opened during play would
// otherwise leave a stopped game with no panel to go on from.
void GameManager::SettingCloseButton() {
    Click(engine());
    currentState = GameState::Pause;
    engine().time().SetTimeScale(0.0f);
    Show(settingPanel, false);
    Show(pausePanel, true);
}

// Straight back to driving. Settings opened from the pause menu leave that menu behind them; it
// goes too, and the attempt runs again (a paused state under a running game stops the clock
// while the car drives on).
void GameManager::BackFromSetting() {
    Click(engine());
    Show(settingPanel, false);
    if (currentState == GameState::Pause) {
        Show(pausePanel, false);
        currentState = GameState::Playing;
    }
    engine().time().SetTimeScale(1.0f);
}

void GameManager::Sound() {
    // The click comes first: switching sound off still clicks, switching it on is silent.
    Click(engine());
    sl::Store& store = sl::Store::Of(engine());
    int stored = store.GetInt(savekeys::kSound);
    GameAssets* assets = GameAssets::instance.get();
    if (stored == 0) {
        store.SetInt(savekeys::kSound, 1);
        SetSprite(soundButton, soundOff);
        if (assets)
            assets->StopBGMusic();
        GameAssets::isSoundOff = true;
    } else if (stored == 1) {
        store.SetInt(savekeys::kSound, 0);
        SetSprite(soundButton, soundOn);
        if (assets)
            assets->StartBGMusic();
        GameAssets::isSoundOff = false;
    }
}

// The switch is the control-scheme setting: saved with the other settings, and the settings panel
// beside it shows (and saves) the new value from now on rather than the one it read when it came
// up.
void GameManager::SaveControlScheme(bool wheel) {
    PlayerSettings settings = PlayerSettings::Load(engine());
    settings.steeringWheel = wheel;
    if (!settings.Save(engine()))
        sl::LogError("GAME: the control scheme could not be saved");
    for (SettingsPanel* panel : engine().FindComponents<SettingsPanel>(true)) panel->Reload();
}

void GameManager::SetCarButtonsControl() {
    Click(engine());
    gamekit::UseTouchButtons(engine());
    SetImageEnabled(steeringControl, false);
    SetImageEnabled(buttonControl, true);
    SaveControlScheme(false);
}

void GameManager::SetCarSteeringControl() {
    Click(engine());
    gamekit::UseSteeringWheel(engine());
    SetImageEnabled(steeringControl, true);
    SetImageEnabled(buttonControl, false);
    SaveControlScheme(true);
}

void GameManager::ReplayButton() {
    Click(engine());
    // Decided by what this attempt recorded, not by the state (pause and resume, or a fall during
    // the celebration, change it): a finish reached is saved first, then its step forward undone,
    // so that the level just driven is played again.
    RecordCompletion();
    if (finish == Finish::Recorded) {
        sl::Store& store = sl::Store::Of(engine());
        store.SetInt(savekeys::kCurrentLevelNum, store.GetInt(savekeys::kCurrentLevelNum) - 1);
    }
    StartCoroutine(WaitForSceneLoad());
}

void GameManager::NextLvlButton() {
    Click(engine());
    RecordCompletion();
    StartCoroutine(WaitForSceneLoad());
}

void GameManager::GoToMainMenu() {
    Click(engine());
    RecordCompletion();  // a finish reached is never lost by leaving
    engine().scenes().LoadScene("MainMenu");
}

// Frame by frame, so that it also runs while the time scale is 0 (replay from the pause menu).
// The load replaces this scene when done, which ends the routine with its controller.
sl::Routine GameManager::WaitForSceneLoad() {
    std::shared_ptr<sl::AsyncSceneLoad> load = engine().scenes().LoadSceneAsync("GamePlay");
    while (load && !load->isDone()) {
        if (load->failed()) {
            sl::LogError("GAME: the gameplay scene could not be reloaded");
            co_return;
        }
        if (sl::Object* bar = loadingBar.get()) {
            if (auto* image = bar->GetComponent<sl::ui::Image>())
                image->SetFillAmount(std::clamp(load->progress() / 0.9f, 0.0f, 1.0f));
        }
        co_await sl::NextFrame();
    }
}

}  // namespace game
