/*
 * pending_ holds the id of the one running countdown, and DestroyLater clears it before the object
 * that owns the field is destroyed.
 */
#include <effects/breakup/selfDestroy.h>

#include <engine/core/Engine.h>
#include <engine/core/TypeRegistry.h>

namespace breakup {

void selfDestroy::OnEnable() {
    // Switching it on again starts the count again.
    if (pending_)
        StopCoroutine(pending_);
    pending_ = StartCoroutine(DestroyLater());
}

sl::Routine selfDestroy::DestroyLater() {
    co_await sl::WaitGameSeconds(delayInSecond);
    pending_ = 0;
    engine().Destroy(&object());
}

}  // namespace breakup

SL_REGISTER_COMPONENT(breakup::selfDestroy, "selfDestroy") {
    SL_FIELD(delayInSecond);
}
