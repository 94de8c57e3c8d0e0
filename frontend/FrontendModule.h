#pragma once
// The registration of the front-end scenes: its component types.
#include <engine/core/Registry.h>

void RegisterFrontend(sl::Registry& registry);
