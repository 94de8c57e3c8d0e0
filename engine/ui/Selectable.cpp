/*
 * Finds the graphic that shows a control's state and tints it. UpdateLook applies the current
 * state, and OnDisable resets both the press state and the tint.
 */
#include <engine/ui/Selectable.h>

#include <engine/core/Object.h>
#include <engine/core/StructureVersion.h>
#include <engine/core/TypeRegistry.h>
#include <engine/ui/Graphic.h>
#include <engine/ui/detail/ComponentKind.h>

namespace sl::ui {

Graphic* Selectable::graphic() const {
    if (Graphic* g = targetGraphic.get())
        return g;
    const uint64_t version = CurrentStructureVersion(engine());
    // The stored version starts at UINT64_MAX, so the first call searches. A null result is kept
    // too, and the plain pointer is trusted just until the structure changes.
    if (version != firstGraphicVersion_) {
        firstGraphic_ = detail::FirstGraphic(object());
        firstGraphicVersion_ = version;
    }
    return firstGraphic_;
}

bool Selectable::IsInteractable() const {
    return interactable && isActiveAndEnabled();
}

void Selectable::UpdateLook() {
    Graphic* g = graphic();
    if (!g)
        return;
    // Disabled is tested first, so it wins over a press still held.
    g->tint = !interactable ? disabledColor : pressed() ? pressedColor : normalColor;
}

void Selectable::OnDisable() {
    // Without this, a press cut short by disabling would still show when the control comes back.
    pressCount_ = 0;
    pointerInside_ = false;
    if (Graphic* g = graphic())
        g->tint = Color::White();
}

}  // namespace sl::ui

SL_REGISTER_COMPONENT(sl::ui::Selectable, "Selectable") {
    using sl::ui::Selectable;
    SL_FIELD(interactable);
    SL_FIELD(targetGraphic);
    SL_FIELD(normalColor);
    SL_FIELD(pressedColor);
    SL_FIELD(disabledColor);
}
