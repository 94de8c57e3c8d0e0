#pragma once
// Turns its own object while one finger is on the screen.
#include <engine/core/Component.h>
#include <engine/input/Input.h>

namespace breakup {

class TouchRotate : public sl::Component {
  public:
    float sensitivityX = 0.0f;
    float sensitivityY = 0.0f;
    float sensitivityZ = 0.0f;
    sl::Touch touchZero;

    void OnFrame() override;
};

}  // namespace breakup
