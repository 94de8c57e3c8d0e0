#pragma once
// A push button: a press inside it and a release inside it, while it is interactable, calls its
// onClick entries in order (set from content, see UiCall) and then the listeners code added.
#include <functional>
#include <vector>

#include <engine/ui/Selectable.h>
#include <engine/ui/UiCall.h>

namespace sl::ui {

class Button : public Selectable {
  public:
    std::vector<UiCall> onClick;

    void AddListener(std::function<void()> listener) { listeners_.push_back(std::move(listener)); }
    void RemoveAllListeners() { listeners_.clear(); }

    // Runs the click's calls now, whatever the button's state (PressButton checks that first).
    void Click();
    void OnClick() override { Click(); }

  private:
    std::vector<std::function<void()>> listeners_;
};

}  // namespace sl::ui
