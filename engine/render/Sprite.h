#pragma once
// A sprite: a rectangle of a texture plus a pivot. A sprite asset file names the texture, the
// pixel rect and the pivot; a PNG path loads as a sprite covering the whole texture.
#include <memory>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include <engine/core/Asset.h>
#include <engine/render/Texture.h>

namespace sl {

class Sprite : public Asset {
  public:
    Sprite() = default;
    // `rect` is x, y, width, height in pixels with y from the top; `pivot` is 0..1 of the rect.
    Sprite(std::shared_ptr<Texture> texture, glm::vec4 rect, glm::vec2 pivot = {0.5f, 0.5f});
    static std::shared_ptr<Sprite> Whole(std::shared_ptr<Texture> texture);

    const std::shared_ptr<Texture>& texture() const { return texture_; }
    glm::vec4 rect() const { return rect_; }
    glm::vec2 pivot() const { return pivot_; }
    float width() const { return rect_.z; }
    float height() const { return rect_.w; }
    // UVs of the rect's top-left and bottom-right corners (v = 0 at the texture's top).
    glm::vec2 uvMin() const;
    glm::vec2 uvMax() const;

  private:
    std::shared_ptr<Texture> texture_;
    glm::vec4 rect_{0, 0, 0, 0};
    glm::vec2 pivot_{0.5f, 0.5f};
};

}  // namespace sl
