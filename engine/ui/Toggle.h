#pragma once
// An on/off switch. A click flips it; every change of isOn (by click or SetIsOn) calls the
// onValueChanged entries with the new value, then the listeners. The `graphic` (a check mark)
// shows while it is on.
#include <functional>
#include <vector>

#include <engine/core/Handle.h>
#include <engine/ui/Selectable.h>
#include <engine/ui/UiCall.h>

namespace sl::ui {

class Toggle : public Selectable {
  public:
    Handle<Graphic> graphic;
    std::vector<UiCall> onValueChanged;

    bool isOn() const { return isOn_; }
    // Calls the handlers when the value changes.
    void SetIsOn(bool on);
    void SetIsOnWithoutNotify(bool on) { isOn_ = on; }
    void Flip() { SetIsOn(!isOn_); }

    void AddListener(std::function<void(bool)> listener) {
        listeners_.push_back(std::move(listener));
    }
    void RemoveAllListeners() { listeners_.clear(); }

    void OnClick() override { Flip(); }
    void UpdateLook() override;

  private:
    bool isOn_ = true;
    std::vector<std::function<void(bool)>> listeners_;
};

}  // namespace sl::ui
