/*
 * The first frame starts a coroutine that waits, then looks for the filter and enables it; an
 * object without the filter is left as it is.
 */
#include <effects/breakup/effectController.h>

#include <engine/core/Object.h>
#include <engine/core/TypeRegistry.h>
#include <kit/camfilter/ColorFlash.h>

namespace breakup {

void effectController::OnFirstFrame() {
    StartCoroutine(SwitchFilterOn());
}

sl::Routine effectController::SwitchFilterOn() {
    co_await sl::WaitRealSeconds(kDelaySeconds);
    if (auto* flash = object().GetComponent<sl::camfilter::ColorFlash>())
        flash->SetEnabled(true);
}

}  // namespace breakup

SL_REGISTER_COMPONENT(breakup::effectController, "effectController") {}
