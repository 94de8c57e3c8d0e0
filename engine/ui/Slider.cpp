/*
 * Maps a value in a range to a position along a track and back. A drag becomes a fraction in
 * OnDrag, passes through SetNormalizedValue to SetValue, and reaches the handlers if the value
 * changed. UpdateLook goes the other way, placing fill and handle by their anchors. The range may
 * change after the value is set, so value() clamps at each read.
 */
#include <engine/ui/Slider.h>

#include <algorithm>
#include <cmath>

#include <engine/core/Object.h>
#include <engine/core/TypeRegistry.h>
#include <engine/ui/UiRect.h>

namespace sl::ui {

float Slider::Clamp(float v) const {
    // std::clamp needs its bounds in order, and content may set minValue above maxValue.
    float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    if (!std::isfinite(v))
        v = lo;
    v = std::clamp(v, lo, hi);
    if (wholeNumbers)
        v = std::round(v);
    return v;
}

float Slider::value() const {
    return Clamp(value_);
}

void Slider::SetValue(float v) {
    float old = value();
    value_ = Clamp(v);
    // Both sides are clamped, so pushing past an end is silent: at 10 of 10, SetValue(15) calls
    // nobody.
    if (value_ == old)
        return;
    InvokeAll(onValueChanged, Value(value_), "slider '" + object().Path() + "'");
    // Loops over a copy, so a listener may add or remove listeners while it runs.
    auto listeners = listeners_;
    for (auto& l : listeners) l(value_);
}

float Slider::normalizedValue() const {
    // Equal ends would divide by zero. A reversed range works: from 10 to 0, the value 7.5 gives
    // -2.5 / -10 = 0.25.
    if (maxValue == minValue)
        return 0.0f;
    return (value() - minValue) / (maxValue - minValue);
}

void Slider::SetNormalizedValue(float t) {
    SetValue(minValue + std::clamp(t, 0.0f, 1.0f) * (maxValue - minValue));
}

void Slider::OnDrag(glm::vec2 p) {
    // The track is the parent of the handle (or of the fill); without either, the slider itself.
    const UiRect* track = nullptr;
    // The handle is asked first; the fill counts when the handle yields no track.
    for (UiRect* part : {handleRect.get(), fillRect.get()}) {
        if (!track && part && part->object().parent())
            track = part->object().parent()->GetComponent<UiRect>();
    }
    if (!track)
        track = object().GetComponent<UiRect>();
    if (!track)
        return;
    const Rect& r = track->screenRect();
    bool horizontal =
        direction == SliderDirection::LeftToRight || direction == SliderDirection::RightToLeft;
    float length = horizontal ? r.width : r.height;
    // Also turns away a NaN length, which `length <= 0` would let through.
    if (!(length > 0.0f))
        return;
    float t = horizontal ? (p.x - r.x) / length : (p.y - r.y) / length;
    // Right to left, with a track at x = 100 and 200 wide, a pointer at 150 gives 0.25, turned
    // into 0.75.
    if (direction == SliderDirection::RightToLeft || direction == SliderDirection::TopToBottom)
        t = 1.0f - t;
    SetNormalizedValue(t);
}

void Slider::UpdateLook() {
    Selectable::UpdateLook();
    float t = normalizedValue();
    bool horizontal =
        direction == SliderDirection::LeftToRight || direction == SliderDirection::RightToLeft;
    bool reversed =
        direction == SliderDirection::RightToLeft || direction == SliderDirection::TopToBottom;
    // Index of the sliding axis in the anchor vectors; 1 - axis is the other one, which both parts
    // span fully.
    int axis = horizontal ? 0 : 1;
    if (UiRect* fill = fillRect.get()) {
        // The fill grows from the starting end: at t = 0.3 it covers 0 to 0.3, or 0.7 to 1 when
        // reversed.
        fill->anchorMin[axis] = reversed ? 1.0f - t : 0.0f;
        fill->anchorMax[axis] = reversed ? 1.0f : t;
        fill->anchorMin[1 - axis] = 0.0f;
        fill->anchorMax[1 - axis] = 1.0f;
    }
    if (UiRect* handle = handleRect.get()) {
        float at = reversed ? 1.0f - t : t;
        // Equal anchors pin the handle to one point of the track.
        handle->anchorMin[axis] = handle->anchorMax[axis] = at;
        handle->anchorMin[1 - axis] = 0.0f;
        handle->anchorMax[1 - axis] = 1.0f;
    }
}

}  // namespace sl::ui

SL_REGISTER_COMPONENT(sl::ui::Slider, "Slider") {
    type.Enum<sl::ui::SliderDirection>(
        {{"LeftToRight", 0}, {"RightToLeft", 1}, {"BottomToTop", 2}, {"TopToBottom", 3}});
    using sl::ui::Slider;
    type.Base<sl::ui::Selectable>();
    SL_FIELD(fillRect);
    SL_FIELD(handleRect);
    SL_FIELD(direction);
    SL_FIELD(minValue);
    SL_FIELD(maxValue);
    SL_FIELD(wholeNumbers);
    // Content sets the starting value without calling handlers; it is held in range when read.
    type.Property("value", &Slider::value, &Slider::SetValueWithoutNotify);
    SL_FIELD(onValueChanged);
    // Unlike the property above, this calls the handlers when the value changes.
    type.Handler("SetValue", &Slider::SetValue);
}
