/*
 * Shows one of two panels and hides the other, following the engine-wide control mode. The touch
 * buttons are shown for every mode other than SteeringWheel.
 */
#include <kit/vehicle/OnScreenControls.h>

#include <engine/core/Object.h>
#include <engine/core/TypeRegistry.h>
#include <kit/vehicle/CarInput.h>

namespace sl::vehicle {

void OnScreenControls::Apply() {
    bool wheel = CarControls::mode(engine()) == ControlMode::SteeringWheel;
    // An empty handle is skipped, and SetActive is called only on a change, though this runs every
    // frame.
    if (Object* o = touchButtons.get(); o && o->activeSelf() == wheel)
        o->SetActive(!wheel);
    if (Object* o = steeringWheel.get(); o && o->activeSelf() != wheel)
        o->SetActive(wheel);
}

}  // namespace sl::vehicle

SL_REGISTER_COMPONENT(sl::vehicle::OnScreenControls, "OnScreenControls") {
    using namespace sl;
    using namespace sl::vehicle;
    SL_FIELD(touchButtons);
    SL_FIELD(steeringWheel);
}
