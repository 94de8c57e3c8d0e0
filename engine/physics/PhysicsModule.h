#pragma once
// The registration of the physics module: its component types.
#include <engine/core/Registry.h>

namespace sl {
void RegisterPhysics(Registry& registry);
}
