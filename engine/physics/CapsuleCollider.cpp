/*
 * Describes the capsule to the physics world and registers its three fields beside those of
 * Collider.
 */
#include <engine/physics/CapsuleCollider.h>

#include <engine/core/TypeRegistry.h>

namespace sl {

ShapeDesc CapsuleCollider::Describe() const {
    // Members not set here keep their defaults, so SameAs reacts to these fields only.
    ShapeDesc d;
    d.kind = ShapeKind::Capsule;
    d.radius = radius;
    d.height = height;
    d.axis = direction;
    return d;
}

SL_REGISTER_COMPONENT(CapsuleCollider, "CapsuleCollider") {
    type.Base<Collider>();
    SL_FIELD(radius);
    SL_FIELD(height);
    SL_FIELD(direction);
}

}  // namespace sl
