/*
 * Gathers the game's registration in one call, so that setup code needs a single entry point. The
 * type list goes in first, then two functions defined in other sources add their own entries to
 * the same registry.
 */
#include <game/GameModule.h>

#include <game/GameState.h>
#include <game/SoundManager.h>

#include <game/BackGroundMusic.h>
#include <game/CarEffects.h>
#include <game/CarEngineSound.h>
#include <game/CarModel.h>
#include <game/CarRescue.h>
#include <game/CheckPoint.h>
#include <game/CourseBuilder.h>
#include <game/CourseDescription.h>
#include <game/GameAssets.h>
#include <game/GameManager.h>
#include <game/LabelBacking.h>
#include <game/Landscape.h>
#include <game/LevelComplete.h>
#include <game/LevelFailed.h>
#include <game/PanelToggle.h>
#include <game/PlayerSettingsAtStart.h>
#include <game/RaceClock.h>
#include <game/ReviveOfferwall.h>
#include <game/SettingsPanel.h>
#include <game/SkidMarks.h>
#include <game/SpriteMirror.h>

namespace game {

// Declared here, not in a header: if a definition's parameters change, the mismatch surfaces at
// link time, not when this file compiles.
void AddGameCommands(sl::Registry& registry);    // GameAutomation.cpp
void AddRaceClockState(sl::Registry& registry);  // RaceClock.cpp

void RegisterGame(sl::Registry& registry) {
    // The last two entries are enums, not components; GameState's names and values come from its
    // SL_REGISTRATION block.
    registry.Add<BackGroundMusic, CarEffects, CarEngineSound, CarModel, CarRescue, CheckPoint,
                 CourseBuilder, CourseDescription, GameAssets, GameManager, LabelBacking, Landscape,
                 LevelComplete, LevelFailed, PanelToggle, PlayerSettingsAtStart, RaceClock,
                 ReviveOfferwall, SettingsPanel, SkidMarks, SpriteMirror, GameState,
                 SoundManager::Sound>();
    AddGameCommands(registry);
    AddRaceClockState(registry);
}

}  // namespace game
