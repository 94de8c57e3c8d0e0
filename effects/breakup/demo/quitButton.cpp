#include <effects/breakup/demo/quitButton.h>

#include <engine/app/Platform.h>
#include <engine/core/TypeRegistry.h>

void quitButton::quit() {
    sl::Platform::Quit();
}

SL_REGISTER_COMPONENT(quitButton, "quitButton") {
    type.Handler("quit", &quitButton::quit);
}
