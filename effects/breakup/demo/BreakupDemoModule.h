#pragma once
// The registration of the break-up effect's demo controls: its component types.
#include <engine/core/Registry.h>

namespace breakup {

void RegisterBreakupDemo(sl::Registry& registry);

}  // namespace breakup
