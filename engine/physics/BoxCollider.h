#pragma once
#include <engine/physics/Collider.h>

namespace sl {

// A box of `size` (full edge lengths, m, before the object's scale) around `center`.
class BoxCollider : public Collider {
  public:
    glm::vec3 size{1.0f};

    ShapeDesc Describe() const override;
};

}  // namespace sl
