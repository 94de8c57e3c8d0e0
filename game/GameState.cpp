/*
 * Holds the play states' names twice, as a registry table and as a switch, so a new state must be
 * added to both.
 */
#include <game/GameState.h>

#include <engine/core/TypeRegistry.h>

SL_REGISTRATION(game::GameState) {
    registry.Check(registry.types().RegisterEnum<game::GameState>(
        {{"Playing", 0}, {"Pause", 1}, {"Failed", 2}, {"LevelComplete", 3}, {"GameComplete", 4}}));
}

namespace game {

const char* GameStateName(GameState state) {
    switch (state) {
        case GameState::Playing:
            return "Playing";
        case GameState::Pause:
            return "Pause";
        case GameState::Failed:
            return "Failed";
        case GameState::LevelComplete:
            return "LevelComplete";
        case GameState::GameComplete:
            return "GameComplete";
    }
    // Reached only by a value outside the enum, such as a cast 7.
    return "Unknown";
}

}  // namespace game
