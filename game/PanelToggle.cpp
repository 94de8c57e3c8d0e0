/*
 * Registers Show and Hide as named handlers that switch the component's own object on and off.
 */
#include <game/PanelToggle.h>

#include <engine/core/Object.h>
#include <engine/core/TypeRegistry.h>

SL_REGISTER_COMPONENT(game::PanelToggle, "PanelToggle") {
    type.Handler("Show", &game::PanelToggle::Show);
    type.Handler("Hide", &game::PanelToggle::Hide);
}

namespace game {

void PanelToggle::Show() {
    object().SetActive(true);
}
void PanelToggle::Hide() {
    object().SetActive(false);
}

}  // namespace game
