#pragma once
// The 2D overlay: textured triangle lists in screen pixels, drawn after every camera's 3D scene,
// sorted by `order` and then by submission order. The UI submits its quads here each frame; the
// list is cleared after the frame has been drawn. Works in every backend (the null backend keeps
// the list for inspection and draws nothing). Each engine has one (Overlay::Of).
#include <cstddef>
#include <span>
#include <vector>

#include <glm/vec2.hpp>

#include <engine/core/Color.h>

namespace sl {

class Engine;
class Texture;

struct OverlayVertex {
    glm::vec2 position;  // pixels, origin top-left of the screen (drawable size)
    glm::vec2 uv;        // 0..1, v = 0 at the top of the texture
    Color color;         // multiplies the texture colour
};

class Overlay {
  public:
    struct Batch {
        const Texture* texture = nullptr;  // null = plain white
        int order = 0;
        size_t firstVertex = 0;
        size_t vertexCount = 0;
    };

    // The engine's overlay, made with it.
    static Overlay& Of(Engine& engine);
    // With room for a full screen of panels and texts, so that a panel shown in play (the level's
    // end) does not grow the lists then.
    Overlay();

    // Adds `count` vertices (a triangle list: count is a multiple of 3) for this frame.
    // `texture` must stay alive until the frame is drawn.
    void Add(const Texture* texture, const OverlayVertex* vertices, size_t count, int order);

    // The frame's submissions, stably sorted by order (the renderer and tests read these).
    std::vector<Batch> SortedBatches() const;
    // The same into `out`, whose storage is kept (the frame's path allocates nothing once warm).
    void SortedBatches(std::vector<Batch>& out) const;
    std::span<const OverlayVertex> vertices() const { return {vertices_.data(), used_}; }
    size_t batchCount() const { return batches_.size(); }
    void Clear();

  private:
    // Grows and never shrinks: the first `used_` vertices are this frame's. Kept constructed so
    // that a frame's vertices are copied in bulk (glm's vectors are not trivially copyable with
    // constructor initialisation, so a vector insert would copy them one member at a time).
    std::vector<OverlayVertex> vertices_;
    size_t used_ = 0;
    std::vector<Batch> batches_;
};

}  // namespace sl
