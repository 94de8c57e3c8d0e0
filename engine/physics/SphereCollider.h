#pragma once
#include <engine/physics/Collider.h>

namespace sl {

// A sphere of `radius` (m) around `center`; the largest axis of the object's scale applies.
class SphereCollider : public Collider {
  public:
    float radius = 0.5f;

    ShapeDesc Describe() const override;
};

}  // namespace sl
