// Glyph atlases are baked when a scene loads, for every text in it (shown or hidden) at the size
// it has on this screen, so a panel that appears in play draws without baking anything.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <engine/render/Texture.h>
#include <engine/ui/Font.h>

#include "UiFixture.h"

namespace sl::test {
namespace {

std::shared_ptr<Font> FreshFont() {
    // A font object of the test's own, so that no other text has baked sizes into it.
    auto f = Font::FromFile("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    EXPECT_TRUE(f) << f.error();
    return f ? f.value() : nullptr;
}

struct TextBakeTest : UiFixture {};

TEST_F(TextBakeTest, SceneLoadBakesHiddenAndShownTextsSoShowingAPanelBakesNothing) {
    auto font = FreshFont();
    ASSERT_TRUE(font);
    ui::Canvas* canvas = MakeCanvas();
    Object* panel = MakeElement(&canvas->object(), "Panel", {0, 0}, {800, 400});
    auto* hidden = MakeElement(panel, "Title", {0, 0}, {800, 100})->AddComponent<ui::Text>();
    hidden->text = "Level complete";
    hidden->fontSize = 41;
    hidden->font = font;
    auto* shown =
        MakeElement(&canvas->object(), "Coins", {0, 500}, {300, 60})->AddComponent<ui::Text>();
    shown->text = "1250";
    shown->fontSize = 23;
    shown->font = font;
    auto* same =
        MakeElement(&canvas->object(), "Timer", {0, 600}, {300, 60})->AddComponent<ui::Text>();
    same->text = "0:42";
    same->fontSize = 23;  // one size baked once
    same->font = font;
    panel->SetActive(false);

    ui.OnSceneLoaded("Test");
    EXPECT_EQ(font->faceCount(), 2u);
    EXPECT_EQ(ui.BakeTextFaces(), 0) << "a second pass finds everything baked";

    engine.RunFrames(1);
    panel->SetActive(true);
    engine.RunFrames(2);
    EXPECT_EQ(font->faceCount(), 2u) << "showing the panel baked a size the load missed";
}

// A size baked ahead on a worker is the same face FaceAt bakes in place, and FaceAt takes it
// instead of baking the size again.
TEST(FontBakeAhead, GivesTheFaceABakeInPlaceGives) {
    WorkerPool workers(2);
    auto ahead = FreshFont();
    auto inPlace = FreshFont();
    ASSERT_TRUE(ahead && inPlace);
    for (int px : {9, 23, 41, 96}) ahead->BakeAhead(px, workers);
    ahead->BakeAhead(23, workers);  // asked twice: one bake
    EXPECT_EQ(ahead->faceCount(), 4u);
    EXPECT_TRUE(ahead->HasFace(41));
    EXPECT_FALSE(ahead->HasFace(40));
    for (int px : {9, 23, 41, 96}) {
        const Font::Face& a = ahead->FaceAt(px);
        const Font::Face& b = inPlace->FaceAt(px);
        EXPECT_EQ(a.pixelSize, px);
        EXPECT_EQ(a.lineHeight, b.lineHeight);
        ASSERT_TRUE(a.atlas && b.atlas);
        EXPECT_EQ(a.atlas->width(), b.atlas->width()) << px;
        EXPECT_EQ(a.atlas->height(), b.atlas->height()) << px;
        EXPECT_TRUE(a.atlas->pixels() == b.atlas->pixels()) << "atlas of size " << px;
        EXPECT_EQ(a.atlas->assetPath(), b.atlas->assetPath());
        ASSERT_EQ(a.glyphs.size(), b.glyphs.size()) << px;
        const Font::Glyph& ga = a.Get('g');
        const Font::Glyph& gb = b.Get('g');
        EXPECT_EQ(ga.min, gb.min);
        EXPECT_EQ(ga.max, gb.max);
        EXPECT_EQ(ga.uvMin, gb.uvMin);
        EXPECT_EQ(ga.advance, gb.advance);
        EXPECT_EQ(&ahead->FaceAt(px), &a) << "taken once, then kept";
    }
    EXPECT_EQ(ahead->faceCount(), 4u);
    // A font that goes while its bakes run waits for them, and drops those not started (a crash
    // or a sanitizer report if not).
    auto dropped = FreshFont();
    ASSERT_TRUE(dropped);
    for (int px : {60, 61, 62, 63, 64, 65}) dropped->BakeAhead(px, workers);
    dropped.reset();
}

// Every code point of the atlas finds its own glyph (Latin-1 through the table, the symbols above
// it by the search); one the atlas lacks gets the question mark's.
TEST(FontFace, EachCodePointFindsItsOwnGlyphAndOthersTheQuestionMark) {
    auto font = FreshFont();
    ASSERT_TRUE(font);
    const Font::Face& face = font->FaceAt(24);
    ASSERT_GT(face.glyphs.size(), 150u);
    for (const auto& [codepoint, glyph] : face.glyphs)
        EXPECT_EQ(&face.Get(codepoint), &glyph) << "code point " << codepoint;
    EXPECT_GT(face.Get('W').advance, face.Get('i').advance);
    EXPECT_EQ(face.Get(0xE9).advance, face.Get('e').advance) << "e acute is an e's width";
    const Font::Glyph& question = face.Get('?');
    EXPECT_NE(&face.Get(0x20AC), &question) << "the euro sign is in the atlas";
    for (uint32_t missing : {0x7Fu, 0x100u, 0x4E2Du, 0x1F600u})
        EXPECT_EQ(&face.Get(missing), &question) << "code point " << missing;
}

TEST(FontKerning, CachedPairsGiveTheFontsOwnValues) {
    auto font = FreshFont();
    ASSERT_TRUE(font);
    EXPECT_LT(font->Kerning(32, 'A', 'V'), 0.0f) << "DejaVu Sans kerns A-V";
    // Far more pairs than the cache has slots: every later lookup, cached or not, must agree
    // with the first one (which always asks the font).
    std::vector<std::pair<uint32_t, uint32_t>> pairs;
    for (uint32_t l = 32; l < 256; ++l) {
        for (uint32_t r = 32; r < 127; ++r) pairs.emplace_back(l, r);
    }
    std::vector<float> first;
    for (auto [l, r] : pairs) first.push_back(font->Kerning(20, l, r));
    for (int pass = 0; pass < 2; ++pass) {
        for (size_t i = 0; i < pairs.size(); ++i) {
            ASSERT_EQ(font->Kerning(20, pairs[i].first, pairs[i].second), first[i])
                << "pair " << pairs[i].first << "," << pairs[i].second;
        }
    }
    // The size scales the same cached value.
    EXPECT_FLOAT_EQ(font->Kerning(40, 'A', 'V'), 2.0f * font->Kerning(20, 'A', 'V'));
}

}  // namespace
}  // namespace sl::test
