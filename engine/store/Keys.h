#pragma once
// Keys of saved entries that carry an index: the first literal, the index in decimal (no leading
// zeros, no sign) and the second literal. Indices are never negative.
#include <cassert>
#include <string>

namespace sl {

// "Car" + i + "Bought": 1 once car i has been bought.
inline std::string CarBoughtKey(int carIndex) {
    assert(carIndex >= 0 && "car indices are never negative");
    return "Car" + std::to_string(carIndex) + "Bought";
}

// "Level" + i + "Complete": 1 once level i (0-based) has been completed.
inline std::string LevelCompleteKey(int levelIndex) {
    assert(levelIndex >= 0 && "level indices are never negative");
    return "Level" + std::to_string(levelIndex) + "Complete";
}

}  // namespace sl
