#pragma once
// Placing a string's glyphs in a box: lines broken at newlines and, with wrapping, at spaces
// (a word longer than the box is broken where it no longer fits), aligned by one of nine anchors,
// glyph origins on whole pixels so that text drawn at its baked size stays sharp.
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>

#include <engine/ui/Font.h>
#include <engine/ui/UiGeometry.h>

namespace sl::ui {

enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};

struct TextLayoutSettings {
    int pixelSize = 14;
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool wrap = true;           // break lines that are wider than the box
    bool clipVertical = false;  // drop lines that fall below the box
    float lineSpacing = 1.0f;   // times the font's line height
};

struct PlacedGlyph {
    Rect rect;  // relative to the box's bottom-left corner, pixels
    UvRect uv;
};

struct TextLayoutResult {
    std::vector<PlacedGlyph> glyphs;
    std::vector<float> lineWidths;
    const Texture* atlas = nullptr;
};

// `box` is in pixels; `origin` (the box's bottom-left screen point) only decides the pixel grid.
TextLayoutResult LayoutText(Font& font, std::string_view utf8, glm::vec2 box, glm::vec2 origin,
                            const TextLayoutSettings& settings);
// The same into `out`, reusing its storage (text laid out again every frame allocates nothing).
void LayoutTextInto(Font& font, std::string_view utf8, glm::vec2 box, glm::vec2 origin,
                    const TextLayoutSettings& settings, TextLayoutResult& out);
// The widest of the lines of `utf8` at `pixelSize` without wrapping, in pixels: the largest of
// LayoutText's lineWidths with `wrap` off, found without placing a glyph (0 for no text).
float WidestLine(Font& font, std::string_view utf8, int pixelSize);

}  // namespace sl::ui
