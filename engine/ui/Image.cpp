#include <engine/ui/Image.h>

#include <cmath>

#include <engine/core/TypeRegistry.h>
#include <engine/render/Sprite.h>
#include <engine/render/Texture.h>

namespace sl::ui {

void Image::SetFillAmount(float amount) {
    if (!(amount >= 0.0f))
        amount = 0.0f;  // negatives and NaN
    fillAmount_ = amount > 1.0f ? 1.0f : amount;
}

const Texture* Image::drawTexture() const {
    return sprite ? sprite->texture().get() : nullptr;
}

UvRect Image::uvRect() const {
    if (!sprite || !sprite->texture())
        return {};
    return {sprite->uvMin(), sprite->uvMax()};
}

void Image::Build(const Rect& screenRect, float, UiTriangles& out) {
    Rect r = screenRect;
    if (preserveAspect && sprite && sprite->height() > 0)
        r = FitAspect(r, sprite->width() / sprite->height());
    if (fillMethod == FillMethod::None) {
        AppendQuad(out, r, uvRect(), drawColor());
    } else {
        AppendFilled(out, r, uvRect(), drawColor(), fillMethod, fillOrigin, fillAmount_,
                     fillClockwise);
    }
}

}  // namespace sl::ui

SL_REGISTER_COMPONENT(sl::ui::Graphic, "Graphic") {
    using namespace sl::ui;
    type.Enum<FillMethod>({{"None", 0}, {"Horizontal", 1}, {"Vertical", 2}, {"Radial360", 3}});
    type.Enum<FillOrigin>({{"Bottom", 0}, {"Right", 1}, {"Top", 2}, {"Left", 3}});
    SL_FIELD(color);
    SL_FIELD(raycastTarget);
}

SL_REGISTER_COMPONENT(sl::ui::Image, "Image") {
    using sl::ui::Image;
    type.Base<sl::ui::Graphic>();
    SL_FIELD(sprite);
    SL_FIELD(fillMethod);
    SL_FIELD(fillOrigin);
    SL_FIELD(fillClockwise);
    type.Property("fillAmount", &Image::fillAmount, &Image::SetFillAmount);
    SL_FIELD(preserveAspect);
}
