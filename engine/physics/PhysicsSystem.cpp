/*
 * Connects an engine to the physics world and offers ray casts and gravity through static
 * functions that need only the engine. The system owns the world: it builds it, makes itself known
 * to the engine, then enrols components that are already enabled. Simulation and event delivery
 * are separate calls, with delivery after the step. The static functions look the system up anew
 * each time and fall back to a miss or the default gravity without one.
 */
#include <engine/physics/PhysicsSystem.h>

#include <algorithm>

#include <engine/core/TypeRegistry.h>
#include <engine/physics/Collider.h>
#include <engine/physics/Rigidbody.h>
#include <engine/physics/internal/World.h>

namespace sl {

PhysicsSystem::PhysicsSystem(Engine& engine, const PhysicsSettings& settings)
    : engine_(engine), settings_(settings) {
    // The floor keeps the sub-step length above zero: a setting of 0 becomes 0.0001 s.
    settings_.maxSubStep = std::max(settings_.maxSubStep, 1e-4f);
    world_ = std::make_unique<physics_detail::World>(engine, settings_);
    engine.Provide<PhysicsSystem>(this);
    engine.AddSystem(this);
    // Components that came into being before the system join now.
    engine.ForEachComponent([&](Component& c) {
        // Disabled components are left out here; a Rigidbody registers itself later in OnEnable.
        if (!c.isActiveAndEnabled())
            return;
        if (auto* r = dynamic_cast<Rigidbody*>(&c))
            world_->Register(*r);
        if (auto* col = dynamic_cast<Collider*>(&c))
            world_->Register(*col);
    });
}

PhysicsSystem::~PhysicsSystem() {
    // Like every system, it goes before its engine.
    engine_.RemoveSystem(this);
    // Another system may have taken the slot since, and its entry must stay.
    if (engine_.Get<PhysicsSystem>() == this)
        engine_.Provide<PhysicsSystem>(nullptr);
    // The world goes last, once a lookup through the engine can no longer lead to it.
    world_.reset();
}

void PhysicsSystem::OnPhysicsStep(float stepSeconds) {
    world_->Step(stepSeconds);
}

void PhysicsSystem::OnPhysicsStepDone() {
    world_->DeliverEvents();
}

void PhysicsSystem::OnSceneLoaded(const std::string&) {
    // Colliders of hidden objects (the next checkpoint) join in play: their entries are made now.
    size_t waiting = 0;
    engine_.ForEachComponent([&](Component& c) {
        if (!c.isActiveAndEnabled() && dynamic_cast<Collider*>(&c))
            ++waiting;
    });
    world_->ReserveColliderEntries(waiting);
}

bool PhysicsSystem::Raycast(const RaycastQuery& query, RaycastHit* hit) {
    // Scene changes made since the last step are taken in first, so that the ray does not test
    // outdated poses.
    world_->SyncIn();
    return world_->Raycast(query, hit);
}

glm::vec3 PhysicsSystem::gravity() const {
    return world_->gravity();
}

void PhysicsSystem::SetGravity(const glm::vec3& gravity) {
    settings_.gravity = gravity;
    world_->SetGravity(gravity);
}

void PhysicsSystem::SetMaxSubStep(float seconds) {
    // The same floor as in the constructor; the clamped value, not the argument, goes on to the
    // world.
    settings_.maxSubStep = std::max(seconds, 1e-4f);
    world_->SetMaxSubStep(settings_.maxSubStep);
}

PhysicsStats PhysicsSystem::stats() const {
    return world_->stats();
}

// ---------------------------------------------------------------------------------------------
// The facade

Object* RaycastHit::object() const {
    return collider ? &collider->object() : nullptr;
}

bool Physics::Raycast(Engine& engine, const glm::vec3& origin, const glm::vec3& direction,
                      float maxDistance, LayerMask layerMask, RaycastHit* hit) {
    RaycastQuery q;
    q.origin = origin;
    q.direction = direction;
    q.maxDistance = maxDistance;
    q.layerMask = layerMask;
    return Raycast(engine, q, hit);
}

bool Physics::Raycast(Engine& engine, const RaycastQuery& query, RaycastHit* hit) {
    PhysicsSystem* s = engine.Get<PhysicsSystem>();
    return s && s->Raycast(query, hit);
}

glm::vec3 Physics::gravity(Engine& engine) {
    PhysicsSystem* s = engine.Get<PhysicsSystem>();
    return s ? s->gravity() : glm::vec3(0.0f, kDefaultGravity, 0.0f);
}

void Physics::SetGravity(Engine& engine, const glm::vec3& gravity) {
    if (PhysicsSystem* s = engine.Get<PhysicsSystem>())
        s->SetGravity(gravity);
}

}  // namespace sl
