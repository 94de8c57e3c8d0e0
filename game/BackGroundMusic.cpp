/*
 * Exempts its own object from scene unloading on its first frame, through DontDestroyOnLoad.
 */
#include <game/BackGroundMusic.h>

#include <engine/core/Engine.h>
#include <engine/core/TypeRegistry.h>

SL_REGISTER_COMPONENT(game::BackGroundMusic, "BackGroundMusic") {}

namespace game {

void BackGroundMusic::OnFirstFrame() {
    engine().DontDestroyOnLoad(&object());
}

}  // namespace game
