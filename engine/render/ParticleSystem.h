#pragma once
// A CPU particle system drawn as camera-facing billboards, or quads stretched along the velocity.
// Settings are grouped as the content sets them: main, emission, shape, noise, colour and size over
// lifetime, and the renderer. The simulation runs in every backend (the render system steps it
// once a frame before drawing; Simulate steps one system by hand).
//
// Particles keep their order in the buffer when others die, and each one carries an id that stays
// with it for life, so a buffer read earlier can be matched to a later one.
#include <cstdint>
#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include <engine/core/Color.h>
#include <engine/core/Component.h>
#include <engine/core/Handle.h>
#include <engine/core/Random.h>
#include <engine/render/Material.h>

namespace sl {

class MeshRenderer;

enum class ParticleSimulationSpace { Local, World };
// Hierarchy: the system's world scale scales the shape, start size and start speed.
// Shape: only the shape is scaled.
enum class ParticleScalingMode { Hierarchy, Shape };
// MeshRenderer and SkinnedMeshRenderer emit from the surface of shape.meshRenderer's mesh.
enum class ParticleShapeType { Box, Sphere, MeshRenderer, SkinnedMeshRenderer };
enum class ParticleRenderMode { Billboard, Stretch };
enum class ParticleStopBehavior { StopEmitting, StopEmittingAndClear };

// A value picked uniformly in [min, max] per particle (a constant when min == max).
struct FloatRange {
    float min = 0.0f;
    float max = 0.0f;
    FloatRange() = default;
    FloatRange(float v) : min(v), max(v) {}
    FloatRange(float lo, float hi) : min(lo), max(hi) {}
    float Pick(Random& random) const { return min == max ? min : random.Range(min, max); }
};

struct Particle {
    glm::vec3 position{0.0f};  // in the simulation space
    glm::vec3 velocity{0.0f};
    Color startColor;
    float size = 1.0f;  // start size, world units
    float remainingLifetime = 0.0f;
    float startLifetime = 0.0f;
    uint32_t id = 0;  // stable for the particle's life; 0 in SetParticles = give it a new one
};

struct ParticleMain {
    float duration = 5.0f;
    bool looping = true;
    FloatRange startLifetime{5.0f};
    FloatRange startSpeed{5.0f};
    FloatRange startSize{1.0f};
    Color startColor;
    float gravityModifier = 0.0f;  // times ParticleSystem::Gravity(engine)
    ParticleSimulationSpace simulationSpace = ParticleSimulationSpace::Local;
    ParticleScalingMode scalingMode = ParticleScalingMode::Hierarchy;
    int maxParticles = 1000;
    bool playOnAwake = true;
    float simulationSpeed = 1.0f;
};

struct ParticleBurst {
    float time = 0.0f;  // seconds into each cycle of main.duration
    int count = 30;
    int cycles = 1;  // 0 = every cycle of the system
    float interval = 0.01f;
};

struct ParticleEmission {
    bool enabled = true;
    float rateOverTime = 10.0f;  // particles a second
    std::vector<ParticleBurst> bursts;
};

struct ParticleShape {
    bool enabled = true;
    ParticleShapeType shapeType = ParticleShapeType::Box;
    glm::vec3 scale{1.0f};  // box size in the system's local space
    float radius = 1.0f;    // sphere
    Handle<MeshRenderer> meshRenderer;
    // 0: along the shape's direction (+z for a box, outward otherwise); 1: any direction.
    float randomizeDirection = 0.0f;
};

struct ParticleNoise {
    bool enabled = false;
    float strength = 1.0f;     // world units a second
    float frequency = 0.5f;    // cycles a world unit
    float scrollSpeed = 0.0f;  // how fast the field changes, cycles a second
};

struct ParticleColorOverLifetime {
    bool enabled = false;
    Color start = Color::White();
    Color end = Color::White();
};

struct ParticleSizeOverLifetime {
    bool enabled = false;
    float start = 1.0f;
    float end = 1.0f;
};

struct ParticleRendererSettings {
    bool enabled = true;
    ParticleRenderMode renderMode = ParticleRenderMode::Billboard;
    float lengthScale = 2.0f;  // stretched length = size x lengthScale + speed x velocityScale
    float velocityScale = 0.0f;
    std::shared_ptr<Material> material;  // null = the built-in particle material
};

class ParticleSystem : public Component {
  public:
    ParticleMain main;
    ParticleEmission emission;
    ParticleShape shape;
    ParticleNoise noise;
    ParticleColorOverLifetime colorOverLifetime;
    ParticleSizeOverLifetime sizeOverLifetime;
    ParticleRendererSettings renderer;
    bool useAutoRandomSeed = true;
    uint32_t randomSeed = 0;  // used from the next Play() when useAutoRandomSeed is off

    // The world gravity that gravityModifier scales: each engine's, (0, -9.81, 0) until set.
    static glm::vec3 Gravity(const Engine& engine);
    static void SetGravity(Engine& engine, const glm::vec3& gravity);

    // Starts playing (a stopped system starts over from time 0). withChildren: also systems on
    // descendant objects.
    void Play(bool withChildren = true);
    void Stop(bool withChildren = true,
              ParticleStopBehavior behavior = ParticleStopBehavior::StopEmitting);
    void Clear(bool withChildren = true);
    // Emits `count` particles now, playing or not.
    void Emit(int count);
    // Advances this system by `seconds` of game time (the render system calls it once a frame).
    void Simulate(float seconds);

    bool isPlaying() const { return playing_; }
    bool isEmitting() const { return playing_ && emitting_; }
    // Not playing and no particle alive.
    bool isStopped() const { return !playing_ && particles_.empty(); }
    int particleCount() const { return static_cast<int>(particles_.size()); }
    float time() const { return time_; }

    // Copies up to `capacity` live particles into `out`; returns how many.
    int GetParticles(Particle* out, int capacity) const;
    int GetParticles(std::vector<Particle>& out) const {
        return GetParticles(out.data(), static_cast<int>(out.size()));
    }
    const std::vector<Particle>& particles() const { return particles_; }
    // Replaces the live particles with the first `count` of `in` (at most main.maxParticles).
    // Particles whose remaining lifetime is 0 or less are dropped.
    void SetParticles(const Particle* in, int count);
    void SetParticles(const std::vector<Particle>& in) {
        SetParticles(in.data(), static_cast<int>(in.size()));
    }

    // From the simulation space to world space and back.
    glm::mat4 simulationToWorld() const;

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    uint32_t registryIndex = UINT32_MAX;

  private:
    void Restart();
    // One particle; `toWorld` is the emitter's drawn transform.
    void EmitOne(float scale, const glm::mat4& toWorld);
    float HierarchyScale() const;
    uint32_t NextId();

    std::vector<Particle> particles_;
    Random random_;
    bool playing_ = false;
    bool emitting_ = false;
    float time_ = 0.0f;
    float emitAccumulator_ = 0.0f;
    bool startPending_ = false;  // the bursts at time 0 are still due
    uint32_t idCounter_ = 0;
    uint32_t idSalt_ = 0;
    float noiseTime_ = 0.0f;
};

}  // namespace sl
