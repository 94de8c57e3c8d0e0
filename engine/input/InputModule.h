#pragma once
// The input module's registration: key names for content, the key and touch script commands.
#include <engine/core/Registry.h>

namespace sl {
void RegisterInput(Registry& registry);
}
