#pragma once
// Keeps its scene object through scene loads. No instance reference and no duplicate check: a
// scene that carries one should be entered once per run.
#include <engine/core/Component.h>

namespace game {

class BackGroundMusic : public sl::Component {
  public:
    void OnFirstFrame() override;
};

}  // namespace game
