#pragma once
// The button-click sound the ad buttons play. The ad layer sits below the game's sound player, so
// the game points this hook at it at start-up; until then clicks are silent.
#include <functional>

void SetAdsClickSound(std::function<void()> play);
void PlayAdsClickSound();
