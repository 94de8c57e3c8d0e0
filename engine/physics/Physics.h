#pragma once
// engine/physics: rigid bodies, colliders, trigger volumes, collision reports, ray casts and the
// raycast vehicle, simulated with Bullet. It owns the physics world and keeps it in step with the
// scene: one simulation step per engine physics step, of exactly the engine's step length.
// Rules of the module:
//   - Bullet stays inside: no Bullet type appears in these headers; other modules see components,
//     plain structs and glm types only.
//   - Deterministic: results depend only on the scene, the calls made and the step lengths; no
//     wall clock, no iteration over unordered containers, no addresses in any ordering.
//   - Scene transforms are the truth between steps: a game move of a body's transform teleports
//     the body; after a step the bodies write their poses back.
//   - Only objects active in the hierarchy take part; enabling and disabling add and remove them.
#include <cstdint>
#include <limits>

#include <glm/glm.hpp>

namespace sl {

class Collider;
class Engine;
class Object;
class Rigidbody;

// Which colliders a ray cast considers: bit n set = objects on layer n.
using LayerMask = uint32_t;

struct RaycastHit {
    glm::vec3 point{0.0f};   // world, m
    glm::vec3 normal{0.0f};  // world, unit, facing the ray
    float distance = 0.0f;   // m from the origin
    Collider* collider = nullptr;
    Rigidbody* rigidbody = nullptr;  // the body the collider belongs to; null for static colliders
    Object* object() const;          // the collider's object
};

struct RaycastQuery {
    glm::vec3 origin{0.0f};
    glm::vec3 direction{0.0f, -1.0f, 0.0f};  // need not be unit length
    float maxDistance = std::numeric_limits<float>::infinity();
    LayerMask layerMask = ~LayerMask{0};
    // Trigger volumes are not ground: they are skipped unless asked for.
    bool hitTriggers = false;
    // The colliders of this body are skipped (a car looking past itself).
    const Rigidbody* ignore = nullptr;
};

// The game-facing queries and world settings of an engine. Without a PhysicsSystem in it every
// query misses.
class Physics {
  public:
    static constexpr LayerMask kAllLayers = ~LayerMask{0};
    static constexpr LayerMask kDefaultRaycastLayers = kAllLayers;
    static constexpr float kDefaultGravity = -9.81f;

    // The closest collider along the ray within maxDistance. Colliders that contain the origin
    // (box, sphere, capsule) are not hit, so a ray cast from inside a car finds what is below it.
    static bool Raycast(Engine& engine, const glm::vec3& origin, const glm::vec3& direction,
                        float maxDistance = std::numeric_limits<float>::infinity(),
                        LayerMask layerMask = kDefaultRaycastLayers, RaycastHit* hit = nullptr);
    static bool Raycast(Engine& engine, const RaycastQuery& query, RaycastHit* hit = nullptr);

    static glm::vec3 gravity(Engine& engine);
    static void SetGravity(Engine& engine, const glm::vec3& gravity);
};

}  // namespace sl
