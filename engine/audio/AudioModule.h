#pragma once
// The registration of the audio module: its component types.
#include <engine/core/Registry.h>

namespace sl {
void RegisterAudio(Registry& registry);
}
