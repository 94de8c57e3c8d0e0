/*
 * Adds the component types of the physics module to the registry the caller passes in, with one
 * call that names them together.
 */
#include <engine/physics/PhysicsModule.h>

#include <engine/physics/BoxCollider.h>
#include <engine/physics/CapsuleCollider.h>
#include <engine/physics/Collider.h>
#include <engine/physics/MeshCollider.h>
#include <engine/physics/Rigidbody.h>
#include <engine/physics/SphereCollider.h>

namespace sl {

void RegisterPhysics(Registry& registry) {
    registry.Add<sl::BoxCollider, sl::CapsuleCollider, sl::Collider, sl::MeshCollider,
                 sl::Rigidbody, sl::SphereCollider>();
}

}  // namespace sl
