#pragma once
// The registration of the game: its component types, enum names and script commands.
#include <engine/core/Registry.h>

namespace game {

void RegisterGame(sl::Registry& registry);

}  // namespace game
