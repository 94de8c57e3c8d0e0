/*
 * Describes the box to the physics world by its edge lengths and registers size as a field beside
 * those of Collider.
 */
#include <engine/physics/BoxCollider.h>

#include <engine/core/TypeRegistry.h>

namespace sl {

ShapeDesc BoxCollider::Describe() const {
    ShapeDesc d;
    d.kind = ShapeKind::Box;
    d.size = size;
    return d;
}

SL_REGISTER_COMPONENT(BoxCollider, "BoxCollider") {
    type.Base<Collider>();
    SL_FIELD(size);
}

}  // namespace sl
