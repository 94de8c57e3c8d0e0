#pragma once
#include <vector>

#include <engine/core/Component.h>

namespace sl {
class MeshRenderer;
class TrailRenderer;
class Rigidbody;
}  // namespace sl

// The decorative stunt car: invisible while it drives towards its target; touching the object
// named "Tramplin" shows it, switches its lights on and throws it forwards and up.
class Car : public sl::Component {
  public:
    sl::Handle<sl::Object> target;
    float moveSpeed = 0.0f;  // m/s; also the size of the jump impulse (N·s)
    sl::Handle<sl::Object> ExplosionParticle;
    sl::Handle<sl::Object> carlights;
    sl::Handle<sl::TrailRenderer> trailRenderer;
    std::vector<sl::Handle<sl::MeshRenderer>> renderers;

    static constexpr const char* kRampName = "Tramplin";

    void OnFirstFrame() override;
    void OnPhysicsStep() override;
    void OnCollisionEntered(sl::Object& other) override;

  private:
    sl::Rigidbody* body() const;
};
