#pragma once
// Switches on the colour-flash filter on its own scene object 5 s of real time after its first
// frame (real time, so a paused game still gets its flash).
#include <engine/core/Component.h>

namespace breakup {

class effectController : public sl::Component {
  public:
    static constexpr double kDelaySeconds = 5.0;

    void OnFirstFrame() override;

  private:
    sl::Routine SwitchFilterOn();
};

}  // namespace breakup
