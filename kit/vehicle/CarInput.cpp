#include <kit/vehicle/CarInput.h>

namespace sl::vehicle {

namespace {
ControlMode gMode = ControlMode::TouchButtons;
CarInput gOnScreen;
}  // namespace

ControlMode CarControls::mode() { return gMode; }
void CarControls::SetMode(ControlMode mode) { gMode = mode; }
CarInput& CarControls::onScreen() { return gOnScreen; }

}  // namespace sl::vehicle
