#pragma once
// Shows the on-screen driving controls of the chosen ControlMode: the touch-buttons panel or the
// steering-wheel panel (each a UI object holding DriveButtons, a SteeringWheel and its pedals).
// The mode is global (CarControls::SetMode); the panels follow it every frame.
#include <engine/core/Component.h>
#include <engine/core/Handle.h>

namespace sl::vehicle {

class OnScreenControls : public Component {
  public:
    Handle<Object> touchButtons;   // shown in ControlMode::TouchButtons
    Handle<Object> steeringWheel;  // shown in ControlMode::SteeringWheel

    void OnEnable() override { Apply(); }
    void OnFrame() override { Apply(); }

  private:
    void Apply();
};

}  // namespace sl::vehicle
