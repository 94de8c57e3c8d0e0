/*
 * OnEnable starts getStartPosition, which runs the whole sequence: Snapshot records world
 * positions by particle id, the shift is fixed after the delay, then Steer rewrites velocities
 * once a frame until the system is gone or empty. Positions are only read, so the particle system
 * still does the moving. Both steps use m_Particles as their working copy of the live particles.
 */
#include <effects/breakup/particleHomecoming.h>

#include <algorithm>

#include <engine/core/Engine.h>
#include <engine/core/TypeRegistry.h>

namespace breakup {

namespace {

// Keeps the direction: (6, 8, 0) with a limit of 5 has length 10 and becomes (3, 4, 0). A zero
// vector returns early, so the division below never sees length 0.
glm::vec3 ClampLength(const glm::vec3& v, float maxLength) {
    float len = glm::length(v);
    if (len <= maxLength || len <= 0.0f)
        return v;
    return v * (maxLength / len);
}

}  // namespace

glm::vec3 particleHomecoming::SteeredVelocity(const glm::vec3& start, const glm::vec3& position,
                                              const glm::vec3& velocity, float seconds) const {
    // The wanted velocity shrinks with the remaining distance, so a particle slows down as it
    // nears its place. With speed 10 and 2 units to go it is 20; after 0.25 seconds a resting
    // particle gets a quarter of that, 5. From one second on, the old velocity no longer counts.
    glm::vec3 wanted = (start - position + positionDiff) * speed;
    float k = std::clamp(seconds, 0.0f, 1.0f);
    return ClampLength(velocity + (wanted - velocity) * k, std::max(maxSpeed, 0.0f));
}

void particleHomecoming::OnEnable() {
    m_System = object().GetComponent<sl::ParticleSystem>();
    m_Particles.assign(m_System ? static_cast<size_t>(std::max(m_System->main.maxParticles, 0)) : 0,
                       {});
    steering_ = false;
    StartCoroutine(getStartPosition());
}

void particleHomecoming::OnDisable() {
    StopAllCoroutines();
    steering_ = false;
}

void particleHomecoming::Snapshot() {
    startPosition.clear();
    startId.clear();
    startIndex_.clear();
    numParticlesAlive = 0;
    sl::ParticleSystem* system = m_System.get();
    if (!system)
        return;
    m_Particles.resize(static_cast<size_t>(std::max(system->main.maxParticles, 0)));
    numParticlesAlive = system->GetParticles(m_Particles);
    glm::mat4 toWorld = system->simulationToWorld();
    for (int k = 0; k < numParticlesAlive; ++k) {
        const sl::Particle& p = m_Particles[static_cast<size_t>(k)];
        startPosition.push_back(glm::vec3(toWorld * glm::vec4(p.position, 1.0f)));
        startId.push_back(p.id);
        startIndex_[p.id] = static_cast<size_t>(k);
    }
}

void particleHomecoming::Steer() {
    sl::ParticleSystem* system = m_System.get();
    glm::mat4 toWorld = system->simulationToWorld();
    glm::mat4 toSim = glm::inverse(toWorld);
    // The 3x3 part leaves out the translation, which must not be added to a velocity.
    glm::mat3 dirToWorld(toWorld), dirToSim(toSim);
    int n = system->GetParticles(m_Particles);
    for (int k = 0; k < n; ++k) {
        sl::Particle& p = m_Particles[static_cast<size_t>(k)];
        auto it = startIndex_.find(p.id);
        if (it == startIndex_.end())
            continue;  // born after the snapshot
        glm::vec3 world = glm::vec3(toWorld * glm::vec4(p.position, 1.0f));
        glm::vec3 v = SteeredVelocity(startPosition[it->second], world, dirToWorld * p.velocity, t);
        p.velocity = dirToSim * v;
    }
    system->SetParticles(m_Particles.data(), n);
}

sl::Routine particleHomecoming::getStartPosition() {
    co_await sl::WaitGameSeconds(0.05);
    Snapshot();
    co_await sl::WaitGameSeconds(homingDelay);
    t = 0.0f;
    // Without teleport the shift below comes out as zero and particles return to where they were.
    // With it, a set target object overrides newPositionVector.
    if (!teleport) {
        newPositionVector = transform().position();
    } else if (sl::Object* target = newPositionTransform.get()) {
        newPositionVector = target->transform().position();
    }
    positionDiff = newPositionVector - transform().position();
    steering_ = true;
    for (;;) {
        // Checked before each Steer, which uses the system without a null test of its own.
        sl::ParticleSystem* system = m_System.get();
        if (!system || system->particleCount() == 0)
            break;
        t += engine().time().deltaTime();
        Steer();
        co_await sl::NextFrame();
    }
    steering_ = false;
}

}  // namespace breakup

SL_REGISTER_COMPONENT(breakup::particleHomecoming, "particleHomecoming") {
    SL_FIELD(speed);
    SL_FIELD(maxSpeed);
    SL_FIELD(homingDelay);
    SL_FIELD(teleport);
    SL_FIELD(newPositionVector);
    SL_FIELD(newPositionTransform);
}
