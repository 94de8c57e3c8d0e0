/*
 * Tints the camera's rectangle with one overlay quad a frame, its opacity following a pulse.
 * OnEnable zeroes the clock; OnAfterFrame advances it, asks strength for the opacity and submits
 * the quad.
 */
#include <kit/camfilter/ColorFlash.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include <engine/core/Engine.h>
#include <engine/core/TypeRegistry.h>
#include <engine/render/Camera.h>
#include <engine/render/Overlay.h>
#include <engine/render/RenderSystem.h>

namespace sl::camfilter {

float ColorFlash::strength() const {
    float peak = std::clamp(color.a, 0.0f, 1.0f);
    // Written as a negation so that NaN also gives the steady wash.
    if (!(flashSpeed > 0.0f))
        return peak;
    // A raised cosine starts at 0, so switching the filter on never pops.
    float phase = 2.0f * std::numbers::pi_v<float> * flashSpeed * elapsed_;
    // With a peak of 0.5 and one flash a second this gives 0.25 at 0.25 s, 0.5 at 0.5 s and 0 at 1
    // s.
    return peak * (0.5f - 0.5f * std::cos(phase));
}

void ColorFlash::OnEnable() {
    elapsed_ = 0.0f;
}

void ColorFlash::OnAfterFrame() {
    // Advances before the early returns, so the pulse keeps its phase while the camera is off.
    elapsed_ += engine().time().unscaledDeltaTime();
    const Camera* camera = object().GetComponent<Camera>();
    if (camera && (camera->targetTexture || !camera->isActiveAndEnabled()))
        return;
    float a = strength();
    if (a <= 0.0f)
        return;

    glm::vec2 screen = RenderSystem::ScreenSize(engine());
    // Without a camera on the object the quad covers the whole screen.
    PixelRect r = camera ? camera->pixelRect() : PixelRect{0, 0, screen.x, screen.y};
    // Overlay points run from the top-left corner; camera rectangles from the bottom-left.
    float left = r.x, right = r.x + r.width;
    // On a screen 1080 high, a rectangle at y 0 with height 540 gives top 540 and bottom 1080, the
    // lower half.
    float top = screen.y - (r.y + r.height), bottom = screen.y - r.y;
    Color c{color.r, color.g, color.b, a};
    const OverlayVertex quad[6] = {
        {{left, top}, {0, 0}, c}, {{left, bottom}, {0, 1}, c},  {{right, bottom}, {1, 1}, c},
        {{left, top}, {0, 0}, c}, {{right, bottom}, {1, 1}, c}, {{right, top}, {1, 0}, c},
    };
    Overlay::Of(engine()).Add(nullptr, quad, 6, overlayOrder);
}

}  // namespace sl::camfilter

SL_REGISTER_COMPONENT(sl::camfilter::ColorFlash, "ColorFlash") {
    using namespace sl::camfilter;
    SL_FIELD(color);
    SL_FIELD(flashSpeed);
    SL_FIELD(overlayOrder);
}
