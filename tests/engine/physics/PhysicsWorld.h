#pragma once
// A small world for physics tests: an engine with a physics system, helpers that build bodies and
// colliders in code, and Simulate(seconds), which runs the real frame loop with fixed 1/60 s
// frames. Shared by the vehicle kit's tests.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <engine/core/Engine.h>
#include <engine/core/Log.h>
#include <engine/physics/BoxCollider.h>
#include <engine/physics/PhysicsSystem.h>
#include <engine/physics/Rigidbody.h>
#include <engine/physics/SphereCollider.h>
#include <tests/support/Registration.h>

namespace sl::test {

// Writes down the trigger and collision calls its object receives.
class ContactLog : public Component {
  public:
    void OnTriggerEntered(Component& other) override {
        triggeredBy.push_back(other.object().name());
        triggerTags.push_back(other.object().tag());
    }
    void OnCollisionEntered(Object& other) override { collidedWith.push_back(other.name()); }

    std::vector<std::string> triggeredBy;
    std::vector<std::string> triggerTags;
    std::vector<std::string> collidedWith;
};

class PhysicsWorld {
  public:
    explicit PhysicsWorld(uint64_t seed = 1, const PhysicsSettings& settings = {})
        : engine_(MakeSettings(seed)), physics_(engine_, settings) {}

    Engine& engine() { return engine_; }
    PhysicsSystem& physics() { return physics_; }

    // Runs the engine's frame loop: fixed 1/60 s real frames.
    void Simulate(double seconds) { engine_.RunFor(seconds, 1.0 / 60.0); }

    Object* StaticBox(const std::string& name, const glm::vec3& center, const glm::vec3& size,
                      const glm::quat& rotation = glm::quat(1, 0, 0, 0)) {
        Object* o = engine_.CreateObject(name);
        o->transform().SetPositionAndRotation(center, rotation);
        o->AddComponent<BoxCollider>()->size = size;
        return o;
    }
    // A 400 m square floor whose top face is at y = top.
    Object* Ground(float top = 0.0f, const std::string& name = "Ground") {
        return StaticBox(name, {0, top - 0.5f, 0}, {400, 1, 400});
    }
    // A long straight road along +z from z = -50, in 100 m slabs: Bullet's convex ray and contact
    // tests lose precision on boxes kilometres long.
    void Road(float length, float width = 40.0f) {
        for (float z = -50.0f; z < length; z += 100.0f) {
            StaticBox("Road" + std::to_string(int(z)), {0, -0.5f, z + 50.0f}, {width, 1, 100});
        }
    }
    Object* Trigger(const std::string& name, const glm::vec3& center, const glm::vec3& size) {
        Object* o = StaticBox(name, center, size);
        o->GetComponent<BoxCollider>()->isTrigger = true;
        return o;
    }
    Rigidbody* DynamicBox(const std::string& name, const glm::vec3& position, const glm::vec3& size,
                          float mass = 1.0f) {
        Object* o = engine_.CreateObject(name);
        o->transform().SetPosition(position);
        o->AddComponent<BoxCollider>()->size = size;
        Rigidbody* r = o->AddComponent<Rigidbody>();
        r->mass = mass;
        return r;
    }
    Rigidbody* Ball(const std::string& name, const glm::vec3& position, float radius,
                    float mass = 1.0f) {
        Object* o = engine_.CreateObject(name);
        o->transform().SetPosition(position);
        o->AddComponent<SphereCollider>()->radius = radius;
        Rigidbody* r = o->AddComponent<Rigidbody>();
        r->mass = mass;
        return r;
    }

  private:
    static EngineSettings MakeSettings(uint64_t seed) {
        SetLogPrinting(false);
        EngineSettings s = test::WithModules();
        s.seed = seed;
        return s;
    }
    Engine engine_;
    PhysicsSystem physics_;  // after the engine: it goes first
};

// FNV-1a over the exact bits of the given floats.
inline uint64_t HashFloats(const std::vector<float>& values, uint64_t h = 1469598103934665603ull) {
    for (float f : values) {
        uint32_t bits;
        std::memcpy(&bits, &f, sizeof bits);
        for (int i = 0; i < 4; ++i) {
            h ^= (bits >> (8 * i)) & 0xffu;
            h *= 1099511628211ull;
        }
    }
    return h;
}

inline void AppendPose(std::vector<float>& out, const Transform& t) {
    glm::vec3 p = t.position();
    glm::quat q = t.rotation();
    out.insert(out.end(), {p.x, p.y, p.z, q.w, q.x, q.y, q.z});
}

}  // namespace sl::test
