#pragma once
// Leaves a ribbon behind its object: a point every `minVertexDistance` it moves, each living for
// `time` seconds; width and colour go from start (newest) to end (oldest). The ribbon faces the
// camera. Points are added while `emitting`; the render system updates trails once a frame.
#include <vector>

#include <glm/glm.hpp>

#include <engine/core/Color.h>
#include <engine/render/Renderer.h>

namespace sl {

class TrailRenderer : public Renderer {
  public:
    TrailRenderer() : Renderer(RendererKind::Trail) {}

    float time = 5.0f;
    float startWidth = 1.0f;
    float endWidth = 0.0f;
    Color startColor = Color::White();
    Color endColor{1.0f, 1.0f, 1.0f, 0.0f};
    float minVertexDistance = 0.1f;
    bool emitting = true;

    struct Point {
        glm::vec3 position;
        float age = 0.0f;
    };
    const std::vector<Point>& points() const { return points_; }
    int positionCount() const { return static_cast<int>(points_.size()); }
    void Clear() { points_.clear(); }
    // Ages the points by `seconds`, drops the old ones and adds the object's position.
    void Simulate(float seconds);

  private:
    std::vector<Point> points_;  // oldest first
};

}  // namespace sl
