#include <kit/vehicle/DriveButton.h>

#include <algorithm>

#include <engine/core/TypeRegistry.h>

namespace sl::vehicle {

namespace {
std::vector<DriveButton*>& Registry() {
    static std::vector<DriveButton*> buttons;
    return buttons;
}
void Forget(DriveButton* b) {
    auto& r = Registry();
    r.erase(std::remove(r.begin(), r.end(), b), r.end());
}
}  // namespace

const std::vector<DriveButton*>& DriveButton::OnScreen() {
    return Registry();
}

void DriveButton::OnEnable() {
    if (std::find(Registry().begin(), Registry().end(), this) == Registry().end())
        Registry().push_back(this);
}

void DriveButton::OnDisable() {
    Forget(this);
    Selectable::OnDisable();
}

DriveButton::~DriveButton() {
    Forget(this);
}

}  // namespace sl::vehicle

SL_REGISTER_COMPONENT(sl::vehicle::DriveButton, "DriveButton") {
    using namespace sl;
    using namespace sl::vehicle;
    type.Enum<DriveAction>(
        {{"Throttle", 0}, {"Brake", 1}, {"Left", 2}, {"Right", 3}, {"Handbrake", 4}});
    type.Base<ui::Selectable>();
    SL_FIELD(action);
}
