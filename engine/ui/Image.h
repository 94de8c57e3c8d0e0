#pragma once
// A UI image: a sprite (or plain colour) drawn in its element's rectangle, optionally filled in
// part (progress bars, stat bars, radial timers). Switching the component off hides it and lets
// taps through.
#include <memory>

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

  private:
    float fillAmount_ = 1.0f;
};

}  // namespace sl::ui
