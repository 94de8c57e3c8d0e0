#pragma once
#include <engine/physics/Collider.h>

namespace sl {

// A capsule along the local `direction` axis (0 = X, 1 = Y, 2 = Z): `height` m end to end,
// caps included, and `radius` m.
class CapsuleCollider : public Collider {
  public:
    float radius = 0.5f;
    float height = 2.0f;
    int direction = 1;

    ShapeDesc Describe() const override;
};

}  // namespace sl
