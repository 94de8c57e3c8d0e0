/*
 * Draws a texture, or a plain colour without one, as a single quad.
 */
#include <engine/ui/RawImage.h>

#include <engine/core/TypeRegistry.h>
#include <engine/render/Texture.h>

namespace sl::ui {

void RawImage::Build(const Rect& screenRect, float, UiTriangles& out) {
    // Turns position and size into corners: (0.5, 0, 0.5, 1) becomes (0.5, 0) to (1, 1), the right
    // half.
    UvRect uv{{uvRect.x, uvRect.y}, {uvRect.x + uvRect.z, uvRect.y + uvRect.w}};
    AppendQuad(out, screenRect, uv, drawColor());
}

}  // namespace sl::ui

SL_REGISTER_COMPONENT(sl::ui::RawImage, "RawImage") {
    type.Base<sl::ui::Graphic>();
    SL_FIELD(texture);
    SL_FIELD(uvRect);
}
