#include <game/PanelToggle.h>

#include <engine/core/Object.h>
#include <engine/core/TypeRegistry.h>

SL_REGISTER_COMPONENT(PanelToggle, "PanelToggle") {
    type.Handler("Show", &PanelToggle::Show);
    type.Handler("Hide", &PanelToggle::Hide);
}

void PanelToggle::Show() {
    object().SetActive(true);
}
void PanelToggle::Hide() {
    object().SetActive(false);
}
