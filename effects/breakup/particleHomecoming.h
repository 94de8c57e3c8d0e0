#pragma once
// Sits on the break-up effect's particle-system template. Once switched on it takes a snapshot of
// where the live particles are, waits `homingDelay`, then steers each of them back to that place
// (shifted to a new position when `teleport` is on): this is what makes a broken-up target re-form.
//
// Particles are paired with their snapshot positions by their stable id, not by buffer place, so a
// particle that dies after the snapshot never hands its position to another one; particles born
// after the snapshot are left alone. Switching the component off ends the steering.
#include <cstdint>
#include <unordered_map>
#include <vector>

#include <glm/glm.hpp>

#include <engine/core/Component.h>
#include <engine/core/Handle.h>
#include <engine/core/Object.h>
#include <engine/render/ParticleSystem.h>

namespace breakup {

struct TestAccess;

class particleHomecoming : public sl::Component {
  public:
    float speed = 10.0f;     // 1/s: position error (world units) to velocity (units a second)
    float maxSpeed = 50.0f;  // units a second
    float homingDelay = 1.0f;
    bool teleport = false;
    glm::vec3 newPositionVector{0.0f};
    sl::Handle<sl::Object> newPositionTransform;

    // Whether steering has begun (after the snapshot and the delay).
    bool steering() const { return steering_; }

    // The velocity steering gives a particle at `position` moving at `velocity`, whose start
    // position is `start`, after `seconds` of steering.
    glm::vec3 SteeredVelocity(const glm::vec3& start, const glm::vec3& position,
                              const glm::vec3& velocity, float seconds) const;

    void OnEnable() override;
    void OnDisable() override;

    sl::Routine getStartPosition();

  private:
    friend struct TestAccess;  // tests/effects/breakup/TestAccess.h

    sl::Handle<sl::ParticleSystem> m_System;
    std::vector<sl::Particle> m_Particles;
    std::vector<glm::vec3> startPosition;  // world positions at the snapshot, in buffer order
    std::vector<uint32_t> startId;         // the particle each entry of startPosition belongs to
    int numParticlesAlive = 0;

    // Seconds since steering began, and the shift applied to every start position.
    float t = 0.0f;
    glm::vec3 positionDiff{0.0f};

    void Snapshot();
    void Steer();

    std::unordered_map<uint32_t, size_t> startIndex_;
    bool steering_ = false;
};

}  // namespace breakup
