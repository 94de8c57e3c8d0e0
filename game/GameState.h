#pragma once
// The play state of one attempt at a level, held by GameManager.
#include <cstdint>

namespace game {

enum class GameState : int32_t {
    Playing = 0,
    Pause = 1,
    Failed = 2,
    LevelComplete = 3,
    GameComplete = 4
};

// "Playing", "Pause", ... (for logs and the automation dump).
const char* GameStateName(GameState state);

}  // namespace game
