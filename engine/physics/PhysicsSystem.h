#pragma once
// The physics world as an engine system. Add one to the engine (app start-up, test fixtures);
// colliders and bodies find it themselves, those that existed before it included.
//
// Per engine physics step (OnPhysicsStep, after the components' own per-step calls):
//   1. scene -> world: bodies and colliders enabled or disabled since the last step join or leave,
//      changed fields apply, transforms moved by game code teleport their bodies;
//   2. the step: exactly `stepSeconds` of simulation, cut into equal internal sub-steps no longer
//      than `maxSubStep` (stability of fast cars); forces, kinematic moves and vehicles apply in
//      every sub-step;
//   3. world -> scene: moving bodies write their poses back.
// OnPhysicsStepDone then reports, in a fixed order, triggers entered and new collisions.
#include <cstdint>
#include <memory>

#include <glm/glm.hpp>

#include <engine/core/Engine.h>
#include <engine/physics/Physics.h>

namespace sl {

namespace physics_detail {
class World;
}

struct PhysicsSettings {
    glm::vec3 gravity{0.0f, Physics::kDefaultGravity, 0.0f};  // m/s²
    float maxSubStep = 1.0f / 100.0f;                         // s
    int solverIterations = 10;
};

struct PhysicsStats {
    uint64_t steps = 0;     // engine physics steps simulated
    uint64_t subSteps = 0;  // internal Bullet steps
    float lastStepSeconds = 0.0f;
    int bodies = 0;           // rigid bodies in the world
    int staticColliders = 0;  // colliders without a body
    int triggerEvents = 0;    // reported in the last step
    int collisionEvents = 0;
};

class PhysicsSystem final : public EngineSystem {
  public:
    explicit PhysicsSystem(Engine& engine, const PhysicsSettings& settings = {});
    ~PhysicsSystem() override;
    PhysicsSystem(const PhysicsSystem&) = delete;
    PhysicsSystem& operator=(const PhysicsSystem&) = delete;

    // The engine's system is `engine.Get<PhysicsSystem>()`.

    SystemPhase phase() const override { return SystemPhase::Simulation; }
    void OnPhysicsStep(float stepSeconds) override;
    void OnPhysicsStepDone() override;
    void OnSceneLoaded(const std::string& name) override;

    bool Raycast(const RaycastQuery& query, RaycastHit* hit);
    glm::vec3 gravity() const;
    void SetGravity(const glm::vec3& gravity);
    const PhysicsSettings& settings() const { return settings_; }
    void SetMaxSubStep(float seconds);
    PhysicsStats stats() const;

    physics_detail::World& world() { return *world_; }

  private:
    Engine& engine_;
    PhysicsSettings settings_;
    std::unique_ptr<physics_detail::World> world_;
};

}  // namespace sl
