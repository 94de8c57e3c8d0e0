#pragma once
// The world around the courses: land far below them, and a ring of hills on every side that
// closes the horizon, so that a course reads as built high up in open country. Drawn only (no
// colliders: whatever falls meets the fail zone long before the ground) and casting no shadows.
// It builds once, when its object is first active.
#include <cstdint>
#include <memory>

#include <engine/core/Component.h>

namespace sl {
class Material;
class Mesh;
}  // namespace sl

namespace game {

class Landscape : public sl::Component {
  public:
    std::shared_ptr<sl::Material> groundMaterial;   // the land below (mapped in metres)
    std::shared_ptr<sl::Material> hillMaterial;     // the near ring of hills
    std::shared_ptr<sl::Material> farHillMaterial;  // the far ring, hazier
    float groundHeight = -160.0f;                   // m, world
    float groundSize = 6000.0f;                     // m, square
    float hillRadius = 850.0f;  // m from the world's origin to the foot of the near ring
    float hillHeight = 95.0f;   // m above the ground, on average
    uint32_t seed = 5;

    void OnCreate() override;
    bool built() const { return built_; }

    // A closed ring of hills around the origin: `segments` hills' worth of ridge line at `radius`,
    // from the ground at `base` up to heights around `height`, its faces turned inwards.
    static std::shared_ptr<sl::Mesh> HillRing(float radius, float base, float height, int segments,
                                              uint32_t seed);

  private:
    bool built_ = false;
};

}  // namespace game
