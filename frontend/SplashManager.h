#pragma once
#include <engine/core/Component.h>

namespace sl::ui {
class Image;
}

// The first scene: asks once for the player's consent, then fills the loading bar in one-second
// steps and loads the main menu.
class SplashManager : public sl::Component {
  public:
    sl::Handle<sl::Object> userConsentPanel;
    sl::Handle<sl::Object> loadingPanel;
    sl::Handle<sl::Object> loadingBar;
    sl::Handle<sl::ui::Image> bar;

    void OnFirstFrame() override;
    void UserAgree();
    void PrivacyPolicy();
    sl::Routine WaitForConsoliLoad(float time);
};
