#pragma once
// The registration of the break-up effect: its component types.
#include <engine/core/Registry.h>

void RegisterBreakup(sl::Registry& registry);
