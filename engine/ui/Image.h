#pragma once
// A UI image: a sprite (or plain colour) drawn in its element's rectangle, optionally filled in
// part (progress bars, stat bars, radial timers). Switching the component off hides it and lets
// taps through.
#include <memory>
#include <vector>

#include <glm/vec4.hpp>

#include <engine/ui/Graphic.h>

namespace sl {
class Sprite;
}

namespace sl::ui {

class Image : public Graphic {
  public:
    std::shared_ptr<Sprite> sprite;  // null: a plain rectangle of `color`
    FillMethod fillMethod = FillMethod::None;
    FillOrigin fillOrigin = FillOrigin::Left;
    bool fillClockwise = true;
    // Keeps the sprite's proportions, centred in the rectangle.
    bool preserveAspect = false;

    // How much a fill shows, always within 0..1 (NaN reads as 0).
    float fillAmount() const { return fillAmount_; }
    void SetFillAmount(float amount);

    void Build(const Rect& screenRect, float scale, UiTriangles& out) override;
    const Texture* drawTexture() const override;
    UvRect uvRect() const;
    // Build's vertices, kept until something Build reads changes (most images stand still).
    const std::vector<OverlayVertex>* KeptOverlay(const Rect& screenRect, float scale,
                                                  float screenHeight) override;
    // Room for the most an image draws: a quad, or five triangles of a radial fill.
    void ReserveForDrawing() override { keptVertices_.reserve(15); }

  protected:
    // For an image whose Build reads more than the image's own fields: the kept vertices are
    // made again at the next draw.
    void ForgetKeptOverlay() { kept_ = false; }

  private:
    float fillAmount_ = 1.0f;
    // Everything the kept vertices were made from.
    struct KeptKey {
        Rect rect;
        float screenHeight = 0.0f;
        Color color;
        const Sprite* sprite = nullptr;
        glm::vec4 spriteRect{0.0f};
        const Texture* texture = nullptr;
        int textureWidth = 0, textureHeight = 0;
        FillMethod fillMethod = FillMethod::None;
        FillOrigin fillOrigin = FillOrigin::Left;
        float fillAmount = 0.0f;
        bool fillClockwise = true;
        bool preserveAspect = false;
        bool Same(const KeptKey& o) const;
    };
    bool kept_ = false;
    KeptKey keptKey_;
    std::vector<OverlayVertex> keptVertices_;
};

}  // namespace sl::ui
