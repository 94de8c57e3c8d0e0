#pragma once
// A UI element showing a texture as it stands (an ad's icon, a render target), through a uv
// rectangle of it.
#include <memory>

#include <glm/vec4.hpp>

#include <engine/ui/Graphic.h>

namespace sl::ui {

class RawImage : public Graphic {
  public:
    std::shared_ptr<Texture> texture;  // null: a plain rectangle of `color`
    // x, y, width, height in uv units with v = 0 at the texture's top row.
    glm::vec4 uvRect{0.0f, 0.0f, 1.0f, 1.0f};

    void Build(const Rect& screenRect, float scale, UiTriangles& out) override;
    const Texture* drawTexture() const override { return texture.get(); }
};

}  // namespace sl::ui
