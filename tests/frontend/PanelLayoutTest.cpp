// Every panel's contents lie inside its frame, and nothing a player reads lies under the banner,
// at the screen shapes the game is played on: 16:9 at 720p and 1080p and a 19.5:9 phone.
#include "FrontendWorld.h"

#include <engine/ui/Canvas.h>
#include <engine/ui/Graphic.h>
#include <engine/ui/TextLayout.h>
#include <kit/adsdk/AdScreen.h>

namespace fetest {
namespace {

const glm::ivec2 kScreens[] = {{1280, 720}, {1920, 1080}, {2340, 1080}};

std::string Name(glm::ivec2 s) {
    return std::to_string(s.x) + "x" + std::to_string(s.y);
}

// The screen rectangle of every drawn graphic, by object.
std::map<const sl::Object*, sl::ui::Rect> DrawnRects(FrontendWorld& w, glm::ivec2 screen) {
    w.ui.SetScreenSize(screen);
    w.ui.Layout();
    std::map<const sl::Object*, sl::ui::Rect> rects;
    for (const auto& item : w.ui.drawList()) {
        if (item.graphic.get())
            rects[&item.graphic->object()] = item.screenRect;
    }
    return rects;
}

bool Inside(const sl::ui::Rect& inner, const sl::ui::Rect& outer) {
    constexpr float kSlack = 0.5f;  // rounding of the layout
    return inner.x >= outer.x - kSlack && inner.y >= outer.y - kSlack &&
           inner.x + inner.width <= outer.x + outer.width + kSlack &&
           inner.y + inner.height <= outer.y + outer.height + kSlack;
}

void Descendants(sl::Object& o, std::vector<sl::Object*>& out) {
    for (size_t i = 0; i < o.childCount(); ++i) {
        out.push_back(o.child(i));
        Descendants(*o.child(i), out);
    }
}

struct PanelCase {
    const char* scene;
    const char* panel;  // a full-screen dimmer with a "Frame" child
};

void PrintTo(const PanelCase& c, std::ostream* os) {
    *os << c.scene << "/" << c.panel;
}

class PanelLayout : public ::testing::TestWithParam<PanelCase> {};

// Labels under buttons used to spill past the bottom of the level-fail panel.
TEST_P(PanelLayout, ContentsLieInsideTheFrame) {
    const PanelCase& c = GetParam();
    FrontendWorld w(c.scene);
    w.Frames(2);
    sl::Object& panel = w.Get(std::string("Canvas/") + c.panel);
    panel.SetActive(true);
    sl::Object* frame = w.Find(std::string("Canvas/") + c.panel + "/Frame");
    ASSERT_NE(frame, nullptr);
    std::vector<sl::Object*> parts;
    Descendants(panel, parts);
    for (glm::ivec2 screen : kScreens) {
        auto rects = DrawnRects(w, screen);
        ASSERT_TRUE(rects.count(frame)) << "the frame is not drawn";
        for (sl::Object* part : parts) {
            if (part == frame || !part->activeInHierarchy() || !rects.count(part))
                continue;
            const sl::ui::Rect& r = rects[part];
            // A text's box may be wider than its words; what must fit is its height and its words.
            sl::ui::Rect box = r;
            if (auto* t = part->GetComponent<sl::ui::Text>()) {
                if (t->text.empty())
                    continue;
                box.x = rects[frame].x + 1.0f;
                box.width = rects[frame].width - 2.0f;
            }
            EXPECT_TRUE(Inside(box, rects[frame]))
                << part->Path() << " leaves the frame at " << Name(screen);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Panels, PanelLayout,
    ::testing::Values(PanelCase{"GamePlay", "PausePanel"}, PanelCase{"GamePlay", "SettingPanel"},
                      PanelCase{"GamePlay", "LevelCompletePanel"},
                      PanelCase{"GamePlay", "LevelFailPanel"},
                      PanelCase{"GamePlay", "GameCompletePanel"},
                      PanelCase{"GamePlay", "RevivePanel"}, PanelCase{"GamePlay", "ExitPanel"},
                      PanelCase{"MainMenu", "HowToPlayPanel"}, PanelCase{"MainMenu", "ExitPanel"},
                      PanelCase{"PlayerSelection", "SuccessPanel"},
                      PanelCase{"PlayerSelection", "NotEnoughCoinsPanel"},
                      PanelCase{"Splash", "UserConsentPanel"}),
    [](const auto& info) { return std::string(info.param.scene) + "_" + info.param.panel; });

struct BannerCase {
    const char* scene;
    std::vector<const char*> parts;
};

void PrintTo(const BannerCase& c, std::ostream* os) {
    *os << c.scene;
}

class BannerLayout : public ::testing::TestWithParam<BannerCase> {};

// The main menu's banner stays up through the showroom, the level list and play: what it would
// cover (the coin counter's icon, the titles, the race clock) sits below its strip.
TEST_P(BannerLayout, NothingReadableLiesUnderTheTopBanner) {
    const BannerCase& c = GetParam();
    FrontendWorld w(c.scene);
    w.Frames(2);
    for (glm::ivec2 screen : kScreens) {
        auto rects = DrawnRects(w, screen);
        auto strip = sl::adsdk::LayoutBanner(glm::vec2(screen), sl::adsdk::BannerPosition::Top);
        // The strip in the UI's space (bottom-left origin).
        sl::ui::Rect banner{strip.min.x, static_cast<float>(screen.y) - strip.max.y,
                            strip.max.x - strip.min.x, strip.max.y - strip.min.y};
        for (const char* path : c.parts) {
            sl::Object& o = w.Get(path);
            ASSERT_TRUE(rects.count(&o)) << path << " is not drawn";
            const sl::ui::Rect& r = rects[&o];
            bool overlaps = r.x < banner.x + banner.width && banner.x < r.x + r.width &&
                            r.y < banner.y + banner.height && banner.y < r.y + r.height;
            EXPECT_FALSE(overlaps) << path << " lies under the banner at " << Name(screen);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Scenes, BannerLayout,
    ::testing::Values(
        BannerCase{"PlayerSelection",
                   {"Canvas/CoinsBar/CoinIcon", "Canvas/CoinsBar/CoinsValue", "Canvas/Title",
                    "Canvas/CoinsVideoButton", "Canvas/BackButton"}},
        BannerCase{"Levels", {"Canvas/Title", "Canvas/BackButton", "Canvas/LevelButtons/Level00"}},
        BannerCase{"MainMenu", {"Canvas/Logo", "Canvas/Title", "Canvas/NativeAdPanel"}},
        // In play the clock used to sit right under the banner, hidden the whole run.
        BannerCase{
            "GamePlay",
            {"Canvas/HUD/RaceBack", "Canvas/HUD/RaceTime", "Canvas/HUD/InfoBack",
             "Canvas/HUD/LevelName", "Canvas/HUD/CheckPoints", "Canvas/HUD/CoinsValue",
             "Canvas/HUD/PauseButton", "Canvas/HUD/SettingsButton", "Canvas/HUD/SoundButton"}}),
    [](const auto& info) { return std::string(info.param.scene); });

bool Overlap(const sl::ui::Rect& a, const sl::ui::Rect& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height &&
           b.y < a.y + a.height;
}

// Where a label's words are drawn on screen: its glyphs laid out as the label lays them out.
sl::ui::Rect Ink(sl::ui::Text& t, const sl::ui::Rect& drawn, float scale) {
    sl::ui::TextLayoutSettings s;
    s.pixelSize = sl::Font::ClampPixelSize(t.fontSize * scale);
    s.alignment = t.alignment;
    s.wrap = t.wrap;
    sl::ui::TextLayoutResult l =
        sl::ui::LayoutText(*t.drawFont(), t.text, drawn.size(), drawn.min(), s);
    glm::vec2 lo(1e9f), hi(-1e9f);
    for (const auto& g : l.glyphs) {
        if (g.rect.empty())
            continue;
        lo = glm::min(lo, drawn.min() + g.rect.min());
        hi = glm::max(hi, drawn.min() + g.rect.max());
    }
    return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

struct PlateCase {
    const char* plate;
    std::vector<const char*> labels;
};

// The HUD's labels sit on dark plates (white words over a bright sky or a checkpoint banner were
// hard to read, and the clock's plate was far wider than its words, over the course ahead). Each
// plate holds its words with a margin and no more, at every screen shape, and no plate or label
// lies under a button, the coin counter or the driving controls.
TEST(HudLayout, PlatesHoldTheirWordsAndCoverNoControl) {
    FrontendWorld w("GamePlay");
    w.Frames(2);
    // The split shows for a moment after a checkpoint.
    w.Get("Canvas/HUD/RaceSplit").GetComponent<sl::ui::Text>()->text = "CP 2  1:23.45";
    w.Get("Canvas/HUD/RaceSplit").SetActive(true);
    const std::vector<PlateCase> plates = {
        {"Canvas/HUD/RaceBack", {"Canvas/HUD/RaceTime", "Canvas/HUD/RaceLimit"}},
        {"Canvas/HUD/SplitBack", {"Canvas/HUD/RaceSplit"}},
        {"Canvas/HUD/InfoBack", {"Canvas/HUD/LevelName", "Canvas/HUD/CheckPoints"}},
        {"Canvas/HUD/SpeedBack", {"Canvas/HUD/Speed"}}};
    const char* controls[] = {"Canvas/HUD/CoinsIcon",
                              "Canvas/HUD/CoinsValue",
                              "Canvas/HUD/VideoButton",
                              "Canvas/HUD/PauseButton",
                              "Canvas/HUD/SoundButton",
                              "Canvas/HUD/SettingsButton",
                              "Canvas/HUD/Controls/TouchButtons/Left",
                              "Canvas/HUD/Controls/TouchButtons/Right",
                              "Canvas/HUD/Controls/TouchButtons/Brake",
                              "Canvas/HUD/Controls/TouchButtons/Throttle"};
    for (glm::ivec2 screen : kScreens) {
        w.ui.SetScreenSize(screen);
        w.Frames(2);  // laid out at this size, then the plates fitted to it
        auto rects = DrawnRects(w, screen);
        const float scale = w.Get("Canvas").GetComponent<sl::ui::Canvas>()->scale();
        std::vector<std::pair<std::string, sl::ui::Rect>> shown;
        for (const PlateCase& c : plates) {
            SCOPED_TRACE(std::string(c.plate) + " at " + Name(screen));
            sl::Object& plate = w.Get(c.plate);
            ASSERT_TRUE(rects.count(&plate)) << "the plate is not drawn";
            const sl::ui::Rect& p = rects[&plate];
            shown.emplace_back(c.plate, p);
            float widest = 0.0f, largestFont = 0.0f;
            for (const char* path : c.labels) {
                sl::Object& label = w.Get(path);
                ASSERT_TRUE(rects.count(&label)) << path << " is not drawn";
                auto* t = label.GetComponent<sl::ui::Text>();
                if (t->text.empty())
                    continue;
                const sl::ui::Rect& r = rects[&label];
                const sl::ui::Rect ink = Ink(*t, r, scale);
                widest = std::max(widest, ink.width);
                largestFont = std::max(largestFont, t->fontSize * scale);
                EXPECT_TRUE(Inside(ink, p)) << path << " \"" << t->text << "\" leaves its plate";
                EXPECT_GE(r.y, p.y - 0.5f) << path;
                EXPECT_LE(r.y + r.height, p.y + p.height + 0.5f) << path;
                shown.emplace_back(path, r);
            }
            // A margin of 20 units a side, and the side bearings of the first and last glyph
            // (the words' ink is a little narrower than their advances).
            EXPECT_LE(p.width, widest + 2.0f * 20.0f * scale + 0.2f * largestFont)
                << "wider than its words";
        }
        for (const char* path : controls) {
            sl::Object& o = w.Get(path);
            ASSERT_TRUE(rects.count(&o)) << path << " is not drawn";
            for (const auto& [name, r] : shown)
                EXPECT_FALSE(Overlap(r, rects[&o]))
                    << name << " covers " << path << " at " << Name(screen);
        }
        for (size_t i = 0; i < plates.size(); ++i)
            for (size_t j = i + 1; j < plates.size(); ++j) {
                EXPECT_FALSE(
                    Overlap(rects[&w.Get(plates[i].plate)], rects[&w.Get(plates[j].plate)]))
                    << plates[i].plate << " and " << plates[j].plate << " at " << Name(screen);
            }
    }
}

// With nothing to back the plate goes: the split's plate while no split shows.
TEST(HudLayout, APlateWithNoWordsIsNotDrawn) {
    FrontendWorld w("GamePlay");
    w.Frames(3);
    auto rects = DrawnRects(w, {1920, 1080});
    EXPECT_FALSE(w.Active("Canvas/HUD/RaceSplit"));
    EXPECT_FALSE(rects.count(&w.Get("Canvas/HUD/SplitBack")));
    EXPECT_TRUE(rects.count(&w.Get("Canvas/HUD/RaceBack")));
}

}  // namespace
}  // namespace fetest
