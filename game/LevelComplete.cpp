#include <game/LevelComplete.h>

#include <utility>

#include <engine/core/Engine.h>
#include <engine/core/Object.h>
#include <engine/core/TypeRegistry.h>
#include <engine/render/ParticleSystem.h>
#include <game/CheckPoint.h>
#include <game/GameManager.h>
#include <game/SoundManager.h>
#include <game/internal/Kits.h>

SL_REGISTER_COMPONENT(game::LevelComplete, "LevelComplete") {
    SL_FIELD(celebration);
}

namespace game {

void LevelComplete::OnEnable() {
    // Made again only when the one made before is gone (stopped with its object, or started).
    if (!confirmation_ || !engine().RoutinePrepared(confirmation_))
        confirmation_ = PrepareCoroutine(WaitForConfirmation());
}

void LevelComplete::OnTriggerEntered(sl::Component& other) {
    GameManager* manager = GameManager::instance.get();
    if (!manager || !IsPlayerCollider(other) || manager->currentState == GameState::LevelComplete)
        return;
    // Pause, resume or a revive set the state back to Playing: the attempt remembers the finish.
    if (!manager->ReachFinish())
        return;
    // The view pulls back and up for the celebration.
    gamekit::PullBackChaseCamera(engine(), 10.0f, 5.0f);
    manager->currentState = GameState::LevelComplete;
    if (!StartPreparedCoroutine(std::exchange(confirmation_, 0)))
        StartCoroutine(WaitForConfirmation());
}

sl::Routine LevelComplete::WaitForConfirmation() {
    if (sl::ParticleSystem* fx = celebration.get())
        fx->Play();
    SoundManager::PlaySound(engine(), SoundManager::Sound::LevelComplete);
    co_await sl::WaitGameSeconds(4.0);
    GameManager* manager = GameManager::instance.get();
    if (!manager)
        co_return;
    manager->currentState = GameState::LevelComplete;
    // Runs on the controller, whatever becomes of the finish.
    manager->StartAdWait();
    manager->SetCarControllerEnabled(false);
}

}  // namespace game
