/*
 * Ages a trail's points, drops expired ones and appends the drawn position once it is far enough
 * from the newest point.
 */
#include <engine/render/TrailRenderer.h>

#include <algorithm>

#include <engine/core/Transform.h>

namespace sl {

void TrailRenderer::Simulate(float seconds) {
    for (Point& p : points_) p.age += seconds;
    float life = std::max(time, 0.0f);
    points_.erase(std::remove_if(points_.begin(), points_.end(),
                                 [&](const Point& p) { return p.age > life; }),
                  points_.end());
    // Checked after ageing, so a trail that stops emitting still fades out.
    if (!emitting)
        return;
    glm::vec3 here = transform().drawnPosition();  // a trail is drawn behind what is drawn
    // The floor stops a zero minVertexDistance from adding points while standing still.
    if (points_.empty() ||
        glm::distance(points_.back().position, here) >= std::max(minVertexDistance, 1e-4f)) {
        points_.push_back({here, 0.0f});
    }
}

}  // namespace sl
