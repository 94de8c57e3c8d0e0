/*
 * Stores the switch's state, tells the content's calls and then the listeners about a change, and
 * shows the check mark through its tint's alpha.
 */
#include <engine/ui/Toggle.h>

#include <engine/core/Object.h>
#include <engine/core/TypeRegistry.h>
#include <engine/ui/Graphic.h>

namespace sl::ui {

void Toggle::SetIsOn(bool on) {
    if (on == isOn_)
        return;
    // Stored before the calls, so handlers read the new state.
    isOn_ = on;
    InvokeAll(onValueChanged, Value(on), "toggle '" + object().Path() + "'");
    // Copied, as a listener may add or clear listeners during the loop.
    auto listeners = listeners_;
    for (auto& l : listeners) l(on);
}

void Toggle::UpdateLook() {
    Selectable::UpdateLook();
    if (Graphic* check = graphic.get())
        check->tint.a = isOn_ ? 1.0f : 0.0f;
}

}  // namespace sl::ui

SL_REGISTER_COMPONENT(sl::ui::Toggle, "Toggle") {
    using sl::ui::Toggle;
    type.Base<sl::ui::Selectable>();
    // Content sets the starting state without calling handlers.
    type.Property("isOn", &Toggle::isOn, &Toggle::SetIsOnWithoutNotify);
    SL_FIELD(graphic);
    SL_FIELD(onValueChanged);
    type.Handler("SetIsOn", &Toggle::SetIsOn);
    type.Handler("Flip", &Toggle::Flip);
}
