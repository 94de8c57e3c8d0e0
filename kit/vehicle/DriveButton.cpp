/*
 * Keeps the engine's list of drive buttons that CarControls::onScreen adds up. A button joins on
 * enable and leaves on disable or destruction, so the list's raw pointers do not outlive it.
 */
#include <kit/vehicle/DriveButton.h>

#include <algorithm>

#include <engine/core/Engine.h>
#include <engine/core/TypeRegistry.h>
#include <kit/vehicle/CarInput.h>

namespace sl::vehicle {

namespace {
void Forget(std::vector<DriveButton*>& r, DriveButton* b) {
    r.erase(std::remove(r.begin(), r.end(), b), r.end());
}
}  // namespace

const std::vector<DriveButton*>& DriveButton::OnScreen(Engine& engine) {
    return CarControls::Of(engine).buttons_;
}

void DriveButton::OnEnable() {
    auto& r = CarControls::Of(engine()).buttons_;
    // Listed twice, one press would count as two.
    if (std::find(r.begin(), r.end(), this) == r.end())
        r.push_back(this);
}

void DriveButton::OnDisable() {
    Forget(CarControls::Of(engine()).buttons_, this);
    Selectable::OnDisable();
}

DriveButton::~DriveButton() {
    // Forget does nothing for a button already taken out by OnDisable.
    Forget(CarControls::Of(engine()).buttons_, this);
}

}  // namespace sl::vehicle

SL_REGISTER_COMPONENT(sl::vehicle::DriveButton, "DriveButton") {
    using namespace sl;
    using namespace sl::vehicle;
    // These numbers follow the order of DriveAction; change both together.
    type.Enum<DriveAction>(
        {{"Throttle", 0}, {"Brake", 1}, {"Left", 2}, {"Right", 3}, {"Handbrake", 4}});
    type.Base<ui::Selectable>();
    SL_FIELD(action);
}
