#pragma once
// The automation module's registration: the commands every script run has.
#include <engine/core/Registry.h>

namespace sl {
void RegisterAutomation(Registry& registry);
}
