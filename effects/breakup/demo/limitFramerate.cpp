/*
 * Passes fps to the platform once, at creation; a later change to the field isn't passed on.
 */
#include <effects/breakup/demo/limitFramerate.h>

#include <engine/app/Platform.h>
#include <engine/core/TypeRegistry.h>

namespace breakup {

void limitFramerate::OnCreate() {
    sl::Platform::Of(engine()).SetTargetFrameRate(fps);
}

}  // namespace breakup

SL_REGISTER_COMPONENT(breakup::limitFramerate, "limitFramerate") {
    SL_FIELD(fps);
}
