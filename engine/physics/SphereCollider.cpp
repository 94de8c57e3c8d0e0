/*
 * Hands physics a sphere shape holding the collider's unscaled radius, and registers the type with
 * that field.
 */
#include <engine/physics/SphereCollider.h>

#include <engine/core/TypeRegistry.h>

namespace sl {

ShapeDesc SphereCollider::Describe() const {
    ShapeDesc d;
    d.kind = ShapeKind::Sphere;
    d.radius = radius;
    return d;
}

SL_REGISTER_COMPONENT(SphereCollider, "SphereCollider") {
    type.Base<Collider>();
    SL_FIELD(radius);
}

}  // namespace sl
