#pragma once
// The registration of the break-up effect: its component types.
#include <engine/core/Registry.h>

namespace breakup {

void RegisterBreakup(sl::Registry& registry);

}  // namespace breakup
