// Every panel's contents lie inside its frame, and nothing a player reads lies under the banner,
// at the screen shapes the game is played on: 16:9 at 720p and 1080p and a 19.5:9 phone.
#include "FrontendWorld.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include <engine/render/Camera.h>
#include <engine/render/MeshRenderer.h>
#include <engine/render/Sprite.h>
#include <engine/ui/Canvas.h>
#include <engine/ui/Graphic.h>
#include <game/GameAutopilot.h>
#include <game/GameManager.h>
#include <game/PlayerSettings.h>
#include <kit/adsdk/AdScreen.h>
#include <kit/vehicle/CarInput.h>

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

// The top banner's strip in the UI's space (bottom-left origin).
sl::ui::Rect BannerStrip(glm::ivec2 screen) {
    auto strip = sl::adsdk::LayoutBanner(glm::vec2(screen), sl::adsdk::BannerPosition::Top);
    return {strip.min.x, static_cast<float>(screen.y) - strip.max.y, strip.max.x - strip.min.x,
            strip.max.y - strip.min.y};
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

// The settings panel of the main menu had its last row on the Done button and its title under
// the banner. No two buttons of a panel overlap, and where the main menu's banner can be up
// (every scene after it) no button or words of a panel lie under it.
TEST_P(PanelLayout, ButtonsLieApartAndClearOfTheBanner) {
    const PanelCase& c = GetParam();
    const bool bannerUp = std::string(c.scene) != "Splash";
    FrontendWorld w(c.scene);
    w.Frames(2);
    sl::Object& panel = w.Get(std::string("Canvas/") + c.panel);
    panel.SetActive(true);
    w.Frames(1);
    std::vector<sl::Object*> parts;
    Descendants(panel, parts);
    for (glm::ivec2 screen : kScreens) {
        auto rects = DrawnRects(w, screen);
        const float scale = w.Get("Canvas").GetComponent<sl::ui::Canvas>()->scale();
        const sl::ui::Rect banner = BannerStrip(screen);
        std::vector<sl::Object*> buttons;
        for (sl::Object* part : parts) {
            if (!part->activeInHierarchy() || !rects.count(part))
                continue;
            sl::ui::Rect r = rects[part];
            if (auto* t = part->GetComponent<sl::ui::Text>()) {
                if (t->text.empty())
                    continue;
                r = Ink(*t, r, scale);
            } else if (part->GetComponent<sl::ui::Button>()) {
                buttons.push_back(part);
            } else {
                continue;  // frames and pictures may pass under the banner
            }
            if (bannerUp) {
                EXPECT_FALSE(Overlap(r, banner))
                    << part->Path() << " lies under the banner at " << Name(screen);
            }
        }
        for (size_t i = 0; i < buttons.size(); ++i)
            for (size_t j = i + 1; j < buttons.size(); ++j) {
                EXPECT_FALSE(Overlap(rects[buttons[i]], rects[buttons[j]]))
                    << buttons[i]->Path() << " overlaps " << buttons[j]->Path() << " at "
                    << Name(screen);
            }
    }
}

// The level-end panel's frame used to run up under the top banner: its words were clear, but the
// banner cut off the frame's top edge. Every frame lies on the screen, and where the banner can be
// up it ends a little below it (a frame that only touches the banner still looks cut off).
TEST_P(PanelLayout, TheFrameLiesOnScreenAndClearOfTheBanner) {
    const PanelCase& c = GetParam();
    const bool bannerUp = std::string(c.scene) != "Splash";
    FrontendWorld w(c.scene);
    w.Frames(2);
    w.Get(std::string("Canvas/") + c.panel).SetActive(true);
    w.Frames(1);
    const sl::Object& frame = w.Get(std::string("Canvas/") + c.panel + "/Frame");
    for (glm::ivec2 screen : kScreens) {
        auto rects = DrawnRects(w, screen);
        ASSERT_TRUE(rects.count(&frame)) << "the frame is not drawn";
        const sl::ui::Rect r = rects[&frame];
        EXPECT_TRUE(Inside(r, {0.0f, 0.0f, float(screen.x), float(screen.y)}))
            << "the frame leaves the screen at " << Name(screen);
        if (!bannerUp)
            continue;
        // 10 units of the canvas's 1080 between the frame's top and the banner's bottom.
        const float gap = 10.0f * w.Get("Canvas").GetComponent<sl::ui::Canvas>()->scale();
        const sl::ui::Rect banner = BannerStrip(screen);
        const sl::ui::Rect withGap{r.x, r.y, r.width, r.height + gap};
        EXPECT_FALSE(Overlap(withGap, banner))
            << "the frame's top (" << r.y + r.height << ") is within " << gap
            << " px of the banner's bottom (" << banner.y << ") at " << Name(screen);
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
                      PanelCase{"MainMenu", "SettingsPanel"},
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
                   {"Canvas/HUD/RaceBack", "Canvas/HUD/RaceTime", "Canvas/HUD/InfoBack",
                    "Canvas/HUD/LevelName", "Canvas/HUD/CheckPoints", "Canvas/HUD/CoinsBack",
                    "Canvas/HUD/CoinsValue", "Canvas/HUD/PauseButton", "Canvas/HUD/SettingsButton",
                    "Canvas/HUD/SoundButton"}}),
    [](const auto& info) { return std::string(info.param.scene); });

struct PlateCase {
    const char* plate;
    std::vector<const char*> labels;
};

// The HUD's labels sit on dark plates (white words over a bright sky or a checkpoint banner were
// hard to read, and the clock's plate was far wider than its words, over the course ahead). Each
// plate holds its words with a margin and no more, at every screen shape, and no plate or label
// lies under a button, the coin icon or the driving controls.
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
        {"Canvas/HUD/SpeedBack", {"Canvas/HUD/Speed"}},
        // The yellow coin count was hard to read on a pale sky.
        {"Canvas/HUD/CoinsBack", {"Canvas/HUD/CoinsValue"}}};
    const char* controls[] = {"Canvas/HUD/CoinsIcon",
                              "Canvas/HUD/VideoButton",
                              "Canvas/HUD/PauseButton",
                              "Canvas/HUD/SoundButton",
                              "Canvas/HUD/SettingsButton",
                              "Canvas/HUD/Controls/TouchButtons/Left",
                              "Canvas/HUD/Controls/TouchButtons/Right",
                              "Canvas/HUD/Controls/TouchButtons/Handbrake",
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

struct SchemeCase {
    sl::vehicle::ControlMode mode;
    const char* panel;
};

// Touch players had no handbrake. In either driving scheme every control a thumb presses lies on
// screen and apart from the others, the coin counter and the top buttons, at every screen shape.
TEST(HudLayout, DriveControlsLieOnScreenAndApartInEitherScheme) {
    const char* hud[] = {"Canvas/HUD/CoinsIcon",   "Canvas/HUD/CoinsValue",
                         "Canvas/HUD/VideoButton", "Canvas/HUD/PauseButton",
                         "Canvas/HUD/SoundButton", "Canvas/HUD/SettingsButton",
                         "Canvas/HUD/SpeedBack"};
    const SchemeCase schemes[] = {
        {sl::vehicle::ControlMode::TouchButtons, "Canvas/HUD/Controls/TouchButtons"},
        {sl::vehicle::ControlMode::SteeringWheel, "Canvas/HUD/Controls/Wheel"}};
    for (const SchemeCase& scheme : schemes) {
        // The scheme as the settings panel saves it.
        FrontendWorld w("GamePlay", {{std::string(game::settingkeys::kSaved), 1},
                                     {std::string(game::settingkeys::kControlScheme),
                                      scheme.mode == sl::vehicle::ControlMode::SteeringWheel}});
        w.Frames(2);
        ASSERT_TRUE(w.Active(scheme.panel));
        ASSERT_TRUE(w.Active(std::string(scheme.panel) + "/Handbrake"));
        std::vector<sl::Object*> controls;
        Descendants(w.Get(scheme.panel), controls);
        for (const char* path : hud) controls.push_back(&w.Get(path));
        for (glm::ivec2 screen : kScreens) {
            w.ui.SetScreenSize(screen);
            w.Frames(2);
            auto rects = DrawnRects(w, screen);
            const sl::ui::Rect whole{0.0f, 0.0f, static_cast<float>(screen.x),
                                     static_cast<float>(screen.y)};
            for (size_t i = 0; i < controls.size(); ++i) {
                ASSERT_TRUE(rects.count(controls[i]))
                    << controls[i]->Path() << " is not drawn at " << Name(screen);
                EXPECT_TRUE(Inside(rects[controls[i]], whole))
                    << controls[i]->Path() << " leaves the screen at " << Name(screen);
                for (size_t j = i + 1; j < controls.size(); ++j)
                    EXPECT_FALSE(Overlap(rects[controls[i]], rects[controls[j]]))
                        << controls[i]->Path() << " overlaps " << controls[j]->Path() << " at "
                        << Name(screen);
            }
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

// A camera's view and projection at a screen shape (the window's shape is the camera's).
glm::mat4 ViewProjection(const sl::Camera& camera, glm::ivec2 screen) {
    return glm::perspective(glm::radians(camera.fieldOfView),
                            static_cast<float>(screen.x) / static_cast<float>(screen.y),
                            camera.nearClipPlane, camera.farClipPlane) *
           camera.viewMatrix();
}

// Grows [lo, hi] by the screen points (bottom-left origin) of every vertex of the drawn meshes
// among `parts`: every vertex, not the bounding box, whose corners may lie well outside the mesh.
// The parts lie in front of the camera.
void GrowByMeshes(const std::vector<sl::Object*>& parts, const glm::mat4& viewProjection,
                  glm::ivec2 screen, glm::vec2& lo, glm::vec2& hi) {
    for (sl::Object* part : parts) {
        auto* r = part->GetComponent<sl::MeshRenderer>();
        if (!r || !part->activeInHierarchy() || !r->mesh)
            continue;
        const glm::mat4 toClip = viewProjection * part->transform().localToWorld();
        for (const glm::vec3& p : r->mesh->positions) {
            glm::vec4 clip = toClip * glm::vec4(p, 1.0f);
            glm::vec2 ndc = glm::vec2(clip) / clip.w;
            glm::vec2 px = (ndc * 0.5f + 0.5f) * glm::vec2(screen);
            lo = glm::min(lo, px);
            hi = glm::max(hi, px);
        }
    }
}

// The showroom's car and its turning stand, as the camera sees them at a screen shape: the
// screen rectangle (bottom-left origin) around every mesh on the stand over a whole turn.
sl::ui::Rect StandOnScreen(FrontendWorld& w, glm::ivec2 screen) {
    sl::Object& stand = w.Get("Stand");
    auto* camera = w.Get("MainCamera").GetComponent<sl::Camera>();
    const glm::mat4 viewProjection = ViewProjection(*camera, screen);
    std::vector<sl::Object*> parts{&stand};
    Descendants(stand, parts);
    glm::vec2 lo(1e9f), hi(-1e9f);
    const glm::quat start = stand.transform().localRotation();
    for (int degrees = 0; degrees < 360; degrees += 10) {
        stand.transform().SetLocalRotation(
            glm::angleAxis(glm::radians(static_cast<float>(degrees)), glm::vec3(0, 1, 0)));
        GrowByMeshes(parts, viewProjection, screen, lo, hi);
    }
    stand.transform().SetLocalRotation(start);
    return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

// The stat bars' box covered the turning stand's edge at 16:9 (1280x720 and 1920x1080), and the
// buy button its far corner. With each car on show, nothing of the showroom's UI lies over the
// stand or the car on it, at every screen shape.
TEST(ShowroomLayout, NothingLiesOverTheStandOrTheCar) {
    FrontendWorld w("PlayerSelection", {{"Coins", 100}});
    w.Frames(2);
    const char* ui[] = {"Canvas/BackButton",       "Canvas/Title",           "Canvas/CoinsBar",
                        "Canvas/CoinsVideoButton", "Canvas/CoinsVideoLabel", "Canvas/LeftButton",
                        "Canvas/RightButton",      "Canvas/Stats",           "Canvas/SelectButton",
                        "Canvas/CarName",          "Canvas/BuyButton"};
    const int cars = static_cast<int>(w.Cars().size());
    ASSERT_GE(cars, 2);
    for (int car = 0; car < cars; ++car) {
        if (car > 0) {
            w.Press("Canvas/RightButton");
            w.Frames(1);
        }
        for (glm::ivec2 screen : kScreens) {
            auto rects = DrawnRects(w, screen);
            const sl::ui::Rect stand = StandOnScreen(w, screen);
            // The stand is on screen and of a size that shows the car.
            EXPECT_GT(stand.width, 0.3f * static_cast<float>(screen.y));
            for (const char* path : ui) {
                sl::Object& o = w.Get(path);
                if (!o.activeInHierarchy())
                    continue;
                ASSERT_TRUE(rects.count(&o)) << path << " is not drawn";
                sl::ui::Rect r = rects[&o];
                if (auto* t = o.GetComponent<sl::ui::Text>())
                    r = Ink(*t, r, w.Get("Canvas").GetComponent<sl::ui::Canvas>()->scale());
                EXPECT_FALSE(Overlap(r, stand))
                    << path << " lies over the stand with car " << car << " at " << Name(screen);
            }
        }
    }
}

// The HUD's words (their ink) and plates as laid out at a screen shape.
std::vector<std::pair<std::string, sl::ui::Rect>> HudWordsAndPlates(FrontendWorld& w,
                                                                    glm::ivec2 screen) {
    const char* words[] = {"Canvas/HUD/RaceTime",  "Canvas/HUD/RaceLimit",   "Canvas/HUD/RaceSplit",
                           "Canvas/HUD/LevelName", "Canvas/HUD/CheckPoints", "Canvas/HUD/Speed"};
    const char* plates[] = {"Canvas/HUD/RaceBack", "Canvas/HUD/SplitBack", "Canvas/HUD/InfoBack",
                            "Canvas/HUD/SpeedBack"};
    auto rects = DrawnRects(w, screen);
    const float scale = w.Get("Canvas").GetComponent<sl::ui::Canvas>()->scale();
    std::vector<std::pair<std::string, sl::ui::Rect>> hud;
    for (const char* path : words) {
        sl::Object& o = w.Get(path);
        auto* t = o.GetComponent<sl::ui::Text>();
        if (rects.count(&o) && t && !t->text.empty())
            hud.emplace_back(path, Ink(*t, rects[&o], scale));
    }
    for (const char* path : plates) {
        if (rects.count(&w.Get(path)))
            hud.emplace_back(path, rects[&w.Get(path)]);
    }
    return hud;
}

// m ahead of the camera beyond which a banner is far.
constexpr float kFarBanner = 30.0f;

// Every far banner among `course` that `camera` shows on the screen, checked clear of the HUD's
// words and plates; returns how many were on screen.
int CheckBannersClearOfTheHud(FrontendWorld& w, const std::vector<sl::Object*>& course,
                              const sl::Camera& camera, glm::ivec2 screen,
                              const std::string& where) {
    const auto hud = HudWordsAndPlates(w, screen);
    const glm::vec3 eye = camera.transform().position(), ahead = camera.transform().forward();
    const sl::ui::Rect whole{0.0f, 0.0f, static_cast<float>(screen.x),
                             static_cast<float>(screen.y)};
    int seen = 0;
    for (sl::Object* o : course) {
        auto* r = o->GetComponent<sl::MeshRenderer>();
        if (o->name() != "Banner" || !o->activeInHierarchy() || !r || !r->mesh)
            continue;
        // A far banner: one the car is about to drive under fills the top of the view, and any
        // corner plate must lie over it for a moment.
        const glm::mat4 toWorld = o->transform().localToWorld();
        bool far = true;
        for (const glm::vec3& p : r->mesh->positions)
            far &= glm::dot(glm::vec3(toWorld * glm::vec4(p, 1.0f)) - eye, ahead) > kFarBanner;
        if (!far)
            continue;
        glm::vec2 lo(1e9f), hi(-1e9f);
        GrowByMeshes({o}, ViewProjection(camera, screen), screen, lo, hi);
        const sl::ui::Rect banner{lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
        if (!Overlap(banner, whole))
            continue;
        ++seen;
        for (const auto& [name, r] : hud)
            EXPECT_FALSE(Overlap(r, banner))
                << name << " crosses " << o->Path() << " " << where << " at " << Name(screen)
                << ": banner " << banner.x << " " << banner.y << " " << banner.width << "x"
                << banner.height << ", HUD " << r.x << " " << r.y << " " << r.width << "x"
                << r.height;
    }
    return seen;
}

class BannersAhead : public ::testing::TestWithParam<int> {};

// At the start of level 1 the clock's plate and its limit line lay over the checkpoint banner at
// the far end of the first straight, and on the bends of later levels a far banner passed under a
// plate. As the chase camera sees each course, from the start line and all the way round with the
// autopilot driving, no HUD words or plate cross a banner ahead, at every screen shape.
TEST_P(BannersAhead, NoWordsOrPlatesCrossABannerFromTheStartToTheFinish) {
    const int level = GetParam();
    FrontendWorld w(FrontendWorld::Options{
        "GamePlay", {{"CurrentLevelNum", level}, {"LevelsCompleted", level}}, false});
    w.Simulate(1.5);  // the camera settled behind the car on the start line
    game::GameManager* gm = game::GameManager::instance.get();
    ASSERT_NE(gm, nullptr);
    ASSERT_EQ(gm->currentLevel, level);
    std::vector<sl::Object*> course;
    Descendants(*gm->Levels[static_cast<size_t>(level)], course);
    auto* camera = w.Get("ChaseCamera").GetComponent<sl::Camera>();
    ASSERT_NE(camera, nullptr);
    std::map<int, int> seen;  // banners on screen, by screen width
    auto look = [&](const std::string& where) {
        for (glm::ivec2 screen : kScreens) {
            w.ui.SetScreenSize(screen);
            w.Frames(2);  // laid out at this size, then the plates fitted to it
            seen[screen.x] += CheckBannersClearOfTheHud(w, course, *camera, screen, where);
        }
    };
    look("at the start");
    if (level == 0) {
        for (glm::ivec2 screen : kScreens)
            EXPECT_GT(seen[screen.x], 0) << "the banner down the first straight is in view";
    }
    ASSERT_TRUE(game::SetGameAutopilot(true));
    for (double t = 0.0; t < 120.0 && gm->currentState == game::GameState::Playing; t += 0.25) {
        w.Simulate(0.25);
        if (::testing::Test::HasFailure())
            break;  // one view's faults are enough to read
        char when[32];
        std::snprintf(when, sizeof when, "%.2f s in", t + 0.25);
        look(when);
    }
    if (!::testing::Test::HasFailure()) {
        EXPECT_EQ(gm->currentState, game::GameState::LevelComplete) << "driven round";
    }
    for (glm::ivec2 screen : kScreens)
        EXPECT_GT(seen[screen.x], 10) << "banners were in view at " << Name(screen);
}

INSTANTIATE_TEST_SUITE_P(Levels, BannersAhead, ::testing::Range(0, 15),
                         [](const auto& info) { return "Level" + std::to_string(info.param + 1); });

struct BackdropCase {
    const char* scene;
    const char* backdrop;  // a full-screen node with the picture as its child "Picture"
};

void PrintTo(const BackdropCase& c, std::ostream* os) {
    *os << c.scene << "/" << c.backdrop;
}

class BackdropLayout : public ::testing::TestWithParam<BackdropCase> {};

// The menus' evening picture was stretched to the screen: on a 19.5:9 phone its sun was an oval
// and its car long. At every screen shape the picture keeps its own shape and still fills the
// screen (a 16:9 screen crops its sides).
TEST_P(BackdropLayout, ThePictureKeepsItsShapeAndFillsTheScreen) {
    const BackdropCase& c = GetParam();
    FrontendWorld w(c.scene);
    w.Frames(2);
    w.Get(std::string("Canvas/") + c.backdrop).SetActive(true);
    sl::Object& picture = w.Get(std::string("Canvas/") + c.backdrop + "/Picture");
    auto* image = picture.GetComponent<sl::ui::Image>();
    ASSERT_TRUE(image && image->sprite);
    const float shape = image->sprite->width() / image->sprite->height();
    for (glm::ivec2 screen : kScreens) {
        auto rects = DrawnRects(w, screen);
        ASSERT_TRUE(rects.count(&picture)) << "not drawn at " << Name(screen);
        const sl::ui::Rect& r = rects[&picture];
        EXPECT_NEAR(r.width / r.height, shape, 0.01f * shape) << "stretched at " << Name(screen);
        const sl::ui::Rect whole{0.0f, 0.0f, static_cast<float>(screen.x),
                                 static_cast<float>(screen.y)};
        EXPECT_TRUE(Inside(whole, r)) << "leaves a part of the screen bare at " << Name(screen);
    }
}

INSTANTIATE_TEST_SUITE_P(Scenes, BackdropLayout,
                         ::testing::Values(BackdropCase{"Splash", "Background"},
                                           BackdropCase{"MainMenu", "Background"},
                                           BackdropCase{"MainMenu", "LoadingPanel"},
                                           BackdropCase{"Levels", "Background"},
                                           BackdropCase{"Levels", "LoadingScreen"}),
                         [](const auto& info) {
                             return std::string(info.param.scene) + "_" + info.param.backdrop;
                         });

}  // namespace
}  // namespace fetest
