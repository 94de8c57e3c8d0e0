#pragma once
// Lets a button show or hide a panel through its onClick list (the loading screen around a
// reload, for instance), where no controller handler does.
#include <engine/core/Component.h>

namespace game {

class PanelToggle : public sl::Component {
  public:
    void Show();
    void Hide();
};

}  // namespace game
