#pragma once
// The base of every collider. A collider belongs to the nearest enabled Rigidbody on its object or
// an ancestor (several colliders make one compound body); without one it is static. A trigger
// collider takes no part in contacts and reports what enters it instead (OnTriggerEntered on every
// component of its object, once per entry).
//
// Field changes made at run time: a collider on a body picks them up at the next physics step. A
// static collider picks them up when it moves, when it is switched on again, or after Refresh():
// courses have hundreds of static colliders, and only their transforms are watched every step.
#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include <engine/core/Component.h>

namespace sl {

class Rigidbody;
namespace physics_detail {
struct ColliderEntry;
class World;
}  // namespace physics_detail

enum class ShapeKind : uint8_t { Box, Sphere, Capsule, Mesh };

// What a collider asks the world to build; plain values so that the world can see changes.
struct ShapeDesc {
    ShapeKind kind = ShapeKind::Box;
    glm::vec3 size{1.0f};  // box: full edge lengths, m
    float radius = 0.5f;   // sphere, capsule: m
    float height = 2.0f;   // capsule: end to end including the caps, m
    int axis = 1;          // capsule: 0 = X, 1 = Y, 2 = Z
    bool convex = false;   // mesh: use the convex hull (always so on moving bodies)
    uint64_t meshVersion = 0;
    const std::vector<glm::vec3>* vertices = nullptr;  // mesh
    const std::vector<uint32_t>* indices = nullptr;    // mesh: triangle list

    bool SameAs(const ShapeDesc& o) const {
        return kind == o.kind && size == o.size && radius == o.radius && height == o.height &&
               axis == o.axis && convex == o.convex && meshVersion == o.meshVersion &&
               vertices == o.vertices && indices == o.indices;
    }
};

class Collider : public Component {
  public:
    ~Collider() override;

    bool isTrigger = false;
    glm::vec3 center{0.0f};   // m, in the object's local space
    float friction = 0.6f;    // Coulomb coefficient; 0 slides like ice
    float bounciness = 0.0f;  // restitution, 0 (dead) to 1 (elastic)

    // A static collider's changed fields take effect at the next step (see above).
    void Refresh();

    // The body this collider is part of, or null while it is static or outside the world.
    Rigidbody* attachedRigidbody() const;
    bool inWorld() const { return entry_ != nullptr; }

    virtual ShapeDesc Describe() const = 0;

    void OnEnable() override;
    void OnDisable() override;

  private:
    friend class physics_detail::World;
    physics_detail::ColliderEntry* entry_ = nullptr;
    bool registered_ = false;
    size_t worldSlot_ = 0;  // index in the world's list of registered colliders
};

}  // namespace sl
