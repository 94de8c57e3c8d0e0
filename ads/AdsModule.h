#pragma once
// The registration of the ad layer: its component types.
#include <engine/core/Registry.h>

void RegisterAds(sl::Registry& registry);
