#pragma once
// The registration of the render module: its component types.
#include <engine/core/Registry.h>

namespace sl {
void RegisterRender(Registry& registry);
}
