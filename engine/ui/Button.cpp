/*
 * Runs a button's click: the onClick entries first, then a copy of the listeners, so one removed
 * during the click still runs this time.
 */
#include <engine/ui/Button.h>

#include <engine/core/Object.h>
#include <engine/core/TypeRegistry.h>

namespace sl::ui {

void Button::Click() {
    InvokeAll(onClick, Value(), "button '" + object().Path() + "'");
    auto listeners = listeners_;  // a listener may add or remove listeners
    for (auto& l : listeners) l();
}

}  // namespace sl::ui

SL_REGISTER_COMPONENT(sl::ui::Button, "Button") {
    type.Base<sl::ui::Selectable>();
    SL_FIELD(onClick);
    type.Handler("Click", &sl::ui::Button::Click);
}
