#pragma once
// Every key the game keeps in the saved store, in one place: a typo in a key would silently read
// 0, so code names these constants and builders instead of writing the strings. The strings are
// the save file's format: changing one loses what players have saved under it.
//
// Indexed keys are the first literal, the index in decimal (no leading zeros, no sign) and the
// second literal; indices are never negative.
#include <cassert>
#include <string>
#include <string_view>

namespace game {

namespace savekeys {

inline constexpr std::string_view kCoins = "Coins";  // the coin balance
inline constexpr std::string_view kLevelsCompleted =
    "LevelsCompleted";  // levels completed at least once
inline constexpr std::string_view kCurrentLevelNum =
    "CurrentLevelNum";                                                 // the level to play, 0-based
inline constexpr std::string_view kSelectedPlayer = "SelectedPlayer";  // the car to drive, by index
inline constexpr std::string_view kUserAgreed = "UserAgreed";  // 1 once the consent is accepted
inline constexpr std::string_view kSound = "Sound";            // 1 = sound off

// "Car" + i + "Bought": 1 once car i has been bought.
inline std::string CarBought(int carIndex) {
    assert(carIndex >= 0 && "car indices are never negative");
    return "Car" + std::to_string(carIndex) + "Bought";
}

// "Level" + i + "Complete": 1 once level i (0-based) has been completed.
inline std::string LevelComplete(int levelIndex) {
    assert(levelIndex >= 0 && "level indices are never negative");
    return "Level" + std::to_string(levelIndex) + "Complete";
}

// The race clock's records of level i. Absent = none.
// "Level" + i + "BestMs": the best time, in ms.
inline std::string LevelBestMs(int level) {
    return "Level" + std::to_string(level) + "BestMs";
}
// "Level" + i + "Split" + k + "Ms": the time at checkpoint k (from 0) of the best run, in ms.
inline std::string LevelSplitMs(int level, int checkPoint) {
    return "Level" + std::to_string(level) + "Split" + std::to_string(checkPoint) + "Ms";
}
// "Level" + i + "Medal": the Medal of the best time (0 = none).
inline std::string LevelMedal(int level) {
    return "Level" + std::to_string(level) + "Medal";
}

}  // namespace savekeys

}  // namespace game
