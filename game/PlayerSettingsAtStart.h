#pragma once
// Applies the saved player settings (volumes, control scheme, driving keys) when the game starts:
// on the registry's object, which the first scene creates and which serves the whole run.
#include <engine/core/Component.h>

namespace game {

class PlayerSettingsAtStart : public sl::Component {
  public:
    void OnFirstFrame() override;
};

}  // namespace game
