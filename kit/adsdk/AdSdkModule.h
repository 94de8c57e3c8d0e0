#pragma once
// The registration of the ad SDK kit: its component types, enum names and script commands.
#include <engine/core/Registry.h>

namespace sl {
void RegisterAdSdk(Registry& registry);
}
