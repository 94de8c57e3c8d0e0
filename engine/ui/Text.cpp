#include <engine/ui/Text.h>

#include <cmath>

#include <engine/core/Log.h>
#include <engine/core/TypeRegistry.h>
#include <engine/ui/Font.h>

namespace sl::ui {

Font* Text::drawFont() const {
    if (font)
        return font.get();
    auto f = Font::Default();
    if (!f) {
        static bool warned = false;
        if (!warned)
            LogWarning(f.error());
        warned = true;
        return nullptr;
    }
    return f.value().get();
}

void Text::Build(const Rect& screenRect, float scale, UiTriangles& out) {
    atlas_ = nullptr;
    Font* f = drawFont();
    if (!f || text.empty() || screenRect.width < 0.0f || screenRect.height < 0.0f)
        return;
    int px = Font::ClampPixelSize(fontSize * scale);
    glm::vec2 box = screenRect.size();
    glm::vec2 origin = screenRect.min();
    // Only the position within a pixel changes where glyphs land relative to the box.
    glm::vec2 subpixel = origin - glm::floor(origin);
    Cache& c = cache_;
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
    }
    atlas_ = c.layout.atlas;
    Color col = drawColor();
    out.reserve(out.size() + c.layout.glyphs.size() * 6);
    for (const PlacedGlyph& g : c.layout.glyphs) {
        Rect r = g.rect;
        r.x += origin.x;
        r.y += origin.y;
        AppendQuad(out, r, g.uv, col);
    }
}

}  // namespace sl::ui

SL_REGISTER_COMPONENT(sl::ui::Text, "Text") {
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
