#pragma once
// The registration of the course props: its component types.
#include <engine/core/Registry.h>

void RegisterProps(sl::Registry& registry);
