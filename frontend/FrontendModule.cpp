/*
 * Adds the component types of the front-end scenes to the registry it is given; UIManager comes in
 * through MainMenuManager.h, which declares it beside MainMenuManager.
 */
#include <frontend/FrontendModule.h>

#include <frontend/BackKey.h>
#include <frontend/LevelManager.h>
#include <frontend/LevelRecords.h>
#include <frontend/MainMenuManager.h>
#include <frontend/PlayerSelectionManager.h>
#include <frontend/ShowroomLabels.h>
#include <frontend/SplashManager.h>
#include <frontend/Turntable.h>

void RegisterFrontend(sl::Registry& registry) {
    registry.Add<BackKey, LevelManager, LevelRecords, MainMenuManager, UIManager,
                 PlayerSelectionManager, ShowroomLabels, SplashManager, Turntable>();
}
