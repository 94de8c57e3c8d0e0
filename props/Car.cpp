/*
 * Moves a hidden car towards its target until it touches the ramp, then shows it and throws it on.
 * The first frame collects the renderers and the trail that the collision later works on. All the
 * handles are checked before use, so a course may leave any of them unset.
 */
#include <props/Car.h>

#include <engine/core/Engine.h>
#include <engine/core/TypeRegistry.h>
#include <engine/physics/Rigidbody.h>
#include <engine/render/MeshRenderer.h>
#include <engine/render/TrailRenderer.h>

sl::Rigidbody* Car::body() const {
    return object().GetComponent<sl::Rigidbody>();
}

void Car::OnFirstFrame() {
    renderers.clear();
    for (sl::MeshRenderer* r : object().GetComponentsInChildren<sl::MeshRenderer>()) {
        renderers.emplace_back(r);
        r->SetEnabled(false);
    }
    if (ExplosionParticle)
        ExplosionParticle->SetActive(false);
    if (carlights)
        carlights->SetActive(false);
    trailRenderer = object().GetComponentInChildren<sl::TrailRenderer>();
}

void Car::OnPhysicsStep() {
    sl::Rigidbody* rb = body();
    if (!rb || !target)
        return;
    glm::vec3 position = transform().position();
    glm::vec3 toward = target->transform().position() - position;
    // At the target there is no direction to drive in (and normalising would give NaN).
    if (glm::dot(toward, toward) < 1e-10f)
        return;
    glm::vec3 direction = glm::normalize(toward);
    // The distance is per physics step: at moveSpeed 10 and a step of 0.02 s the body moves 0.2 m.
    rb->MovePosition(position + direction * moveSpeed * engine().time().physicsStepLength());
}

void Car::OnCollisionEntered(sl::Object& other) {
    // No first hit is remembered, so each new contact with the ramp gives another impulse.
    if (other.name() != kRampName)
        return;
    for (auto& r : renderers) {
        if (r)
            r->SetEnabled(true);
    }
    if (carlights)
        carlights->SetActive(true);
    if (sl::Rigidbody* rb = body(); rb && target) {
        // The 2 m are added before normalising, so they tilt the throw without strengthening it. A
        // target 2 m ahead on the level gives 45 degrees upwards, still of size moveSpeed.
        glm::vec3 toward =
            (target->transform().position() - transform().position()) + glm::vec3(0.0f, 2.0f, 0.0f);
        if (glm::dot(toward, toward) > 1e-10f) {
            rb->AddForce(glm::normalize(toward) * moveSpeed, sl::ForceMode::Impulse);
        }
    }
    if (ExplosionParticle)
        ExplosionParticle->SetActive(true);
    if (trailRenderer) {
        trailRenderer->startWidth = 2.0f;
        trailRenderer->endWidth = 1.0f;
    }
}

SL_REGISTER_COMPONENT(Car, "Car") {
    SL_FIELD(target);
    SL_FIELD(moveSpeed);
    SL_FIELD(ExplosionParticle);
    SL_FIELD(carlights);
}
