#include <frontend/BackKey.h>

#include <engine/core/Object.h>
#include <engine/core/TypeRegistry.h>
#include <engine/input/Input.h>
#include <engine/ui/Button.h>

SL_REGISTER_COMPONENT(BackKey, "BackKey") {
    SL_FIELD(button);
    SL_FIELD(blockers);
}

void BackKey::OnFrame() {
    if (pressed_ || !sl::Input::Of(engine()).GetKeyDown(sl::Key::Escape))
        return;
    for (const auto& blocker : blockers) {
        if (const sl::Object* b = blocker.get(); b && b->activeInHierarchy())
            return;
    }
    sl::Object* holder = button.get();
    auto* b = holder ? holder->GetComponent<sl::ui::Button>() : nullptr;
    if (!b || !b->IsInteractable())
        return;
    // The scene is on its way out: a second press would start a second load.
    pressed_ = true;
    b->Click();
}
