/*
 * Runs the gameplay scene from the level and car indexes kept in the store. OnCreate settles which
 * manager serves; OnEnable loads the saved values, fits them to what the scene lists and puts the
 * chosen car on the level's start; OnFrame follows the control mode and the back key. One level
 * index picks from Levels, LevelsStartPosition and CheckPointParent alike, so those lists must
 * stay in the same order. Within a level, currentCheckPoint counts the captures and so decides
 * both the next checkpoint to show and the one to return to.
 */
#include <game/GameManager.h>

#include <algorithm>

#include <engine/app/Platform.h>
#include <engine/app/Settings.h>
#include <engine/core/Engine.h>
#include <engine/core/Log.h>
#include <engine/core/TypeRegistry.h>
#include <engine/input/Input.h>
#include <engine/physics/Rigidbody.h>
#include <engine/render/Material.h>
#include <engine/render/RenderSettings.h>
#include <engine/render/Sprite.h>
#include <engine/store/Store.h>
#include <engine/ui/Image.h>
#include <engine/ui/Text.h>
#include <game/GameAssets.h>
#include <game/SaveKeys.h>
#include <game/SoundManager.h>
#include <game/internal/Kits.h>

namespace game {

sl::Handle<GameManager> GameManager::instance;

}  // namespace game

// Handlers are registered under strings, so renaming a method does not change the name it is found
// by; changing a string does.
SL_REGISTER_COMPONENT(game::GameManager, "GameManager") {
    SL_FIELD(totalLevels).Range(1, 1000);
    SL_FIELD(currentLevel);
    SL_FIELD(levelsCompleted);
    SL_FIELD(selectedPlayer);
    SL_FIELD(coins);
    SL_FIELD(urlIterator);
    SL_FIELD(currentCheckPoint);
    SL_FIELD(isVideoAvailable);
    SL_FIELD(carVid);
    SL_FIELD(coinVid);
    SL_FIELD(pausePanel);
    SL_FIELD(levelCompletePanel);
    SL_FIELD(levelFailPanel);
    SL_FIELD(settingPanel);
    SL_FIELD(gameCompletePanel);
    SL_FIELD(loadingPanel);
    SL_FIELD(exitPanel);
    SL_FIELD(revivePanel);
    SL_FIELD(loadingBar);
    SL_FIELD(soundButton);
    SL_FIELD(steeringControl);
    SL_FIELD(buttonControl);
    SL_FIELD(videoButton);
    SL_FIELD(coinsValue);
    SL_FIELD(promotionImage_LvlCom);
    SL_FIELD(promotionImage_LvlFail);
    SL_FIELD(soundOn);
    SL_FIELD(soundOff);
    SL_FIELD(Levels);
    SL_FIELD(LevelsStartPosition);
    SL_FIELD(Players);
    SL_FIELD(CheckPointParent);
    SL_FIELD(gamesURL);
    SL_FIELD(skybox);
    SL_FIELD(gamePromotion);
    SL_FIELD(currentState);

    type.Handler("GetCurrentLevel", &game::GameManager::GetCurrentLevel);
    type.Handler("GetLevelsCompleted", &game::GameManager::GetLevelsCompleted);
    type.Handler("GetSelectedPlayer", &game::GameManager::GetSelectedPlayer);
    type.Handler("YesExit", &game::GameManager::YesExit);
    type.Handler("NoStay", &game::GameManager::NoStay);
    type.Handler("CheckPointCapture", &game::GameManager::CheckPointCapture);
    type.Handler("RestCarToLastCheckPoint", &game::GameManager::RestCarToLastCheckPoint);
    type.Handler("LevelFailed", &game::GameManager::LevelFailed);
    type.Handler("LevelComplete", &game::GameManager::LevelComplete);
    type.Handler("GameComplete", &game::GameManager::GameComplete);
    type.Handler("PauseButton", &game::GameManager::PauseButton);
    type.Handler("ResumeButton", &game::GameManager::ResumeButton);
    type.Handler("SettingsButton", &game::GameManager::SettingsButton);
    type.Handler("SettingCloseButton", &game::GameManager::SettingCloseButton);
    type.Handler("BackFromSetting", &game::GameManager::BackFromSetting);
    type.Handler("Sound", &game::GameManager::Sound);
    type.Handler("SetCarButtonsControl", &game::GameManager::SetCarButtonsControl);
    type.Handler("SetCarSteeringControl", &game::GameManager::SetCarSteeringControl);
    type.Handler("ReplayButton", &game::GameManager::ReplayButton);
    type.Handler("NextLvlButton", &game::GameManager::NextLvlButton);
    type.Handler("GoToMainMenu", &game::GameManager::GoToMainMenu);
    type.Handler("ShowVideoForCar", &game::GameManager::ShowVideoForCar);
    type.Handler("ShowRewardedVideo", &game::GameManager::ShowRewardedVideo);
    type.Handler("RewardedVideoCompleted", &game::GameManager::RewardedVideoCompleted);
    type.Handler("CloseRevivePanel", &game::GameManager::CloseRevivePanel);
    type.Handler("IsRewardedVideoAvailable", &game::GameManager::IsRewardedVideoAvailable);
    type.Handler("OnRewardedVideoLoaded", &game::GameManager::OnRewardedVideoLoaded);
    type.Handler("ClickToOpenURL", &game::GameManager::ClickToOpenURL);
}

namespace game {

// ---------------------------------------------------------------------------------------------
// Helpers

sl::Object* GameManager::Entry(const std::vector<sl::Handle<sl::Object>>& list, int index) {
    // A bad index and an empty handle both come back as null, so callers have one result to test.
    if (index < 0 || static_cast<size_t>(index) >= list.size())
        return nullptr;
    return list[static_cast<size_t>(index)].get();
}

sl::Object* GameManager::car() const {
    return Entry(Players, selectedPlayer);
}

sl::Object* GameManager::checkPointParent() const {
    return Entry(CheckPointParent, currentLevel);
}

void GameManager::SetCarControllerEnabled(bool enabled) const {
    if (sl::Object* c = car())
        gamekit::SetVehicleControllerEnabled(*c, enabled);
}

void GameManager::Show(const sl::Handle<sl::Object>& panel, bool visible) {
    if (sl::Object* p = panel.get())
        p->SetActive(visible);
}

// Writes through `coins`, which OnEnable takes from coinsValue; without that text the balance is
// simply not shown.
void GameManager::ShowCoins(int balance) {
    if (sl::ui::Text* t = coins.get())
        t->text = std::to_string(balance);
}

void GameManager::SetSprite(const sl::Handle<sl::Object>& holder,
                            const std::shared_ptr<sl::Sprite>& sprite) {
    sl::Object* o = holder.get();
    if (!o)
        return;
    if (auto* image = o->GetComponent<sl::ui::Image>())
        image->sprite = sprite;
}

// Switches the Image component alone; the holder object stays active, and so do its other
// components.
void GameManager::SetImageEnabled(const sl::Handle<sl::Object>& holder, bool enabled) {
    sl::Object* o = holder.get();
    if (!o)
        return;
    if (auto* image = o->GetComponent<sl::ui::Image>())
        image->SetEnabled(enabled);
}

// A stored index without an entry (a damaged or hand-edited save) plays the nearest level
// instead, and the save is put right so that completing it counts from there.
int GameManager::ClampedLevel(int stored) {
    // A level is playable only if all three lists have an entry for it, so the shortest one
    // counts. With lists of 10, 10 and 8 and totalLevels 12, n is 8 and a stored 9 becomes 7. A
    // negative totalLevels is raised to 0 first, as the cast would turn it into a huge size.
    size_t n = std::min({Levels.size(), LevelsStartPosition.size(), CheckPointParent.size(),
                         static_cast<size_t>(std::max(totalLevels, 0))});
    // With no level at all there is no valid range to clamp to (0 to -1), so the save is left
    // alone and Entry later gives null.
    if (n == 0)
        return stored;
    int last = static_cast<int>(n) - 1;
    int level = std::clamp(stored, 0, last);
    if (level != stored) {
        sl::LogWarning("GAME: saved CurrentLevelNum " + std::to_string(stored) +
                       " names no level; playing level " + std::to_string(level));
        sl::Store::Of(engine()).SetInt(savekeys::kCurrentLevelNum, level);
    }
    return level;
}

// The same repair for the car: with five cars a stored 7 becomes 4 and a stored -2 becomes 0, and
// the store is corrected. An empty list leaves the value as it is.
int GameManager::ClampedCar(int stored) {
    if (Players.empty())
        return stored;
    int last = static_cast<int>(Players.size()) - 1;
    int carIndex = std::clamp(stored, 0, last);
    if (carIndex != stored) {
        sl::LogWarning("GAME: saved SelectedPlayer " + std::to_string(stored) +
                       " names no car; driving car " + std::to_string(carIndex));
        sl::Store::Of(engine()).SetInt(savekeys::kSelectedPlayer, carIndex);
    }
    return carIndex;
}

// ---------------------------------------------------------------------------------------------
// Saved values

int GameManager::GetCurrentLevel() {
    // These three getters read the store, not the fields. OnEnable copies their results into the
    // fields, with level and car clamped on the way, so a raw result here may name no entry until
    // then.
    return sl::Store::Of(engine()).GetInt(savekeys::kCurrentLevelNum);
}
int GameManager::GetLevelsCompleted() {
    return sl::Store::Of(engine()).GetInt(savekeys::kLevelsCompleted);
}
int GameManager::GetSelectedPlayer() {
    return sl::Store::Of(engine()).GetInt(savekeys::kSelectedPlayer);
}

// ---------------------------------------------------------------------------------------------
// Lifecycle

void GameManager::OnCreate() {
    // Being offline is only logged; set-up goes on in the same way.
    if (!sl::Platform::Of(engine()).IsOnline())
        sl::LogInfo("Noreachable");
    GameManager* live = instance.get();
    // The first live manager keeps serving; one already marked for destruction gives way to this
    // one. A surplus copy leaves before it touches instance or the links.
    if (live && live != this && !live->destroyPending()) {
        engine().Destroy(&object());
        return;
    }
    instance = this;
    // The promotion links are settings unless the scene lists its own.
    if (gamesURL.empty()) {
        // Entries that are not strings are skipped, so gamesURL can end up shorter than the
        // settings list.
        if (const sl::Value* links = sl::Settings::Named(engine(), "game").Find("promotion.links");
            links && links->isList()) {
            for (const sl::Value& link : links->asList()) {
                if (link.isString())
                    gamesURL.push_back(link.asString());
            }
        }
    }
}

// The order matters: the coin text is found before the balance is shown, the indexes are clamped
// before anything is looked up with them, and the car is placed before the camera is told to
// follow it.
void GameManager::OnEnable() {
    StartCoroutine(ChangeIconURL());
    // The routine is only prepared here, not started, and a handle the engine still holds as
    // prepared is kept, so enabling again does not prepare a second one.
    if (!adWait_ || !engine().RoutinePrepared(adWait_))
        adWait_ = PrepareCoroutine(WiatForAdLoad());
    if (sl::Object* holder = coinsValue.get())
        coins = holder->GetComponent<sl::ui::Text>();
    ShowCoins(sl::Store::Of(engine()).GetInt(savekeys::kCoins));
    currentState = GameState::Playing;
    // Relies on GameAssets::OnCreate having read the setting already; its first frame would be too
    // late for this choice.
    SetSprite(soundButton, GameAssets::isSoundOff ? soundOff : soundOn);
    // The kit keeps its control mode across loads: the tick shows the mode in use, not the scene's
    // first look.
    ShowControlScheme();
    currentLevel = ClampedLevel(GetCurrentLevel());
    levelsCompleted = GetLevelsCompleted();
    selectedPlayer = ClampedCar(GetSelectedPlayer());
    if (sl::Object* level = Entry(Levels, currentLevel))
        level->SetActive(true);
    sl::Object* c = car();
    if (c)
        c->SetActive(true);
    // Needs both the start and the car; if either is missing, the car stays where the scene put
    // it.
    if (sl::Object* start = Entry(LevelsStartPosition, currentLevel); start && c) {
        c->transform().SetPosition(start->transform().position());
        c->transform().SetRotation(start->transform().rotation());
    }
    if (c)
        gamekit::FollowWithChaseCamera(*c);
    // The clock belongs to the engine, not to the scene, so one stopped earlier, as by the exit
    // question, would otherwise leave the new level frozen.
    engine().time().SetTimeScale(1.0f);
}

void GameManager::OnFirstFrame() {
    SoundManager::Prepare(engine());
    if (skybox.empty())
        return;
    // At most the first three materials take part: five listed give 3 choices, two give 2. The
    // pick is used directly as an index, so it has to stay below this number.
    int choices = static_cast<int>(std::min<size_t>(skybox.size(), 3));
    int pick = engine().random().Range(0, choices);
    sl::RenderSettings::SetSkyMaterial(engine(), skybox[static_cast<size_t>(pick)]);
}

// Shows exactly one of the two ticks and remembers which, so that OnFrame redraws them only when
// the kit's mode has changed.
void GameManager::ShowControlScheme() {
    const bool wheel = gamekit::SteeringWheelInUse(engine());
    SetImageEnabled(steeringControl, wheel);
    SetImageEnabled(buttonControl, !wheel);
    ticksShowWheel_ = wheel;
}

void GameManager::OnFrame() {
    // The saved settings are applied in the first frame of a run, which may be this scene's.
    if (gamekit::SteeringWheelInUse(engine()) != ticksShowWheel_)
        ShowControlScheme();
    sl::Object* exit = exitPanel.get();
    // The activeSelf test makes a held key open the panel once and not act again on every frame.
    if (exit && sl::Input::Of(engine()).GetKey(sl::Key::Back) && !exit->activeSelf()) {
        exit->SetActive(true);
        // The race must not run on under the question: the clock, and a car that drives into a
        // gap while the player reads it.
        if (!exitHoldsTime_) {
            // The scale is saved once per hold. If the panel were hidden by other means and opened
            // again while time stands still, saving again would store 0 and NoStay could no longer
            // restart the clock.
            timeScaleBeforeExit_ = engine().time().timeScale();
            exitHoldsTime_ = true;
        }
        engine().time().SetTimeScale(0.0f);
    }
}

// RecordCompletion has to come before Quit, as nothing after that request can be counted on to
// run.
void GameManager::YesExit() {
    SoundManager::PlaySound(engine(), SoundManager::Sound::ButtonClick);
    RecordCompletion();
    sl::Platform::Of(engine()).Quit();
}

void GameManager::NoStay() {
    SoundManager::PlaySound(engine(), SoundManager::Sound::ButtonClick);
    Show(exitPanel, false);
    // Gives back the scale found when the question opened, not a fixed 1: a game already held at 0
    // stays held. Without a hold the clock is left alone.
    if (exitHoldsTime_) {
        engine().time().SetTimeScale(timeScaleBeforeExit_);
        exitHoldsTime_ = false;
    }
}

// ---------------------------------------------------------------------------------------------
// Checkpoints

void GameManager::CheckPointCapture() {
    // The count doubles as the index of the next checkpoint: the first capture makes it 1 and
    // shows child 1, the second in the list. After the last capture the index equals childCount
    // and nothing more is shown. The count rises even when the level has no checkpoint parent.
    currentCheckPoint = currentCheckPoint + 1;
    sl::Object* parent = checkPointParent();
    if (!parent)
        return;
    if (static_cast<size_t>(currentCheckPoint) < parent->childCount())
        parent->child(static_cast<size_t>(currentCheckPoint))->SetActive(true);
}

// Puts the car back on the checkpoint captured last and resumes play. A count outside 1 to
// childCount returns before anything changes, so the car stays active and currentState keeps its
// value.
void GameManager::RestCarToLastCheckPoint() {
    sl::Object* c = car();
    sl::Object* parent = checkPointParent();
    // Nothing captured yet: there is nowhere to go back to.
    if (!c || !parent || currentCheckPoint < 1 ||
        static_cast<size_t>(currentCheckPoint) > parent->childCount())
        return;
    // The car is moved while inactive and switched on again only once its new position and
    // rotation are both set.
    c->SetActive(false);
    sl::LogInfo("Here I am");
    // The count is one ahead of the index: after three captures the car returns to child 2. It is
    // set 2 units above the checkpoint's origin, so it comes down onto the track instead of
    // starting inside it.
    sl::Object* last = parent->child(static_cast<size_t>(currentCheckPoint - 1));
    c->transform().SetPosition(last->transform().position() + glm::vec3(0.0f, 2.0f, 0.0f));
    c->transform().SetRotation(last->transform().rotation());
    c->SetActive(true);
    // The fall's speed must not come back with the car.
    if (auto* body = c->GetComponent<sl::Rigidbody>()) {
        body->SetVelocity(glm::vec3(0.0f));
        // The spin is cleared as well, or a car that was tumbling would go on turning at the
        // checkpoint.
        body->SetAngularVelocity(glm::vec3(0.0f));
    }
    // The camera is pointed at the car again after the jump, as OnEnable does after placing it on
    // the start.
    gamekit::FollowWithChaseCamera(*c);
    currentState = GameState::Playing;
}

}  // namespace game
