#include <game/PlayerSettingsAtStart.h>

#include <engine/core/TypeRegistry.h>
#include <game/PlayerSettings.h>

SL_REGISTER_COMPONENT(PlayerSettingsAtStart, "PlayerSettingsAtStart") {}

void PlayerSettingsAtStart::OnFirstFrame() {
    PlayerSettings::Load().Apply();
}
