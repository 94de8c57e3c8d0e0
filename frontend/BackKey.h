#pragma once
// The device's back key (Escape) as a scene's back button: when the key goes down it presses
// `button` as a tap would, once per scene, and only while the button could be tapped and none of
// the `blockers` (panels over the screen, the loading screen) is up.
#include <vector>

#include <engine/core/Component.h>
#include <engine/core/Handle.h>

namespace sl {
class Object;
}

class BackKey : public sl::Component {
  public:
    sl::Handle<sl::Object> button;
    std::vector<sl::Handle<sl::Object>> blockers;

    void OnFrame() override;

  private:
    bool pressed_ = false;
};
