#include <effects/breakup/demo/moveLimit.h>

#include <engine/core/Transform.h>
#include <engine/core/TypeRegistry.h>

void moveLimit::OnFrame() {
    transform().SetLocalPosition(glm::clamp(transform().localPosition(), MinRange, MaxRange));
}

SL_REGISTER_COMPONENT(moveLimit, "moveLimit") {
    SL_FIELD(MinRange);
    SL_FIELD(MaxRange);
}
