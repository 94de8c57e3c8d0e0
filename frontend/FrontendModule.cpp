#include <frontend/FrontendModule.h>

#include <frontend/LevelManager.h>
#include <frontend/MainMenuManager.h>
#include <frontend/PlayerSelectionManager.h>
#include <frontend/SplashManager.h>
#include <frontend/Turntable.h>

void RegisterFrontend(sl::Registry& registry) {
    registry.Add<
        LevelManager,
        MainMenuManager,
        UIManager,
        PlayerSelectionManager,
        SplashManager,
        Turntable>();
}
