/*
 * Keeps a buffer of particles and steps it on the CPU. Simulate ages and moves the living first
 * and then, while the system plays, works out how many the rate and the bursts owe for the step;
 * these, and those asked for through Emit, are born in EmitOne. The clock, the emission remainder
 * and the random stream carry over from step to step, and Restart resets them when Play starts a
 * system that is not playing.
 */
#include <engine/render/ParticleSystem.h>

#include <algorithm>
#include <cmath>

#include <stb_perlin.h>

#include <engine/core/Engine.h>
#include <engine/core/Object.h>
#include <engine/render/MeshRenderer.h>
#include <engine/render/detail/Defaults.h>
#include <engine/render/detail/Registry.h>

namespace sl {

namespace {
// Made when an engine first sets its particles' gravity.
struct ParticleGravity {
    glm::vec3 value{0.0f, -9.81f, 0.0f};
};
}  // namespace

glm::vec3 ParticleSystem::Gravity(const Engine& engine) {
    const ParticleGravity* g = engine.Get<ParticleGravity>();
    return g ? g->value : ParticleGravity{}.value;
}
void ParticleSystem::SetGravity(Engine& engine, const glm::vec3& gravity) {
    engine.GetOrMake<ParticleGravity>().value = gravity;
}

namespace {
// A bijection on 32 bits, so distinct counters give distinct ids.
uint32_t Mix32(uint32_t x) {
    x ^= x >> 16;
    x *= 0x7feb352dU;
    x ^= x >> 15;
    x *= 0x846ca68bU;
    x ^= x >> 16;
    return x;
}

// Points are drawn in a cube and those outside the unit ball refused, as keeping the corners would
// favour the diagonals. Very short vectors are refused too, so the division stays well behaved.
glm::vec3 RandomUnit(Random& r) {
    for (int i = 0; i < 16; ++i) {
        glm::vec3 v(r.Range(-1.0f, 1.0f), r.Range(-1.0f, 1.0f), r.Range(-1.0f, 1.0f));
        float len2 = glm::dot(v, v);
        if (len2 > 1e-4f && len2 <= 1.0f)
            return v / std::sqrt(len2);
    }
    return {0, 1, 0};
}

}  // namespace

uint32_t ParticleSystem::NextId() {
    for (;;) {
        uint32_t id = Mix32(++idCounter_ ^ idSalt_);
        // 0 is skipped because SetParticles reads it as a request for a new id. Mix32 gives 0 only
        // for 0, so one more turn is enough.
        if (id != 0)
            return id;
    }
}

glm::mat4 ParticleSystem::simulationToWorld() const {
    return main.simulationSpace == ParticleSimulationSpace::Local ? transform().localToWorld()
                                                                  : glm::mat4(1.0f);
}

float ParticleSystem::HierarchyScale() const {
    // Absolute values keep a mirrored axis from giving a negative size or speed: a scale of (2,
    // -2, 5) gives 3.
    glm::vec3 s = glm::abs(transform().lossyScale());
    return (s.x + s.y + s.z) / 3.0f;
}

void ParticleSystem::Restart() {
    uint64_t seed =
        useAutoRandomSeed ? engine().seedRandom().NextU64() : static_cast<uint64_t>(randomSeed);
    random_.Seed(seed);
    // The multiplication comes before the shift, so the salt is the upper half of the 64-bit
    // product: seed 1 gives 0x9E3779B9.
    idSalt_ = static_cast<uint32_t>(seed * 0x9E3779B97F4A7C15ull >> 32);
    time_ = 0.0f;
    emitAccumulator_ = 0.0f;
    startPending_ = true;
    noiseTime_ = 0.0f;
}

namespace {
// Each particle system on `o` and below it, inactive ones too, but `self`; no list is made, as
// the finish's burst starts in the middle of play.
template <class Fn>
void ForEachUnder(const Object& o, const ParticleSystem* self, Fn&& fn) {
    for (const auto& c : o.components()) {
        auto* p = c->destroyPending() ? nullptr : dynamic_cast<ParticleSystem*>(c.get());
        // Only `self` is passed over; other systems on the same object are still visited.
        if (p && p != self)
            fn(*p);
    }
    for (Object* child : o.children()) ForEachUnder(*child, self, fn);
}
}  // namespace

void ParticleSystem::Play(bool withChildren) {
    // A system that is already playing keeps its clock and particles, but its children are still
    // told to play.
    if (!playing_) {
        Restart();
        playing_ = true;
        emitting_ = true;
    }
    if (withChildren) {
        // The walk already reaches every depth, so each child is told to leave its own children
        // alone.
        ForEachUnder(object(), this, [&](ParticleSystem& child) { child.Play(false); });
    }
}

void ParticleSystem::Stop(bool withChildren, ParticleStopBehavior behavior) {
    // Particles that are not cleared live on: Simulate ages and moves them before it looks at
    // playing_.
    playing_ = false;
    emitting_ = false;
    if (behavior == ParticleStopBehavior::StopEmittingAndClear)
        particles_.clear();
    if (withChildren) {
        ForEachUnder(object(), this, [&](ParticleSystem& child) { child.Stop(false, behavior); });
    }
}

void ParticleSystem::Clear(bool withChildren) {
    particles_.clear();
    if (withChildren) {
        ForEachUnder(object(), this, [&](ParticleSystem& child) { child.Clear(false); });
    }
}

void ParticleSystem::Emit(int count) {
    const float scale = HierarchyScale();
    // Born where the emitter is drawn (on a car between physics steps, see Transform); the same
    // for every particle of one emission.
    const glm::mat4 toWorld = transform().drawnLocalToWorld();
    for (int i = 0; i < count; ++i) EmitOne(scale, toWorld);
}

void ParticleSystem::EmitOne(float hierarchyScale, const glm::mat4& toWorld) {
    // A full buffer drops the new particle before any random number is drawn. A negative maximum
    // counts as 0.
    if (static_cast<int>(particles_.size()) >= std::max(0, main.maxParticles))
        return;
    const bool world = main.simulationSpace == ParticleSimulationSpace::World;
    glm::vec3 pos(0.0f), dir(0, 0, 1);
    bool positionInWorld = false;
    if (shape.enabled) {
        switch (shape.shapeType) {
            case ParticleShapeType::Box:
                pos = glm::vec3(random_.Range(-0.5f, 0.5f), random_.Range(-0.5f, 0.5f),
                                random_.Range(-0.5f, 0.5f)) *
                      shape.scale;
                dir = {0, 0, 1};
                break;
            case ParticleShapeType::Sphere: {
                glm::vec3 u = RandomUnit(random_);
                // The cube root spreads the particles evenly through the volume: a draw of 0.125
                // gives half the radius, and the inner half-radius ball holds an eighth of the
                // volume.
                pos = u * shape.radius * std::cbrt(random_.Value());
                dir = u;
                break;
            }
            case ParticleShapeType::MeshRenderer:
            case ParticleShapeType::SkinnedMeshRenderer: {
                MeshRenderer* mr = shape.meshRenderer.get();
                glm::vec3 p, n;
                // Drawn before the mesh is looked at, so the random stream moves on equally with
                // or without one. Without a surface the particle starts at the emitter's origin,
                // along +z.
                float a = random_.Value(), b = random_.Value(), c = random_.Value();
                if (mr && mr->mesh && mr->mesh->SampleSurface(std::min(a, 0.99999f), b, c, p, n)) {
                    const glm::mat4& m = mr->transform().localToWorld();
                    pos = glm::vec3(m * glm::vec4(p, 1.0f));
                    // The inverse transpose keeps normals square to the surface under uneven
                    // scale: with scale (2, 1, 1), (1, 1, 0) becomes (0.5, 1, 0) before
                    // normalising.
                    glm::vec3 wn = glm::transpose(glm::inverse(glm::mat3(m))) * n;
                    float len = glm::length(wn);
                    dir = len > 0.0f ? wn / len : glm::vec3(0, 1, 0);
                    positionInWorld = true;
                }
                break;
            }
        }
        if (shape.randomizeDirection > 0.0f) {
            glm::vec3 mixed = glm::mix(dir, RandomUnit(random_),
                                       std::clamp(shape.randomizeDirection, 0.0f, 1.0f));
            float len = glm::length(mixed);
            // Two nearly opposite directions can cancel out in the mix, which leaves nothing to
            // normalise, so a fresh one is drawn.
            dir = len > 1e-5f ? mixed / len : RandomUnit(random_);
        }
    }
    Particle p;
    p.startLifetime = std::max(1e-4f, main.startLifetime.Pick(random_));
    p.remainingLifetime = p.startLifetime;
    float speed = main.startSpeed.Pick(random_);
    p.size = main.startSize.Pick(random_);
    p.startColor = main.startColor;
    p.id = NextId();
    if (world) {
        // A point sampled from a mesh is in world space already, and the emitter's transform would
        // move it a second time.
        if (!positionInWorld) {
            pos = glm::vec3(toWorld * glm::vec4(pos, 1.0f));
            dir = glm::mat3(toWorld) * dir;
            float len = glm::length(dir);
            dir = len > 0.0f ? dir / len : glm::vec3(0, 0, 1);
        }
        // The direction was normalised, so the emitter's scale has to reach the speed here: at
        // scale 2, a speed of 5 becomes 10. In local space simulationToWorld carries the scale
        // instead.
        if (main.scalingMode == ParticleScalingMode::Hierarchy) {
            speed *= hierarchyScale;
            p.size *= hierarchyScale;
        }
    } else if (positionInWorld) {
        glm::mat4 toLocal = glm::inverse(toWorld);
        pos = glm::vec3(toLocal * glm::vec4(pos, 1.0f));
        dir = glm::mat3(toLocal) * dir;
        float len = glm::length(dir);
        dir = len > 0.0f ? dir / len : glm::vec3(0, 0, 1);
    }
    p.position = pos;
    p.velocity = dir * speed;
    particles_.push_back(p);
}

void ParticleSystem::Simulate(float seconds) {
    if (!object().activeInHierarchy() || !enabled())
        return;
    float dt = seconds * main.simulationSpeed;
    if (dt <= 0.0f)
        return;

    // Age, then drop the dead, keeping the order of the living.
    for (Particle& p : particles_) p.remainingLifetime -= dt;
    particles_.erase(std::remove_if(particles_.begin(), particles_.end(),
                                    [](const Particle& p) { return p.remainingLifetime <= 0.0f; }),
                     particles_.end());

    glm::vec3 g = Gravity(engine()) * main.gravityModifier;
    // Brought into local space, so that it points down again once simulationToWorld is applied. At
    // a uniform scale of 2, 9.81 becomes 4.905 here and is doubled on the way back.
    if (main.simulationSpace == ParticleSimulationSpace::Local)
        g = glm::inverse(glm::mat3(transform().localToWorld())) * g;
    noiseTime_ += dt;
    const bool useNoise = noise.enabled && noise.strength != 0.0f;
    const float scroll = noiseTime_ * noise.scrollSpeed;
    for (Particle& p : particles_) {
        // Velocity changes before position, so gravity already shows in this step's move. Noise is
        // added to the move alone and never builds up in the velocity.
        p.velocity += g * dt;
        glm::vec3 move = p.velocity;
        if (useNoise) {
            glm::vec3 q = p.position * noise.frequency;
            move += noise.strength *
                    glm::vec3(
                        stb_perlin_noise3(q.x + scroll, q.y, q.z, 0, 0, 0),
                        stb_perlin_noise3(q.x + 31.4f, q.y + scroll, q.z + 7.1f, 0, 0, 0),
                        stb_perlin_noise3(q.x + 11.3f, q.y + 3.7f, q.z + scroll + 17.9f, 0, 0, 0));
        }
        p.position += move * dt;
    }

    // Particles are born below this point, after the ageing and moving, so a new one first ages
    // and moves in the next step.
    if (!playing_)
        return;
    float duration = std::max(main.duration, 1e-3f);
    float before = time_;
    time_ += dt;
    if (emitting_ && emission.enabled) {
        const float scale = HierarchyScale();
        // The emitter's drawn transform, read once for all the particles born in this step.
        glm::mat4 toWorld(1.0f);
        bool toWorldRead = false;
        auto emit = [&](int count) {
            if (count > 0 && !toWorldRead) {
                toWorld = transform().drawnLocalToWorld();
                toWorldRead = true;
            }
            for (int i = 0; i < count; ++i) EmitOne(scale, toWorld);
        };
        // Without looping, the rate stops at the duration: with duration 5, a step from 4.9 to 5.1
        // emits for 0.1 seconds.
        float emitEnd = main.looping ? time_ : std::min(time_, duration);
        float emitSpan = std::max(0.0f, emitEnd - before);
        emitAccumulator_ += emission.rateOverTime * emitSpan;
        int n = static_cast<int>(emitAccumulator_);
        // The fraction is kept for later steps. At 10 a second and steps of 0.016, the sum grows
        // by 0.16; the seventh step reaches 1.12, emits one and keeps 0.12.
        emitAccumulator_ -= static_cast<float>(n);
        emit(n);

        // Bursts: each fires at time + k * interval (k < cycles) within every cycle of the system.
        for (size_t b = 0; b < emission.bursts.size(); ++b) {
            const ParticleBurst& burst = emission.bursts[b];
            // A burst with `cycles` at 0 or less repeats until `duration` is reached, so the
            // interval must be above 0 for that loop to end.
            float interval = std::max(burst.interval, 1e-4f);
            int fired = 0;
            // Whole cycles of `duration`; within each, the firing times up to `cycles`.
            int firstLoop = static_cast<int>(std::floor(before / duration));
            // A long step may span several cycles: with duration 5, going from 4.9 to 10.2 checks
            // loops 0, 1 and 2.
            int lastLoop = main.looping ? static_cast<int>(std::floor(time_ / duration)) : 0;
            for (int loop = std::max(firstLoop, 0); loop <= lastLoop; ++loop) {
                for (int k = 0; burst.cycles <= 0 || k < burst.cycles; ++k) {
                    float local = burst.time + k * interval;
                    if (local >= duration)
                        break;
                    float at = loop * duration + local;
                    // A burst at time 0 fires on the first step after Play.
                    bool due = (at > before || (at == 0.0f && startPending_)) && at <= time_;
                    if (due)
                        fired += burst.count;
                }
            }
            emit(fired);
        }
    }
    // Cleared even when emission is off, so enabling it later does not bring back the burst at
    // time 0.
    startPending_ = false;
    if (!main.looping && time_ >= duration) {
        emitting_ = false;
        // The system counts as playing until its last particle is gone; until then Play does not
        // restart it.
        if (particles_.empty())
            playing_ = false;
    }
}

int ParticleSystem::GetParticles(Particle* out, int capacity) const {
    int n = std::min(capacity, static_cast<int>(particles_.size()));
    if (n <= 0 || !out)
        return 0;
    std::copy_n(particles_.begin(), n, out);
    return n;
}

void ParticleSystem::SetParticles(const Particle* in, int count) {
    count = std::clamp(count, 0, std::max(0, main.maxParticles));
    // The live particles go before `in` is read, so `in` must not point into this system's own
    // buffer. A null `in` just clears.
    particles_.clear();
    if (!in)
        return;
    for (int i = 0; i < count; ++i) {
        // Dropped entries still use up `count`: three entries with one dead leave two particles.
        if (in[i].remainingLifetime <= 0.0f)
            continue;
        Particle p = in[i];
        if (p.id == 0)
            p.id = NextId();
        particles_.push_back(p);
    }
}

void ParticleSystem::OnEnable() {
    detail::Lists(engine()).particleSystems.Add(this);
    // Room for a burst (a few hundred at most in the content) when the scene comes up, not when
    // it first plays.
    constexpr int kRoomAtStart = 256;
    particles_.reserve(static_cast<size_t>(std::clamp(main.maxParticles, 0, kRoomAtStart)));
    // The shared default material and its dot texture (made once for the process, a few hundred
    // thousand instructions) come up with the scene too, not in the frame that first draws one.
    if (!renderer.material)
        (void)detail::DefaultParticleMaterial();
    // A system disabled while playing goes on from where it was, as neither its clock nor its
    // particles are reset.
    if (main.playOnAwake && !playing_)
        Play(false);
}

void ParticleSystem::OnDisable() {
    detail::Lists(engine()).particleSystems.Remove(this);
}

void ParticleSystem::OnDestroy() {
    detail::Lists(engine()).particleSystems.Remove(this);
}

}  // namespace sl
