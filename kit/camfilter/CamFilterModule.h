#pragma once
// The registration of the camera filter kit: its component types.
#include <engine/core/Registry.h>

namespace sl {
void RegisterCamFilter(Registry& registry);
}
