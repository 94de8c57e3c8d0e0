#pragma once
// The registration of the UI module: its component types, enum names and script commands.
#include <engine/core/Registry.h>

namespace sl {
void RegisterUi(Registry& registry);
}
