#include <effects/breakup/demo/limitFramerate.h>

#include <engine/app/Platform.h>
#include <engine/core/TypeRegistry.h>

void limitFramerate::OnCreate() {
    sl::Platform::SetTargetFrameRate(fps);
}

SL_REGISTER_COMPONENT(limitFramerate, "limitFramerate") {
    SL_FIELD(fps);
}
