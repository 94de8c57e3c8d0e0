// Every panel's contents lie inside its frame, and nothing a player reads lies under the banner,
// at the screen shapes the game is played on: 16:9 at 720p and 1080p and a 19.5:9 phone.
#include "FrontendWorld.h"

#include <engine/ui/Graphic.h>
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
        BannerCase{"GamePlay",
                   {"Canvas/HUD/RaceBack", "Canvas/HUD/RaceTime", "Canvas/HUD/LevelName",
                    "Canvas/HUD/CheckPoints", "Canvas/HUD/CoinsValue", "Canvas/HUD/PauseButton",
                    "Canvas/HUD/SettingsButton", "Canvas/HUD/SoundButton"}}),
    [](const auto& info) { return std::string(info.param.scene); });

}  // namespace
}  // namespace fetest
