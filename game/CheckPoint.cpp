/*
 * Reports the player's car to the game manager when it enters the trigger, then switches its own
 * object off.
 */
#include <game/CheckPoint.h>

#include <engine/core/Object.h>
#include <engine/core/TypeRegistry.h>
#include <game/GameManager.h>

SL_REGISTER_COMPONENT(game::CheckPoint, "CheckPoint") {}

namespace game {

// Climbs through the parents, so a collider on an untagged child of the tagged car still counts.
bool IsPlayerCollider(const sl::Component& collider) {
    for (const sl::Object* o = &collider.object(); o; o = o->parent()) {
        if (o->CompareTag("Player"))
            return true;
    }
    return false;
}

void CheckPoint::OnTriggerEntered(sl::Component& other) {
    if (!IsPlayerCollider(other))
        return;
    if (GameManager* manager = GameManager::instance.get())
        manager->CheckPointCapture();
    object().SetActive(false);
}

}  // namespace game
