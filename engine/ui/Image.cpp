#include <engine/ui/Image.h>

#include <cmath>

#include <engine/core/TypeRegistry.h>
#include <engine/render/Sprite.h>
#include <engine/render/Texture.h>

namespace sl::ui {

void Image::SetFillAmount(float amount) {
    if (!(amount >= 0.0f)) amount = 0.0f;  // negatives and NaN
    fillAmount_ = amount > 1.0f ? 1.0f : amount;
}

const Texture* Image::drawTexture() const { return sprite ? sprite->texture().get() : nullptr; }

UvRect Image::uvRect() const {
    if (!sprite || !sprite->texture()) return {};
    return {sprite->uvMin(), sprite->uvMax()};
}

void Image::Build(const Rect& screenRect, float, UiTriangles& out) {
    Rect r = screenRect;
    if (preserveAspect && sprite && sprite->height() > 0) r = FitAspect(r, sprite->width() / sprite->height());
    if (fillMethod == FillMethod::None) {
        AppendQuad(out, r, uvRect(), drawColor());
    } else {
        AppendFilled(out, r, uvRect(), drawColor(), fillMethod, fillOrigin, fillAmount_, fillClockwise);
    }
}

}  // namespace sl::ui

namespace {
[[maybe_unused]] const bool kFillEnums = [] {
    using namespace sl::ui;
    sl::TypeRegistry::Global().RegisterEnum<FillMethod>(
        {{"None", 0}, {"Horizontal", 1}, {"Vertical", 2}, {"Radial360", 3}});
    sl::TypeRegistry::Global().RegisterEnum<FillOrigin>({{"Bottom", 0}, {"Right", 1}, {"Top", 2}, {"Left", 3}});
    return true;
}();
}  // namespace

SL_REGISTER_COMPONENT(sl::ui::Graphic, "Graphic") {
    type.Field("color", &sl::ui::Graphic::color);
    type.Field("raycastTarget", &sl::ui::Graphic::raycastTarget);
}

SL_REGISTER_COMPONENT(sl::ui::Image, "Image") {
    using sl::ui::Image;
    type.Base<sl::ui::Graphic>();
    type.Field("sprite", &Image::sprite);
    type.Field("fillMethod", &Image::fillMethod);
    type.Field("fillOrigin", &Image::fillOrigin);
    type.Field("fillClockwise", &Image::fillClockwise);
    type.Property("fillAmount", &Image::fillAmount, &Image::SetFillAmount);
    type.Field("preserveAspect", &Image::preserveAspect);
}
