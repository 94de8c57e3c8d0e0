/*
 * Forwards a call of the registered `quit` handler to the platform object that belongs to the
 * component's engine.
 */
#include <effects/breakup/demo/quitButton.h>

#include <engine/app/Platform.h>
#include <engine/core/TypeRegistry.h>

namespace breakup {

void quitButton::quit() {
    sl::Platform::Of(engine()).Quit();
}

}  // namespace breakup

SL_REGISTER_COMPONENT(breakup::quitButton, "quitButton") {
    type.Handler("quit", &breakup::quitButton::quit);
}
