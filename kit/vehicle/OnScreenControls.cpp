#include <kit/vehicle/OnScreenControls.h>

#include <engine/core/Object.h>
#include <engine/core/TypeRegistry.h>
#include <kit/vehicle/CarInput.h>

namespace sl::vehicle {

void OnScreenControls::Apply() {
    bool wheel = CarControls::mode() == ControlMode::SteeringWheel;
    if (Object* o = touchButtons.get(); o && o->activeSelf() == wheel) o->SetActive(!wheel);
    if (Object* o = steeringWheel.get(); o && o->activeSelf() != wheel) o->SetActive(wheel);
}

SL_REGISTER_COMPONENT(OnScreenControls, "OnScreenControls") {
    type.Field("touchButtons", &OnScreenControls::touchButtons);
    type.Field("steeringWheel", &OnScreenControls::steeringWheel);
}

}  // namespace sl::vehicle
