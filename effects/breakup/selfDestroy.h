#pragma once
// Destroys its own scene object `delayInSecond` seconds of game time after it is switched on. The
// break-up effect switches it on for particle-system copies made for a single run.
#include <engine/core/Component.h>

namespace breakup {

class selfDestroy : public sl::Component {
  public:
    float delayInSecond = 1.0f;

    void OnEnable() override;

  private:
    sl::Routine DestroyLater();
    sl::RoutineId pending_ = 0;
};

}  // namespace breakup
