/*
 * Clamps the object's local position to the box each frame, axis by axis: by default 8 becomes 6.
 */
#include <effects/breakup/demo/moveLimit.h>

#include <engine/core/Transform.h>
#include <engine/core/TypeRegistry.h>

namespace breakup {

void moveLimit::OnFrame() {
    transform().SetLocalPosition(glm::clamp(transform().localPosition(), MinRange, MaxRange));
}

}  // namespace breakup

SL_REGISTER_COMPONENT(breakup::moveLimit, "moveLimit") {
    SL_FIELD(MinRange);
    SL_FIELD(MaxRange);
}
