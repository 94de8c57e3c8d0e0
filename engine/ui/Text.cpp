/*
 * Lays a label's string out into cached glyph quads and hands them on in one of two forms: Build
 * appends triangles to a caller's list, KeptOverlay returns a vertex list the label keeps, with y
 * running down. Both start with UpdateLayout, which picks the font, lays out again only when an
 * input changed and sets the atlas. Each new layout raises layoutVersion_, which is how
 * KeptOverlay learns that its vertices are stale.
 */
#include <engine/ui/Text.h>

#include <algorithm>
#include <cmath>

#include <engine/core/Log.h>
#include <engine/core/TypeRegistry.h>
#include <engine/ui/Font.h>

namespace sl::ui {

Font* Text::drawFont() const {
    if (font)
        return font.get();
    if (Font* loaded = Font::LoadedDefault(engine()))
        return loaded;
    auto f = Font::Default(engine());
    if (!f) {
        // Shared by all labels: a missing default font is logged once, though each call tries to
        // get it again.
        static bool warned = false;
        if (!warned)
            LogWarning(f.error());
        warned = true;
        return nullptr;
    }
    return f.value().get();
}

bool Text::UpdateLayout(const Rect& screenRect, float scale) {
    // Cleared first, so a label with nothing to draw reports no texture. The cached layout stays
    // and is reused if the same text comes back.
    atlas_ = nullptr;
    Font* f = drawFont();
    if (!f || text.empty() || screenRect.width < 0.0f || screenRect.height < 0.0f)
        return false;
    // A fontSize of 14 at scale 2 asks for 28 pixels, before clamping.
    int px = Font::ClampPixelSize(fontSize * scale);
    glm::vec2 box = screenRect.size();
    glm::vec2 origin = screenRect.min();
    // Only the position within a pixel changes where glyphs land relative to the box.
    glm::vec2 subpixel = origin - glm::floor(origin);
    Cache& c = cache_;
    // Whatever shapes the layout must be both compared here and stored below, or a change to it
    // would keep old glyphs. A move from x 10.25 to 13.25 leaves subpixel at 0.25 and reuses the
    // layout. The initial box of -1 matches no box that gets this far, so the first call lays out.
    if (c.text != text || c.font != f || c.pixelSize != px || c.box != box ||
        c.subpixel != subpixel || c.alignment != alignment || c.wrap != wrap ||
        c.clip != clipVertical || c.lineSpacing != lineSpacing) {
        TextLayoutSettings s;
        s.pixelSize = px;
        s.alignment = alignment;
        s.wrap = wrap;
        s.clipVertical = clipVertical;
        s.lineSpacing = lineSpacing;
        LayoutTextInto(*f, text, box, origin, s, c.layout);
        c.text = text;
        c.font = f;
        c.pixelSize = px;
        c.box = box;
        c.subpixel = subpixel;
        c.alignment = alignment;
        c.wrap = wrap;
        c.clip = clipVertical;
        c.lineSpacing = lineSpacing;
        // At least 1 from here on, so a kept version of 0 matches no layout.
        ++layoutVersion_;
    }
    atlas_ = c.layout.atlas;
    return true;
}

void Text::ReserveForDrawing() {
    // The size in bytes is enough: a UTF-8 code point takes at least one byte and gives at most
    // one glyph.
    const size_t glyphs = std::max(text.size(), kReservedGlyphs);
    text.reserve(glyphs);  // words written in play (a result line) fit without allocating
    cache_.text.reserve(glyphs);
    cache_.layout.glyphs.reserve(glyphs);
    cache_.layout.lineWidths.reserve(8);
    kept_.vertices.reserve(glyphs * 6);
}

void Text::Build(const Rect& screenRect, float scale, UiTriangles& out) {
    if (!UpdateLayout(screenRect, scale))
        return;
    const glm::vec2 origin = screenRect.min();
    Color col = drawColor();
    out.reserve(out.size() + cache_.layout.glyphs.size() * 6);
    for (const PlacedGlyph& g : cache_.layout.glyphs) {
        // A copy, as the cached rectangles must stay relative to the box.
        Rect r = g.rect;
        r.x += origin.x;
        r.y += origin.y;
        AppendQuad(out, r, g.uv, col);
    }
}

const std::vector<OverlayVertex>* Text::KeptOverlay(const Rect& screenRect, float scale,
                                                    float screenHeight) {
    if (!UpdateLayout(screenRect, scale)) {
        kept_.vertices.clear();
        kept_.layoutVersion = 0;  // made again once there is text
        return &kept_.vertices;
    }
    const glm::vec2 origin = screenRect.min();
    const Color col = drawColor();
    Kept& k = kept_;
    // Vertices hold absolute positions, so a move by whole pixels remakes them even though the
    // layout is reused.
    if (k.layoutVersion == layoutVersion_ && k.origin == origin && k.screenHeight == screenHeight &&
        k.color == col)
        return &k.vertices;
    k.layoutVersion = layoutVersion_;
    k.origin = origin;
    k.screenHeight = screenHeight;
    k.color = col;
    // The same two triangles a glyph as Build's AppendQuad, flipped to y down.
    k.vertices.clear();
    k.vertices.reserve(cache_.layout.glyphs.size() * 6);
    for (const PlacedGlyph& g : cache_.layout.glyphs) {
        const Rect& r = g.rect;
        if (r.empty())
            continue;
        // Computed as AppendQuad does, so that the pixels are the same.
        const float x0 = origin.x + r.x, y0 = origin.y + r.y;
        const float x1 = x0 + 1.0f * r.width, y1 = y0 + 1.0f * r.height;
        const float u0 = g.uv.uvMin.x, u1 = g.uv.uvMin.x + 1.0f * (g.uv.uvMax.x - g.uv.uvMin.x);
        const float v0 = g.uv.uvMax.y, v1 = g.uv.uvMax.y + 1.0f * (g.uv.uvMin.y - g.uv.uvMax.y);
        // With a screenHeight of 720, a glyph from y0 100 to y1 120 gets bottom 620 and top 600.
        const float bottom = screenHeight - y0, top = screenHeight - y1;
        const OverlayVertex a{{x0, bottom}, {u0, v0}, col}, b{{x1, bottom}, {u1, v0}, col},
            d{{x1, top}, {u1, v1}, col}, e{{x0, top}, {u0, v1}, col};
        // Two triangles sharing the diagonal from a (bottom left) to d (top right).
        k.vertices.insert(k.vertices.end(), {a, b, d, a, d, e});
    }
    return &k.vertices;
}

}  // namespace sl::ui

SL_REGISTER_COMPONENT(sl::ui::Text, "Text") {
    // The numbers must follow TextAnchor's order, since PlaceLines computes with them:
    // MiddleRight, 5, gives row 5 / 3 = 1 and column 5 % 3 = 2.
    type.Enum<sl::ui::TextAnchor>({{"UpperLeft", 0},
                                   {"UpperCenter", 1},
                                   {"UpperRight", 2},
                                   {"MiddleLeft", 3},
                                   {"MiddleCenter", 4},
                                   {"MiddleRight", 5},
                                   {"LowerLeft", 6},
                                   {"LowerCenter", 7},
                                   {"LowerRight", 8}});
    using sl::ui::Text;
    type.Base<sl::ui::Graphic>();
    SL_FIELD(text);
    SL_FIELD(font);
    SL_FIELD(fontSize);
    SL_FIELD(alignment);
    SL_FIELD(wrap);
    SL_FIELD(clipVertical);
    SL_FIELD(lineSpacing);
}
