#include <cmath>

#include <gtest/gtest.h>

#include <engine/core/Engine.h>
#include <engine/core/Log.h>
#include <engine/render/Texture.h>
#include <engine/ui/Font.h>
#include <engine/ui/Text.h>
#include <engine/ui/TextLayout.h>
#include <tests/support/Registration.h>

namespace sl::test {
namespace {

using ui::TextAnchor;

struct TextLayoutTest : ::testing::Test {
    Engine engine{WithModules()};  // the default font is read from its content folder
    void SetUp() override {
        SetLogPrinting(false);
        auto f = Font::Default(engine);
        if (!f)
            GTEST_SKIP() << f.error();
        font = f.value();
    }
    ui::TextLayoutResult Layout(const std::string& text, glm::vec2 box,
                                TextAnchor align = TextAnchor::UpperLeft, bool wrap = true,
                                bool clip = false, int px = 20) {
        ui::TextLayoutSettings s;
        s.pixelSize = px;
        s.alignment = align;
        s.wrap = wrap;
        s.clipVertical = clip;
        return ui::LayoutText(*font, text, box, {0, 0}, s);
    }
    struct Box {
        float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    };
    static Box Bounds(const ui::TextLayoutResult& r) {
        Box b;
        for (auto& g : r.glyphs) {
            b.x0 = std::min(b.x0, g.rect.x);
            b.y0 = std::min(b.y0, g.rect.y);
            b.x1 = std::max(b.x1, g.rect.x + g.rect.width);
            b.y1 = std::max(b.y1, g.rect.y + g.rect.height);
        }
        return b;
    }
    std::shared_ptr<Font> font;
};

TEST(Utf8Test, DecodesAndReplacesMalformedBytes) {
    struct Row {
        const char* what;
        std::string bytes;
        std::vector<uint32_t> expected;
    };
    const Row rows[] = {
        {"ascii", "Ab", {'A', 'b'}},
        {"two bytes", "\xC3\xA9", {0xE9}},
        {"three bytes", "\xE2\x82\xAC", {0x20AC}},
        {"four bytes", "\xF0\x9F\x98\x80", {0x1F600}},
        {"stray continuation",
         "\x80"
         "a",
         {0xFFFD, 'a'}},
        {"cut off at the end", "a\xC3", {'a', 0xFFFD}},
        {"overlong", "\xC0\x80", {0xFFFD, 0xFFFD}},
        {"surrogate", "\xED\xA0\x80", {0xFFFD, 0xFFFD, 0xFFFD}},
        {"bad continuation", "\xE2\x28\xA1", {0xFFFD, '(', 0xFFFD}},
    };
    for (const Row& r : rows) EXPECT_EQ(DecodeUtf8(r.bytes), r.expected) << r.what;
}

TEST_F(TextLayoutTest, AtlasHoldsGlyphCoverage) {
    const Font::Face& face = font->FaceAt(24);
    ASSERT_TRUE(face.atlas);
    const Font::Glyph& a = face.Get('A');
    EXPECT_GT(a.max.x - a.min.x, 5.0f);
    EXPECT_GT(a.advance, 10.0f);
    EXPECT_GT(face.lineHeight, 24.0f);
    // The glyph's part of the atlas has covered pixels; the atlas is white with alpha coverage.
    const auto& px = face.atlas->pixels();
    int w = face.atlas->width(), h = face.atlas->height();
    // The atlas ends below its lowest glyph, not at the square it was packed in.
    EXPECT_LT(h, w);
    int covered = 0;
    for (int y = static_cast<int>(a.uvMin.y * h); y < static_cast<int>(a.uvMax.y * h); ++y) {
        for (int x = static_cast<int>(a.uvMin.x * w); x < static_cast<int>(a.uvMax.x * w); ++x) {
            size_t i = (static_cast<size_t>(y) * w + x) * 4;
            covered += px[i + 3] > 128;
            EXPECT_EQ(px[i], 255);
        }
    }
    EXPECT_GT(covered, 20);
    EXPECT_EQ(&font->FaceAt(24), &face) << "baked once per size";
    // Every glyph, the lowest ones too, lies inside the shortened atlas.
    for (uint32_t c = 32; c < 256; ++c) {
        const Font::Glyph& g = face.Get(c);
        EXPECT_LE(g.uvMax.y, 1.0f) << c;
        EXPECT_LE(g.uvMin.y, g.uvMax.y) << c;
    }
}

TEST_F(TextLayoutTest, WrappingKeepsLinesInsideTheBox) {
    const std::string text = "The quick brown fox jumps over the lazy dog and keeps on running";
    auto r = Layout(text, {200, 400});
    EXPECT_GT(r.lineWidths.size(), 2u);
    for (float w : r.lineWidths) EXPECT_LE(w, 200.0f);
    Box b = Bounds(r);
    EXPECT_GE(b.x0, -1.0f);
    EXPECT_LE(b.x1, 201.0f);
    // Without wrapping it is one line, wider than the box.
    auto one = Layout(text, {200, 400}, TextAnchor::UpperLeft, false);
    EXPECT_EQ(one.lineWidths.size(), 1u);
    EXPECT_GT(one.lineWidths[0], 400.0f);
    // Every visible character is drawn either way.
    EXPECT_EQ(r.glyphs.size(), one.glyphs.size());
}

TEST_F(TextLayoutTest, AWordWiderThanTheBoxBreaksInside) {
    auto r = Layout("Supercalifragilistic", {60, 400});
    EXPECT_GT(r.lineWidths.size(), 2u);
    for (float w : r.lineWidths) EXPECT_LE(w, 60.0f);
}

TEST_F(TextLayoutTest, NewlinesAndAlignment) {
    auto lines = Layout("one\ntwo\n\nfour", {300, 300});
    EXPECT_EQ(lines.lineWidths.size(), 4u);

    const glm::vec2 box{300, 100};
    auto centred = Layout("Coins", box, TextAnchor::MiddleCenter);
    Box c = Bounds(centred);
    EXPECT_NEAR((c.x0 + c.x1) / 2, 150, 2.0f);
    EXPECT_NEAR((c.y0 + c.y1) / 2, 50, 6.0f);
    Box ul = Bounds(Layout("Coins", box, TextAnchor::UpperLeft));
    EXPECT_LE(ul.x0, 3.0f);
    EXPECT_LE(ul.y1, 100.0f);
    EXPECT_GT(ul.y1, 80.0f);
    Box lr = Bounds(Layout("Coins", box, TextAnchor::LowerRight));
    EXPECT_NEAR(lr.x1, 300.0f, 3.0f);
    EXPECT_GE(lr.y0, 0.0f);
    EXPECT_LT(lr.y0, 10.0f);
}

// A plate sized to its words measures them without laying them out: the width must be the widest
// line a layout without wrapping makes, at every size and for every kind of line.
TEST_F(TextLayoutTest, WidestLineIsTheWidestLineOfALayoutWithoutWrapping) {
    const char* texts[] = {
        "0:41.20",                   // a clock
        "Level 12 - The long bend",  // words and spaces
        "short\nmuch longer line",   // the second line is wider
        "much longer line\nshort",   // the first is
        "trailing spaces   ",        // spaces at a line's end do not count
        "tab\there",                 // a tab moves as a space
        "carriage\r\nreturn",
        "caf\xC3\xA9 \xE2\x82\xAC",  // outside ASCII
        "\n\n",                      // empty lines only
        "AV WA To",                  // kerned pairs
    };
    for (int px : {12, 20, 37}) {
        for (const char* text : texts) {
            float widest = 0.0f;
            for (float w : Layout(text, {0, 0}, TextAnchor::UpperLeft, false, false, px).lineWidths)
                widest = std::max(widest, w);
            EXPECT_EQ(ui::WidestLine(*font, text, px), widest) << "'" << text << "' at " << px;
        }
    }
    EXPECT_EQ(ui::WidestLine(*font, "", 20), 0.0f);
    EXPECT_GT(ui::WidestLine(*font, "much longer line", 20), ui::WidestLine(*font, "short", 20));
}

TEST_F(TextLayoutTest, GlyphsSitOnWholePixels) {
    ui::TextLayoutSettings s;
    s.pixelSize = 17;
    s.alignment = TextAnchor::MiddleCenter;
    auto r = ui::LayoutText(*font, "Level 12", {123.4f, 57.3f}, {10.25f, 20.5f}, s);
    ASSERT_FALSE(r.glyphs.empty());
    for (auto& g : r.glyphs) {
        float sx = 10.25f + g.rect.x, sy = 20.5f + g.rect.y;
        EXPECT_NEAR(sx, std::round(sx), 1e-3);
        EXPECT_NEAR(sy, std::round(sy), 1e-3);
    }
}

TEST_F(TextLayoutTest, ClippingDropsLinesBelowTheBox) {
    auto all = Layout("a\nb\nc\nd\ne", {100, 50}, TextAnchor::UpperLeft, true, false);
    auto clipped = Layout("a\nb\nc\nd\ne", {100, 50}, TextAnchor::UpperLeft, true, true);
    EXPECT_EQ(all.lineWidths.size(), 5u);
    EXPECT_LT(clipped.lineWidths.size(), 5u);
    EXPECT_GE(Bounds(clipped).y0, 0.0f);
}

TEST_F(TextLayoutTest, CharactersOutsideTheAtlasDrawAsQuestionMarks) {
    auto r = Layout("\xE4\xB8\xAD", {200, 100});  // a CJK character
    auto q = Layout("?", {200, 100});
    ASSERT_EQ(r.glyphs.size(), 1u);
    ASSERT_EQ(q.glyphs.size(), 1u);
    EXPECT_EQ(r.glyphs[0].uv.uvMin, q.glyphs[0].uv.uvMin);
}

TEST_F(TextLayoutTest, TextComponentBakesAtItsScreenSize) {
    // No font of its own: it draws with its engine's default font.
    ui::Text& text = *engine.CreateObject("Label")->AddComponent<ui::Text>();
    text.text = "Hi";
    text.fontSize = 20;
    ui::UiTriangles t;
    text.Build({0, 0, 200, 100}, 1.5f, t);
    EXPECT_EQ(t.size(), 12u);
    ASSERT_NE(text.drawTexture(), nullptr);
    EXPECT_EQ(text.drawTexture(), font->FaceAt(30).atlas.get()) << "20 units at 1.5 pixels each";
    t.clear();
    text.text.clear();
    text.Build({0, 0, 200, 100}, 1.5f, t);
    EXPECT_TRUE(t.empty());
}

}  // namespace
}  // namespace sl::test
