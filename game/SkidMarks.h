#pragma once
// Black rubber the rear tyres leave on the track while they slide (a handbrake turn, a hard
// slide): a strip under each rear wheel, laid a piece at a time as the wheel moves and fading away
// over `lifetime` seconds. All pieces come from one pool of `maxSegments` quads in one world-space
// mesh, made once: the oldest piece is taken again when the pool is used up, so laying marks
// allocates nothing, and all the car's marks are one draw (none while no mark shows). The high
// render quality only. Put it on the car next to its vehicle controller.
#include <cstdint>
#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include <engine/core/Component.h>
#include <engine/core/Handle.h>

namespace sl {
class Material;
class Mesh;
class MeshRenderer;
class Object;
}  // namespace sl

namespace game {

class SkidMarks : public sl::Component {
  public:
    int maxSegments = 240;        // pieces in the pool, both wheels together
    float width = 0.24f;          // m, the tyre's print
    float segmentLength = 0.35f;  // m a wheel moves before its strip gets the next piece
    float lifetime = 12.0f;       // s of game time a mark takes to fade away
    float slideFrom = 0.65f;      // a tyre gripping less than this (1 = full grip) marks
    float minSpeed = 3.0f;        // m/s of the car under which nothing marks
    float lift = 0.025f;          // m above the contact, clear of the track's own surface
    float breakDistance = 3.0f;   // m: a wheel that moved farther in a frame starts a new strip
    std::shared_ptr<sl::Material> material;  // transparent; its texture's alpha fades along v

    void OnCreate() override;
    void OnDestroy() override;
    void OnFrame() override;

    // Removes every mark (a restart of the level keeps none).
    void Clear();

    // What is laid (for tests and tools).
    int liveSegments() const { return live_; }
    uint64_t segmentsLaid() const { return laid_; }
    bool marking(int rearWheel) const { return tracks_[rearWheel].marking; }
    const sl::Mesh* mesh() const { return mesh_.get(); }
    sl::Object* strip() const { return strip_.get(); }

  private:
    struct Segment {
        double bornStart = 0.0, bornEnd = 0.0;  // game time each end was laid
        float strength = 0.0f;                  // 0..1: how dark it starts
        bool live = false;
    };
    struct Track {
        bool marking = false;
        bool hasEdges = false;  // the strip's last piece ends at left/right
        glm::vec3 last{0.0f}, left{0.0f}, right{0.0f};
        double lastBorn = 0.0;
    };

    void Lay(Track& track, const glm::vec3& at, const glm::vec3& normal, float strength,
             double now);
    void Fade(double now);
    void Collapse(int slot, const glm::vec3& at);

    std::shared_ptr<sl::Mesh> mesh_;
    sl::Handle<sl::Object> strip_;
    std::vector<Segment> segments_;
    Track tracks_[2];
    int next_ = 0;
    int live_ = 0;
    uint64_t laid_ = 0;
    bool changed_ = false;
    double lastFade_ = -1.0;
};

}  // namespace game
