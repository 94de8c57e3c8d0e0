#pragma once
// The button-click sound the ad buttons play. The ad layer sits below the game's sound player, so
// the game points this hook at it when it starts the engine; until then that engine's clicks are
// silent. The hook is the engine's: it goes with it.
#include <functional>

namespace sl {
class Engine;
}

void SetAdsClickSound(sl::Engine& engine, std::function<void()> play);
void PlayAdsClickSound(sl::Engine& engine);
