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
    type.Field("size", &BoxCollider::size);
}

}  // namespace sl
