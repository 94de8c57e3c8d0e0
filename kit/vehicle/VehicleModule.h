#pragma once
// The registration of the vehicle kit: its component types, enum names and script commands.
#include <engine/core/Registry.h>

namespace sl {
void RegisterVehicle(Registry& registry);
}
