/*
 * Loads the saved settings and applies them to the engine on the component's first frame.
 */
#include <game/PlayerSettingsAtStart.h>

#include <engine/core/TypeRegistry.h>
#include <game/PlayerSettings.h>

SL_REGISTER_COMPONENT(game::PlayerSettingsAtStart, "PlayerSettingsAtStart") {}

namespace game {

void PlayerSettingsAtStart::OnFirstFrame() {
    PlayerSettings::Load(engine()).Apply(engine());
}

}  // namespace game
