#include <kit/vehicle/SteeringWheel.h>

#include <algorithm>
#include <cmath>

#include <engine/core/Engine.h>
#include <engine/core/Object.h>
#include <engine/core/TypeRegistry.h>
#include <engine/ui/UiRect.h>
#include <kit/vehicle/CarInput.h>
#include <kit/vehicle/RotatingImage.h>

namespace sl::vehicle {

namespace {
void Forget(std::vector<SteeringWheel*>& r, SteeringWheel* w) {
    r.erase(std::remove(r.begin(), r.end(), w), r.end());
}
float Wrap180(float degrees) {
    while (degrees > 180.0f) degrees -= 360.0f;
    while (degrees < -180.0f) degrees += 360.0f;
    return degrees;
}
}  // namespace

const std::vector<SteeringWheel*>& SteeringWheel::OnScreen(Engine& engine) {
    return CarControls::Of(engine).wheels_;
}

float SteeringWheel::steer() const {
    return maxAngle > 0.0f ? std::clamp(angle_ / maxAngle, -1.0f, 1.0f) : 0.0f;
}

bool SteeringWheel::CentreOnScreen(glm::vec2& centre) const {
    const ui::UiRect* rect = object().GetComponentInParent<ui::UiRect>();
    if (!rect)
        return false;
    centre = rect->screenRect().center();
    return true;
}

float SteeringWheel::PointerAngle(glm::vec2 p) const {
    glm::vec2 c;
    if (!CentreOnScreen(c))
        return 0.0f;
    glm::vec2 d = p - c;
    // Clockwise from straight up, with y up on the screen.
    return std::atan2(d.x, d.y) * 180.0f / 3.14159265f;
}

void SteeringWheel::OnPointerDown(glm::vec2 p) {
    held_ = true;
    draggedThisFrame_ = true;
    lastPointerAngle_ = PointerAngle(p);
}

void SteeringWheel::OnDrag(glm::vec2 p) {
    if (!held_)
        OnPointerDown(p);
    float now = PointerAngle(p);
    // The finger's turn since the last move; a full turn is never more than half a turn at a time.
    angle_ = std::clamp(angle_ + Wrap180(now - lastPointerAngle_), -maxAngle, maxAngle);
    lastPointerAngle_ = now;
    draggedThisFrame_ = true;
    ShowAngle();
}

void SteeringWheel::OnEnable() {
    auto& r = CarControls::Of(engine()).wheels_;
    if (std::find(r.begin(), r.end(), this) == r.end())
        r.push_back(this);
}

void SteeringWheel::OnFrame() {
    // Let go: the press is over. (A finger that rests outside the wheel without moving reads the
    // same, as the UI keeps presses per control only while the pointer is over it.)
    if (held_ && !pressed() && !draggedThisFrame_)
        held_ = false;
    draggedThisFrame_ = false;
    if (!held_ && angle_ != 0.0f) {
        float step = returnSpeed * engine().time().unscaledDeltaTime();
        angle_ = angle_ > 0.0f ? std::max(angle_ - step, 0.0f) : std::min(angle_ + step, 0.0f);
        ShowAngle();
    }
}

void SteeringWheel::ShowAngle() {
    ui::Graphic* g = graphic();
    if (auto* image = dynamic_cast<RotatingImage*>(g))
        image->angleDegrees = angle_;
}

void SteeringWheel::OnDisable() {
    Forget(CarControls::Of(engine()).wheels_, this);
    held_ = false;
    angle_ = 0.0f;
    ShowAngle();
    Selectable::OnDisable();
}

SteeringWheel::~SteeringWheel() {
    Forget(CarControls::Of(engine()).wheels_, this);
}

}  // namespace sl::vehicle

SL_REGISTER_COMPONENT(sl::vehicle::SteeringWheel, "SteeringWheel") {
    using namespace sl;
    using namespace sl::vehicle;
    type.Base<ui::Selectable>();
    SL_FIELD(maxAngle);
    SL_FIELD(returnSpeed);
}
