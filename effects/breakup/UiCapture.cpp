/*
 * Draws a camera's UI into a CPU image with a small software rasteriser. The UI system supplies
 * batches of triangles; each covered pixel gets the interpolated vertex colour times a texture
 * sample, blended over what the image already holds. Batches and triangles are drawn in the order
 * given, so later ones land on top, and reordering them would change the picture.
 */
#include <effects/breakup/UiCapture.h>

#include <algorithm>
#include <cmath>

#include <engine/render/Camera.h>
#include <engine/render/Image.h>
#include <engine/render/Texture.h>
#include <engine/ui/UiSystem.h>

namespace breakup {

namespace {

// Nearest-texel lookup in four-byte pixels. With a width of 4, u = 0.6 reads column 2, and u = 1
// would give 4 but is clamped to 3. Without pixels it returns white, which leaves the vertex
// colour unchanged when multiplied.
sl::Color Sample(const sl::Texture* texture, glm::vec2 uv) {
    if (!texture || texture->pixels().empty() || texture->width() <= 0 || texture->height() <= 0) {
        return sl::Color::White();
    }
    int x = std::clamp(static_cast<int>(std::floor(uv.x * static_cast<float>(texture->width()))), 0,
                       texture->width() - 1);
    int y = std::clamp(static_cast<int>(std::floor(uv.y * static_cast<float>(texture->height()))),
                       0, texture->height() - 1);
    const uint8_t* p =
        texture->pixels().data() +
        (static_cast<size_t>(y) * static_cast<size_t>(texture->width()) + static_cast<size_t>(x)) *
            4;
    return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
}

void Blend(sl::Image& image, int x, int y, const sl::Color& src) {
    sl::Color dst = image.GetPixel(x, y);
    float a = std::clamp(src.a, 0.0f, 1.0f);
    image.SetPixel(x, y,
                   {src.r * a + dst.r * (1.0f - a), src.g * a + dst.g * (1.0f - a),
                    src.b * a + dst.b * (1.0f - a), a + dst.a * (1.0f - a)});
}

void DrawTriangle(sl::Image& image, const sl::Texture* texture, const sl::ui::UiVertex& v0,
                  const sl::ui::UiVertex& v1, const sl::ui::UiVertex& v2) {
    glm::vec2 a = v0.position, b = v1.position, c = v2.position;
    float area = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
    // A triangle with almost no area covers nothing, and the weights below divide by this value.
    if (std::abs(area) < 1e-8f)
        return;
    // Clipped to the image, so a triangle wholly outside leaves an empty range and draws nothing.
    int x0 = std::max(0, static_cast<int>(std::floor(std::min({a.x, b.x, c.x}))));
    int x1 = std::min(image.width() - 1, static_cast<int>(std::ceil(std::max({a.x, b.x, c.x}))));
    int y0 = std::max(0, static_cast<int>(std::floor(std::min({a.y, b.y, c.y}))));
    int y1 = std::min(image.height() - 1, static_cast<int>(std::ceil(std::max({a.y, b.y, c.y}))));
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
            // Pixel centres, as a rasteriser samples them.
            glm::vec2 p(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f);
            // Dividing by the signed area makes inside weights positive for either winding. For
            // corners (0,0), (4,0), (0,4) the area term is 16, and the centre (0.5, 0.5) gets
            // weights 0.75, 0.125 and 0.125.
            float w0 = ((b.x - p.x) * (c.y - p.y) - (b.y - p.y) * (c.x - p.x)) / area;
            float w1 = ((c.x - p.x) * (a.y - p.y) - (c.y - p.y) * (a.x - p.x)) / area;
            float w2 = 1.0f - w0 - w1;
            if (w0 < 0.0f || w1 < 0.0f || w2 < 0.0f)
                continue;
            glm::vec2 uv = v0.uv * w0 + v1.uv * w1 + v2.uv * w2;
            glm::vec4 color = v0.color.vec4() * w0 + v1.color.vec4() * w1 + v2.color.vec4() * w2;
            sl::Color t = Sample(texture, uv);
            Blend(image, x, y, {color.r * t.r, color.g * t.g, color.b * t.b, color.a * t.a});
        }
    }
}

}  // namespace

int CompositeCameraCanvases(const sl::Camera& camera, uint32_t cullingMask, sl::Image& into) {
    sl::ui::UiSystem* ui = camera.engine().Get<sl::ui::UiSystem>();
    if (!ui)
        return 0;
    int triangles = 0;
    for (const auto& batch : ui->BuildCameraBatches(camera, cullingMask)) {
        const auto& v = batch.triangles;
        for (size_t k = 0; k + 2 < v.size(); k += 3) {
            DrawTriangle(into, batch.texture, v[k], v[k + 1], v[k + 2]);
            ++triangles;
        }
    }
    // Counts triangles submitted, including those too thin or too far outside to touch a pixel; 0
    // also means there is no UI system.
    return triangles;
}

}  // namespace breakup
