#pragma once
#include <memory>

#include <engine/core/Component.h>

namespace sl {
class AsyncSceneLoad;
}

// Level selection: opens the buttons of the levels earned so far; a level button records the
// choice and loads the gameplay scene behind a loading bar.
class LevelManager : public sl::Component {
  public:
    sl::Handle<sl::Object> loadingBar;
    sl::Handle<sl::Object> loadingScreen;
    sl::Handle<sl::Object> levelsParent;
    int currentLevel = 0;
    int levelParentCount = 15;
    int levelsCompltedSoFar = 0;

    void OnFirstFrame() override;
    void PlayLevel(int i);
    void BackToMainMenu();
    sl::Routine WaitForSceneLoad();
    // The load WaitForSceneLoad started (empty before), for the loading bar's observers.
    const std::shared_ptr<sl::AsyncSceneLoad>& sceneLoad() const { return async_; }
    sl::Routine WaitForMenuSceneLoad();

  private:
    std::shared_ptr<sl::AsyncSceneLoad> async_;
};
