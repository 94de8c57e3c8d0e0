#pragma once
// game/: the gameplay scene and the state that lives across scenes.
//
// Owns: the play controller (GameManager) and its menus, rewards and promotion; the course
// components (CheckPoint, LevelComplete, LevelFailed) and the course builder; the asset registry
// (GameAssets) and the sound player (SoundManager).
// Rules: everything runs on the main thread; saved values are read from the store at the moment
// of use and written at once, and one game event's writes go in one store batch (the completion's
// goes to the store's writer thread, so that no frame waits for the disk); ads only through
// AdsManager; nothing here draws or simulates by itself (render, physics and the vehicle kit do).
#include <memory>
#include <string>
#include <vector>

#include <engine/core/Component.h>
#include <engine/core/Handle.h>
#include <engine/core/Routine.h>
#include <engine/store/Store.h>
#include <game/GameState.h>

namespace sl {
class Material;
class Object;
class Sprite;
namespace ui {
class Text;
}
}  // namespace sl

namespace game {

struct RaceRecordResult;

class GameManager : public sl::Component {
  public:
    // The controller of the loaded gameplay scene; empty once its scene is gone.
    static sl::Handle<GameManager> instance;

    int totalLevels = 15;
    int currentLevel = 0;
    int levelsCompleted = 0;
    int selectedPlayer = 0;
    sl::Handle<sl::ui::Text> coins;
    int urlIterator = 0;
    int currentCheckPoint = 0;
    bool isVideoAvailable = false;
    bool carVid = false;
    bool coinVid = false;
    sl::Handle<sl::Object> pausePanel;
    sl::Handle<sl::Object> levelCompletePanel;
    sl::Handle<sl::Object> levelFailPanel;
    sl::Handle<sl::Object> settingPanel;
    sl::Handle<sl::Object> gameCompletePanel;
    sl::Handle<sl::Object> loadingPanel;
    sl::Handle<sl::Object> exitPanel;
    sl::Handle<sl::Object> revivePanel;
    sl::Handle<sl::Object> loadingBar;
    sl::Handle<sl::Object> soundButton;
    sl::Handle<sl::Object> steeringControl;
    sl::Handle<sl::Object> buttonControl;
    sl::Handle<sl::Object> videoButton;
    sl::Handle<sl::Object> coinsValue;
    sl::Handle<sl::Object> promotionImage_LvlCom;
    sl::Handle<sl::Object> promotionImage_LvlFail;
    std::shared_ptr<sl::Sprite> soundOn;
    std::shared_ptr<sl::Sprite> soundOff;
    std::vector<sl::Handle<sl::Object>> Levels;
    std::vector<sl::Handle<sl::Object>> LevelsStartPosition;
    std::vector<sl::Handle<sl::Object>> Players;
    std::vector<sl::Handle<sl::Object>> CheckPointParent;
    std::vector<std::string> gamesURL;
    std::vector<std::shared_ptr<sl::Material>> skybox;
    std::vector<std::shared_ptr<sl::Sprite>> gamePromotion;
    GameState currentState = GameState::Playing;

    // What this attempt has done towards its completion. The play state cannot tell (pause, resume
    // and a revive set it back to Playing), so the finish, Replay and Next go by this instead.
    enum class Finish { NotReached, Reached, Recorded };
    Finish finish = Finish::NotReached;

    // Saved values, read afresh on every call.
    int GetCurrentLevel();
    int GetLevelsCompleted();
    int GetSelectedPlayer();

    // Exit panel.
    void YesExit();
    void NoStay();

    // Checkpoints.
    void CheckPointCapture();
    void RestCarToLastCheckPoint();

    // Level end.
    // The finish was reached this attempt: the celebration has started (false once more only with
    // the next load of the scene).
    bool FinishReached() const { return finish != Finish::NotReached; }
    // Marks the finish as reached; false when this attempt had reached it already.
    bool ReachFinish();
    // Hands this attempt's completion (progress, coins and the run's record, one batch) to the
    // store's writer, unless it is on its way or written already or the finish was never reached.
    // The disk's work happens on the store's thread, off the frames the player sees.
    void SaveCompletion();
    // Writes this attempt's completion unless it is written already or the finish was never
    // reached, waiting for the save on its way if there is one. Run by the completion routine once
    // that save is done, and by every way out of the attempt so that a finish reached is never
    // lost. Counts as written only once the batch committed: true then (or when it was written
    // before).
    bool RecordCompletion();
    sl::Routine WiatForAdLoad();
    // Starts WiatForAdLoad, made ahead when the controller came up (no allocation at the finish).
    void StartAdWait();
    void LevelFailed();
    void LevelComplete();
    void GameComplete();

    // Menus and settings.
    void PauseButton();
    void ResumeButton();
    void SettingsButton();
    void SettingCloseButton();
    void BackFromSetting();
    void Sound();
    void SetCarButtonsControl();
    void SetCarSteeringControl();
    void ReplayButton();
    void NextLvlButton();
    void GoToMainMenu();
    sl::Routine WaitForSceneLoad();

    // Rewards.
    void ShowVideoForCar();
    void ShowRewardedVideo();
    void RewardedVideoCompleted();
    void CloseRevivePanel();
    bool IsRewardedVideoAvailable();
    void OnRewardedVideoLoaded();

    // Promotion.
    sl::Routine ChangeIconURL();
    void ClickToOpenURL();

    // The car being driven (entry selectedPlayer of Players), or null.
    sl::Object* car() const;
    // Switches the car's vehicle controller (its response to the controls).
    void SetCarControllerEnabled(bool enabled) const;
    // Objects of the current level's checkpoint chain parent, or null.
    sl::Object* checkPointParent() const;

    void OnCreate() override;
    void OnEnable() override;
    void OnFirstFrame() override;
    void OnFrame() override;

  private:
    bool completionStarted_ = false;  // WiatForAdLoad has run once this attempt
    // The completion handed to the store and not yet settled, with what its batch wrote for the
    // run (filled in on the store's writer).
    sl::StoreTicket completionSave_;
    std::shared_ptr<RaceRecordResult> completionRecord_;
    sl::RoutineId adWait_ = 0;  // WiatForAdLoad, prepared

    // A list entry by index, or null when the index has none (or it is gone).
    static sl::Object* Entry(const std::vector<sl::Handle<sl::Object>>& list, int index);
    void ShowCoins(int balance);
    void SetSprite(const sl::Handle<sl::Object>& holder, const std::shared_ptr<sl::Sprite>& sprite);
    void SetImageEnabled(const sl::Handle<sl::Object>& holder, bool enabled);
    static void Show(const sl::Handle<sl::Object>& panel, bool visible);
    void SaveControlScheme(bool wheel);
    // The Buttons / Wheel ticks from the kit's mode in use.
    void ShowControlScheme();
    bool ticksShowWheel_ = false;
    // The quit question holds the game while it waits for an answer; No gives back the time
    // scale there was.
    bool exitHoldsTime_ = false;
    float timeScaleBeforeExit_ = 1.0f;
    int ClampedLevel(int stored);
    int ClampedCar(int stored);
};

}  // namespace game
