#pragma once
// The registration of the game: its component types, enum names and script commands.
#include <engine/core/Registry.h>

void RegisterGame(sl::Registry& registry);
