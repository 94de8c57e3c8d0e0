#pragma once
// The base of UI controls a player presses (Button, Toggle, Slider). A tap goes to the control
// under the top-most raycast-target graphic at that point (the graphic's own object or its nearest
// ancestor with a control). A control that is not interactable ignores taps but still blocks what
// is behind it. Its target graphic shows the normal, pressed and disabled looks as a tint.
#include <cstdint>

#include <glm/vec2.hpp>

#include <engine/core/Color.h>
#include <engine/core/Component.h>
#include <engine/core/Handle.h>

namespace sl::ui {

class Graphic;

class Selectable : public Component {
  public:
    bool interactable = true;
    Handle<Graphic> targetGraphic;  // empty: the graphic on the control's own object
    Color normalColor = Color::White();
    Color pressedColor{0.78f, 0.78f, 0.78f, 1.0f};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};

    Graphic* graphic() const;
    // Held down by a pointer that is still over it.
    bool pressed() const { return pressCount_ > 0 && pointerInside_; }
    // Active, enabled and interactable: a tap would reach it.
    bool IsInteractable() const;

    // Pointer events (UiSystem). A press starts inside the control; a click is a release over the
    // same control, while it can still be pressed.
    virtual void OnPointerDown(glm::vec2 screenPoint) { (void)screenPoint; }
    virtual void OnDrag(glm::vec2 screenPoint) { (void)screenPoint; }
    virtual void OnClick() {}
    void PressBegan() {
        ++pressCount_;
        pointerInside_ = true;
    }
    void PressEnded() {
        if (pressCount_ > 0)
            --pressCount_;
    }
    void SetPointerInside(bool inside) { pointerInside_ = inside; }

    // Puts the look of the current state on the target graphic (each layout pass).
    virtual void UpdateLook();

    void OnDisable() override;

  private:
    int pressCount_ = 0;
    bool pointerInside_ = false;
    // The first graphic on the object, asked for at every layout: found again only when the
    // hierarchy's structure changed (components added, destroyed, switched).
    mutable Graphic* firstGraphic_ = nullptr;
    mutable uint64_t firstGraphicVersion_ = UINT64_MAX;
};

}  // namespace sl::ui
