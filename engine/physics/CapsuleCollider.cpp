#include <engine/physics/CapsuleCollider.h>

#include <engine/core/TypeRegistry.h>

namespace sl {

ShapeDesc CapsuleCollider::Describe() const {
    ShapeDesc d;
    d.kind = ShapeKind::Capsule;
    d.radius = radius;
    d.height = height;
    d.axis = direction;
    return d;
}

SL_REGISTER_COMPONENT(CapsuleCollider, "CapsuleCollider") {
    type.Base<Collider>();
    type.Field("radius", &CapsuleCollider::radius);
    type.Field("height", &CapsuleCollider::height);
    type.Field("direction", &CapsuleCollider::direction);
}

}  // namespace sl
