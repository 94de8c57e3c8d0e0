#pragma once
// A value between minValue and maxValue, set by pressing or dragging along the slider. Every
// change (drag or SetValue) calls the onValueChanged entries with the new value, then the
// listeners. The fill rectangle stretches from the start to the value and the handle sits at the
// value; both are laid out inside their parents, which are the slider's track.
#include <functional>
#include <vector>

#include <engine/core/Handle.h>
#include <engine/ui/Selectable.h>
#include <engine/ui/UiCall.h>

namespace sl::ui {

class UiRect;

enum class SliderDirection { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

class Slider : public Selectable {
  public:
    Handle<UiRect> fillRect;
    Handle<UiRect> handleRect;
    SliderDirection direction = SliderDirection::LeftToRight;
    float minValue = 0.0f;
    float maxValue = 1.0f;
    bool wholeNumbers = false;
    std::vector<UiCall> onValueChanged;

    // Within min..max (and whole with wholeNumbers), however it was set.
    float value() const;
    void SetValue(float v);
    void SetValueWithoutNotify(float v) { value_ = v; }
    float normalizedValue() const;
    void SetNormalizedValue(float t);

    void AddListener(std::function<void(float)> listener) {
        listeners_.push_back(std::move(listener));
    }
    void RemoveAllListeners() { listeners_.clear(); }

    void OnPointerDown(glm::vec2 screenPoint) override { OnDrag(screenPoint); }
    void OnDrag(glm::vec2 screenPoint) override;
    void UpdateLook() override;

  private:
    float Clamp(float v) const;
    float value_ = 0.0f;
    std::vector<std::function<void(float)>> listeners_;
};

}  // namespace sl::ui
