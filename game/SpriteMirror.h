#pragma once
#include <engine/core/Component.h>

namespace sl::ui {
class Image;
}

namespace game {

// Shows the same sprite as another image: a second copy of a button (the settings panel's sound
// toggle) follows the one the play controller updates.
class SpriteMirror : public sl::Component {
  public:
    sl::Handle<sl::ui::Image> source;

    void OnEnable() override { Copy(); }
    void OnAfterFrame() override { Copy(); }

  private:
    void Copy();
};

}  // namespace game
