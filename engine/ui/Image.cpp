/*
 * Turns a sprite or a plain colour into triangles, whole or partly filled, and keeps them as
 * overlay vertices between frames. KeptOverlay gathers what Build depends on into a key and
 * compares it with the last one; on a difference it runs Build and converts the result. Whatever
 * else Build comes to read must therefore join the key and its comparison, or a stale picture
 * stays on screen.
 */
#include <engine/ui/Image.h>

#include <cmath>

#include <engine/core/TypeRegistry.h>
#include <engine/render/Sprite.h>
#include <engine/render/Texture.h>

namespace sl::ui {

void Image::SetFillAmount(float amount) {
    // Written as a negation because comparisons with NaN are false: `amount < 0` would let NaN
    // through, and a NaN in the key never equals itself, so the vertices would be made again at
    // each draw.
    if (!(amount >= 0.0f))
        amount = 0.0f;  // negatives and NaN
    fillAmount_ = amount > 1.0f ? 1.0f : amount;
}

const Texture* Image::drawTexture() const {
    return sprite ? sprite->texture().get() : nullptr;
}

UvRect Image::uvRect() const {
    // The same condition under which drawTexture gives null, so texture and uv rectangle go
    // together.
    if (!sprite || !sprite->texture())
        return {};
    return {sprite->uvMin(), sprite->uvMax()};
}

void Image::Build(const Rect& screenRect, float, UiTriangles& out) {
    Rect r = screenRect;
    // The height test guards the division. A fill below then works on the fitted rectangle, not on
    // the whole element.
    if (preserveAspect && sprite && sprite->height() > 0)
        r = FitAspect(r, sprite->width() / sprite->height());
    if (fillMethod == FillMethod::None) {
        AppendQuad(out, r, uvRect(), drawColor());
    } else {
        AppendFilled(out, r, uvRect(), drawColor(), fillMethod, fillOrigin, fillAmount_,
                     fillClockwise);
    }
}

bool Image::KeptKey::Same(const KeptKey& o) const {
    // Floats compared directly: glm's vector == works through abs(b - a).
    return rect == o.rect && screenHeight == o.screenHeight && color == o.color &&
           sprite == o.sprite && spriteRect.x == o.spriteRect.x && spriteRect.y == o.spriteRect.y &&
           spriteRect.z == o.spriteRect.z && spriteRect.w == o.spriteRect.w &&
           texture == o.texture && textureWidth == o.textureWidth &&
           textureHeight == o.textureHeight && fillMethod == o.fillMethod &&
           fillOrigin == o.fillOrigin && fillAmount == o.fillAmount &&
           fillClockwise == o.fillClockwise && preserveAspect == o.preserveAspect;
}

const std::vector<OverlayVertex>* Image::KeptOverlay(const Rect& screenRect, float scale,
                                                     float screenHeight) {
    KeptKey key;
    key.rect = screenRect;
    key.screenHeight = screenHeight;
    key.color = drawColor();
    // Pointers here are compared, not owned. A sprite or texture may keep its address while its
    // rectangle or size changes, so those values are in the key too.
    key.sprite = sprite.get();
    if (sprite) {
        key.spriteRect = sprite->rect();
        key.texture = sprite->texture().get();
        key.textureWidth = key.texture ? key.texture->width() : 0;
        key.textureHeight = key.texture ? key.texture->height() : 0;
    }
    key.fillMethod = fillMethod;
    key.fillOrigin = fillOrigin;
    key.fillAmount = fillAmount_;
    key.fillClockwise = fillClockwise;
    key.preserveAspect = preserveAspect;
    // kept_ is false before the first draw and after ForgetKeptOverlay, when keptKey_ says nothing
    // useful. `scale` is not in the key, as Image's Build ignores it.
    if (kept_ && key.Same(keptKey_))
        return &keptVertices_;
    // Made by Build itself, flipped to y down as the UI submits built triangles.
    static thread_local UiTriangles triangles;  // UI runs on the main thread
    // The buffer is shared by the images of a thread; clearing it drops the last image's triangles
    // but keeps the storage.
    triangles.clear();
    triangles.reserve(15);  // the most Build makes: room once, at the first image drawn
    Build(screenRect, scale, triangles);
    keptVertices_.clear();
    keptVertices_.reserve(triangles.size());
    // Turns y over: on a screen 1080 high, y = 1000 from the bottom becomes 80 from the top.
    for (const UiVertex& v : triangles)
        keptVertices_.push_back(
            OverlayVertex{{v.position.x, screenHeight - v.position.y}, v.uv, v.color});
    keptKey_ = key;
    kept_ = true;
    return &keptVertices_;
}

}  // namespace sl::ui

SL_REGISTER_COMPONENT(sl::ui::Graphic, "Graphic") {
    using namespace sl::ui;
    type.Enum<FillMethod>({{"None", 0}, {"Horizontal", 1}, {"Vertical", 2}, {"Radial360", 3}});
    type.Enum<FillOrigin>({{"Bottom", 0}, {"Right", 1}, {"Top", 2}, {"Left", 3}});
    // `tint` is not registered beside these: controls set it at run time, and content sets
    // `color`.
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
    // Goes through the setter, so values from content are held to 0..1 as well.
    type.Property("fillAmount", &Image::fillAmount, &Image::SetFillAmount);
    SL_FIELD(preserveAspect);
}
