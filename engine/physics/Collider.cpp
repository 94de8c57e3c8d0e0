/*
 * Ties a collider's life to the physics world: enabling registers it, disabling or destruction
 * unregisters it, and Refresh passes on changed fields. Each of these looks up PhysicsSystem when
 * called and does nothing if the engine has none.
 */
#include <engine/physics/Collider.h>

#include <engine/core/Engine.h>
#include <engine/core/TypeRegistry.h>
#include <engine/physics/PhysicsSystem.h>
#include <engine/physics/internal/World.h>

namespace sl {

Collider::~Collider() {
    if (registered_) {
        if (PhysicsSystem* s = engine().Get<PhysicsSystem>())
            s->world().Unregister(*this);
    }
}

void Collider::OnEnable() {
    if (PhysicsSystem* s = engine().Get<PhysicsSystem>())
        s->world().Register(*this);
}

void Collider::OnDisable() {
    if (PhysicsSystem* s = engine().Get<PhysicsSystem>())
        s->world().Unregister(*this);
}

void Collider::Refresh() {
    // A collider that is not registered has nothing in the world to update.
    if (!registered_)
        return;
    if (PhysicsSystem* s = engine().Get<PhysicsSystem>())
        s->world().Refresh(*this);
}

Rigidbody* Collider::attachedRigidbody() const {
    // A missing entry means it is outside the world, a missing body that it is static; both give
    // null.
    return entry_ && entry_->body ? entry_->body->rigidbody : nullptr;
}

SL_REGISTER_COMPONENT(Collider, "Collider") {
    SL_FIELD(isTrigger);
    SL_FIELD(center);
    SL_FIELD(friction);
    SL_FIELD(bounciness);
    type.Handler("Refresh", &Collider::Refresh);
}

}  // namespace sl
