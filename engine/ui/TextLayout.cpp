#include <engine/ui/TextLayout.h>

#include <algorithm>
#include <cmath>

#include <engine/render/Texture.h>

namespace sl::ui {
namespace {

struct Line {
    size_t begin = 0, end = 0;  // code point range, trailing spaces excluded
    float width = 0.0f;
};

bool IsSpace(uint32_t c) {
    return c == ' ' || c == '\t' || c == 0xA0;
}

// The pen's move after code point i of `text` (a tab moves as a space), kerned against the next.
// Kept inline: it runs for every code point of every text laid out, the clock's every frame.
[[gnu::always_inline]] inline float Advance(const Font& font, const Font::Face& face,
                                            const std::vector<uint32_t>& text, size_t i) {
    float a = face.Get(text[i] == '\t' ? ' ' : text[i]).advance;
    if (i + 1 < text.size())
        a += font.Kerning(face.pixelSize, text[i], text[i + 1]);
    return a;
}

// The lines of `text`: broken at each new line and, with `wrapWidth` above 0, at the last space
// that keeps a line inside it (a word wider than it breaks where it overflows). A line's width
// leaves out its trailing spaces, which do not count for alignment.
void BreakLines(const Font& font, const Font::Face& face, const std::vector<uint32_t>& text,
                float wrapWidth, std::vector<Line>& lines) {
    const bool wrap = wrapWidth > 0.0f;
    size_t start = 0;
    while (start <= text.size()) {
        Line line{start, start, 0.0f};
        float width = 0.0f;
        size_t lastSpace = SIZE_MAX;
        float widthAtSpace = 0.0f;
        size_t i = start;
        size_t next = text.size() + 1;  // where the next line starts
        for (; i < text.size(); ++i) {
            uint32_t c = text[i];
            if (c == '\n') {
                next = i + 1;
                break;
            }
            if (c == '\r')
                continue;
            float a = Advance(font, face, text, i);
            if (wrap && !IsSpace(c) && width + a > wrapWidth + 0.01f && i > start) {
                if (lastSpace != SIZE_MAX) {
                    i = lastSpace;
                    width = widthAtSpace;
                    next = lastSpace + 1;
                } else {
                    next = i;  // a word wider than the box breaks here
                }
                break;
            }
            if (IsSpace(c)) {
                lastSpace = i;
                widthAtSpace = width;
            }
            width += a;
        }
        line.end = i;
        while (line.end > line.begin &&
               (IsSpace(text[line.end - 1]) || text[line.end - 1] == '\r')) {
            --line.end;
        }
        float w = 0.0f;
        for (size_t k = line.begin; k < line.end; ++k) {
            if (text[k] != '\r')
                w += Advance(font, face, text, k);
        }
        line.width = w;
        lines.push_back(line);
        if (next > text.size())
            break;
        // Spaces at a wrap point start no line of their own.
        while (wrap && next < text.size() && IsSpace(text[next]) && next != start) ++next;
        start = next;
    }
}

// The lines' glyphs placed in the box by the alignment, each on whole pixels of the screen's
// grid; with vertical clipping, the lines below the box are left out.
void PlaceLines(const Font& font, const Font::Face& face, const std::vector<uint32_t>& text,
                const std::vector<Line>& lines, glm::vec2 box, glm::vec2 origin,
                const TextLayoutSettings& settings, TextLayoutResult& result) {
    const float lineHeight = face.lineHeight * settings.lineSpacing;
    const float blockHeight =
        lineHeight * static_cast<float>(lines.size() - 1) + (face.ascent - face.descent);
    const int row = static_cast<int>(settings.alignment) / 3;  // 0 upper, 1 middle, 2 lower
    const int col = static_cast<int>(settings.alignment) % 3;  // 0 left, 1 centre, 2 right
    float top = box.y;
    if (row == 1)
        top = (box.y + blockHeight) * 0.5f;
    if (row == 2)
        top = blockHeight;
    for (size_t li = 0; li < lines.size(); ++li) {
        const Line& line = lines[li];
        float baseline = top - face.ascent - lineHeight * static_cast<float>(li);
        if (settings.clipVertical && baseline + face.descent < -0.5f)
            break;
        result.lineWidths.push_back(line.width);
        float x = 0.0f;
        if (col == 1)
            x = (box.x - line.width) * 0.5f;
        if (col == 2)
            x = box.x - line.width;
        float by = std::round(origin.y + baseline) - origin.y;
        for (size_t k = line.begin; k < line.end; ++k) {
            uint32_t c = text[k];
            if (c == '\r')
                continue;
            const Font::Glyph& g = face.Get(c == '\t' ? ' ' : c);
            float px = std::round(origin.x + x) - origin.x;
            if (g.max.x > g.min.x && g.max.y > g.min.y) {
                PlacedGlyph p;
                p.rect = {px + g.min.x, by + g.min.y, g.max.x - g.min.x, g.max.y - g.min.y};
                p.uv = {g.uvMin, g.uvMax};
                result.glyphs.push_back(p);
            }
            x += Advance(font, face, text, k);
        }
    }
}

}  // namespace

TextLayoutResult LayoutText(Font& font, std::string_view utf8, glm::vec2 box, glm::vec2 origin,
                            const TextLayoutSettings& settings) {
    TextLayoutResult result;
    LayoutTextInto(font, utf8, box, origin, settings, result);
    return result;
}

namespace {

// Scratch kept between calls (all UI runs on the main thread): text that changes every frame, a
// clock, is laid out again without a heap allocation.
struct LayoutScratch {
    std::vector<uint32_t> text;
    std::vector<Line> lines;
};
LayoutScratch& Scratch(std::string_view utf8) {
    static thread_local LayoutScratch scratch;
    // Room at the first layout (the scene's load) for longer texts than the first ones.
    if (scratch.text.capacity() < 256) {
        scratch.text.reserve(256);
        scratch.lines.reserve(16);
    }
    DecodeUtf8Into(utf8, scratch.text);
    scratch.lines.clear();
    return scratch;
}

}  // namespace

void LayoutTextInto(Font& font, std::string_view utf8, glm::vec2 box, glm::vec2 origin,
                    const TextLayoutSettings& settings, TextLayoutResult& result) {
    result.glyphs.clear();
    result.lineWidths.clear();
    const Font::Face& face = font.FaceAt(settings.pixelSize);
    result.atlas = face.atlas.get();
    LayoutScratch& s = Scratch(utf8);
    // One growth at most: a glyph per code point is the most there can be.
    result.glyphs.reserve(s.text.size());
    BreakLines(font, face, s.text, settings.wrap ? box.x : 0.0f, s.lines);
    PlaceLines(font, face, s.text, s.lines, box, origin, settings, result);
}

float WidestLine(Font& font, std::string_view utf8, int pixelSize) {
    if (utf8.empty())
        return 0.0f;
    const Font::Face& face = font.FaceAt(pixelSize);
    LayoutScratch& s = Scratch(utf8);
    BreakLines(font, face, s.text, 0.0f, s.lines);
    float widest = 0.0f;
    for (const Line& line : s.lines) widest = std::max(widest, line.width);
    return widest;
}

}  // namespace sl::ui
