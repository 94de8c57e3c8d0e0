/*
 * Reacts to the player's car entering the trigger: it takes the controls away and holds the chase
 * camera, then either shows the revive panel or fails the level through GameManager.
 */
#include <game/LevelFailed.h>

#include <engine/app/Platform.h>
#include <engine/core/Object.h>
#include <engine/core/TypeRegistry.h>
#include <game/CheckPoint.h>
#include <game/GameManager.h>
#include <game/SoundManager.h>
#include <game/internal/Kits.h>

SL_REGISTER_COMPONENT(game::LevelFailed, "LevelFailed") {
    type.Handler("IsRewardedVideoAvailable", &game::LevelFailed::IsRewardedVideoAvailable);
}

namespace game {

void LevelFailed::OnTriggerEntered(sl::Component& other) {
    GameManager* manager = GameManager::instance.get();
    if (!manager || !IsPlayerCollider(other) || manager->currentState == GameState::Failed)
        return;
    manager->SetCarControllerEnabled(false);
    gamekit::HoldChaseCamera(engine());
    // This branch returns without setting Failed, so currentState stays as it was while the revive
    // is on offer.
    if (IsRewardedVideoAvailable() && manager->currentCheckPoint >= 1) {
        if (sl::Object* panel = manager->revivePanel.get())
            panel->SetActive(true);
        return;
    }
    // From here on the check at the top turns further entries away, so the failure and its sound
    // are not repeated.
    manager->currentState = GameState::Failed;
    manager->LevelFailed();
    SoundManager::PlaySound(engine(), SoundManager::Sound::LevelFail);
}

bool LevelFailed::IsRewardedVideoAvailable() {
    if (!sl::Platform::Of(engine()).IsOnline())
        return false;
    if (gamekit::VideoNetRewardedVideoAvailable(engine()))
        return true;
    return gamekit::AdmobRewardedVideoLoaded(engine());
}

}  // namespace game
