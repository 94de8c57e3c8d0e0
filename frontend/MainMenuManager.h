#pragma once
#include <memory>

#include <engine/core/Component.h>

namespace sl {
class AsyncSceneLoad;
}

// The main menu: a top banner, the exit confirmation on the back key, the store links, and Play,
// which loads the car showroom behind a loading bar.
class MainMenuManager : public sl::Component {
  public:
    sl::Handle<sl::Object> exitPanel;
    sl::Handle<sl::Object> loadingPanel;
    sl::Handle<sl::Object> loadingBar;

    void OnCreate() override;
    void OnFirstFrame() override;
    void OnFrame() override;

    void Play();
    void RateUs();
    void MoreGames();
    void YesQuitGame();
    void NoStayInGame();
    sl::Routine WaitForSceneLoad();
    // The load WaitForSceneLoad started (empty before), for the loading bar's observers.
    const std::shared_ptr<sl::AsyncSceneLoad>& sceneLoad() const { return async_; }

  private:
    std::shared_ptr<sl::AsyncSceneLoad> async_;
};

// Shows and hides one menu panel.
class UIManager : public sl::Component {
  public:
    sl::Handle<sl::Object> panelMenu;

    void OnCreate() override;
    void ShowMenu();
    void HideMenu();
};
