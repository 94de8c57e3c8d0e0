/*
 * Lets the plain image build its triangles, then turns the new vertices about the rectangle's
 * centre. The overlay path keeps its vertices between calls and drops them when the angle differs.
 */
#include <kit/vehicle/RotatingImage.h>

#include <cmath>

#include <engine/core/TypeRegistry.h>

namespace sl::vehicle {

void RotatingImage::Build(const ui::Rect& screenRect, float scale, ui::UiTriangles& out) {
    // The list may already hold other triangles; only those from here on are turned.
    size_t first = out.size();
    Image::Build(screenRect, scale, out);
    if (angleDegrees == 0.0f)
        return;
    // Screen points have y up, so a clockwise turn is a negative angle.
    float a = -angleDegrees * 3.14159265f / 180.0f;
    float c = std::cos(a), s = std::sin(a);
    glm::vec2 centre = screenRect.center();
    for (size_t i = first; i < out.size(); ++i) {
        // At 90 degrees c is 0 and s is -1, so d = (0, 10), above the centre, becomes (10, 0), to
        // its right.
        glm::vec2 d = out[i].position - centre;
        out[i].position = centre + glm::vec2(c * d.x - s * d.y, s * d.x + c * d.y);
    }
}

const std::vector<OverlayVertex>* RotatingImage::KeptOverlay(const ui::Rect& screenRect,
                                                             float scale, float screenHeight) {
    // Must come before the base call, which could otherwise hand back vertices turned by the old
    // angle.
    if (angleDegrees != keptAngle_) {
        ForgetKeptOverlay();
        keptAngle_ = angleDegrees;
    }
    return Image::KeptOverlay(screenRect, scale, screenHeight);
}

}  // namespace sl::vehicle

SL_REGISTER_COMPONENT(sl::vehicle::RotatingImage, "RotatingImage") {
    using namespace sl;
    using namespace sl::vehicle;
    type.Base<ui::Image>();
    SL_FIELD(angleDegrees);
}
