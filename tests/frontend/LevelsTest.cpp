// Level selection: which buttons open for the levels completed, a level's choice handed to the
// gameplay scene, and the way back to the showroom.
#include "FrontendWorld.h"

#include <algorithm>
#include <functional>
#include <map>

#include <engine/render/Sprite.h>
#include <engine/ui/Canvas.h>
#include <engine/ui/Image.h>
#include <engine/ui/UiRect.h>
#include <frontend/LevelManager.h>
#include <game/GameManager.h>

namespace fetest {
namespace {

constexpr int kLevels = 15;

std::string Button(int n) {
    char name[16];
    std::snprintf(name, sizeof name, "Level%02d", n);
    return std::string("Canvas/LevelButtons/") + name;
}

TEST(Levels, FifteenButtonsInLevelOrderEachWithItsLockFirst) {
    FrontendWorld w("Levels");
    sl::Object& parent = w.Get("Canvas/LevelButtons");
    ASSERT_EQ(parent.childCount(), static_cast<size_t>(kLevels));
    for (int n = 0; n < kLevels; ++n) {
        sl::Object* b = parent.child(static_cast<size_t>(n));
        ASSERT_EQ(b, w.Find(Button(n))) << "position " << n;
        auto* button = b->GetComponent<sl::ui::Button>();
        ASSERT_NE(button, nullptr);
        ASSERT_EQ(button->onClick.size(), 1u);
        EXPECT_EQ(button->onClick[0].handler, "PlayLevel");
        EXPECT_EQ(button->onClick[0].argument.asInt(), n) << "button " << n << " plays level " << n;
        ASSERT_GE(b->childCount(), 1u);
        EXPECT_EQ(b->child(0)->name(), "Lock");
        // As built: only the first is open.
        EXPECT_EQ(b->child(0)->activeSelf(), n != 0);
        EXPECT_EQ(button->interactable, n == 0);
    }
    EXPECT_FALSE(w.Get("Canvas/LoadingScreen").activeSelf());
}

// The part of a tile's rectangle where its sprite has pixels that pass `keep` (r, g, b, a), in
// the same space as the rectangle (bottom-left origin); empty when none does.
sl::ui::Rect PixelsOf(const sl::Sprite& sprite, const sl::ui::Rect& drawn,
                      const std::function<bool(const uint8_t*)>& keep) {
    const sl::Texture& t = *sprite.texture();
    const int w = t.width(), h = t.height();
    int x0 = w, x1 = -1, top = h, bottom = -1;  // pixel rows counted from the top
    for (int row = 0; row < h; ++row)
        for (int x = 0; x < w; ++x) {
            if (!keep(t.pixels().data() + (static_cast<size_t>(row) * w + x) * 4))
                continue;
            x0 = std::min(x0, x);
            x1 = std::max(x1, x);
            top = std::min(top, row);
            bottom = std::max(bottom, row);
        }
    if (x1 < 0)
        return {};
    const float sx = drawn.width / static_cast<float>(w), sy = drawn.height / static_cast<float>(h);
    return {drawn.x + x0 * sx, drawn.y + drawn.height - (bottom + 1) * sy, (x1 + 1 - x0) * sx,
            (bottom + 1 - top) * sy};
}

// An open tile showed its number in its upper half over an empty lower half, where a locked tile
// has its padlock; and on a locked tile the padlock's shackle once showed through the digits. The
// number's digits sit in the middle of the tile's face, open or locked, and clear of the padlock.
TEST(Levels, TheNumberSitsInTheMiddleOfTheTileClearOfThePadlock) {
    FrontendWorld w("Levels", {{"LevelsCompleted", 2}});  // 1 to 3 open
    w.Frames(2);
    for (glm::ivec2 screen : {glm::ivec2(1280, 720), glm::ivec2(2340, 1080)}) {
        w.ui.SetScreenSize(screen);
        w.ui.Layout();
        std::map<const sl::Object*, sl::ui::Rect> drawn;
        for (const auto& item : w.ui.drawList())
            if (item.graphic.get())
                drawn[&item.graphic->object()] = item.screenRect;
        const float scale = w.Get("Canvas").GetComponent<sl::ui::Canvas>()->scale();
        for (int n : {0, 2, 3, 9, 14}) {
            const std::string tile = Button(n);
            SCOPED_TRACE(tile + " at " + std::to_string(screen.x) + "x" + std::to_string(screen.y));
            sl::Object& number = w.Get(tile + "/Number");
            auto* face = w.Get(tile).GetComponent<sl::ui::Image>();
            ASSERT_TRUE(face && face->sprite && drawn.count(&number) && drawn.count(&w.Get(tile)));
            // The face is the tile's solid part; its drop shadow is see-through.
            const sl::ui::Rect faceRect = PixelsOf(*face->sprite, drawn[&w.Get(tile)],
                                                   [](const uint8_t* p) { return p[3] > 200; });
            ASSERT_FALSE(faceRect.empty());
            const sl::ui::Rect digits =
                Ink(*number.GetComponent<sl::ui::Text>(), drawn[&number], scale);
            ASSERT_FALSE(digits.empty());
            const glm::vec2 off = digits.center() - faceRect.center();
            EXPECT_LE(std::abs(off.x), 0.03f * faceRect.width) << "centred across";
            EXPECT_LE(std::abs(off.y), 0.03f * faceRect.height) << "centred up and down";
            const bool locked = n > 2;
            ASSERT_EQ(w.Active(tile + "/Lock"), locked);
            if (!locked)
                continue;
            sl::Object& lock = w.Get(tile + "/Lock");
            auto* overlay = lock.GetComponent<sl::ui::Image>();
            ASSERT_TRUE(overlay && overlay->sprite && drawn.count(&lock));
            // The padlock is the overlay's light part (shackle and body) on the dark tint.
            const sl::ui::Rect padlock =
                PixelsOf(*overlay->sprite, drawn[&lock],
                         [](const uint8_t* p) { return p[0] > 150 && p[3] > 150; });
            ASSERT_FALSE(padlock.empty()) << "the overlay has a padlock";
            EXPECT_FALSE(Overlap(digits, padlock)) << "the digits clear the padlock";
            EXPECT_TRUE(Overlap(padlock, faceRect)) << "the padlock is on the tile";
        }
    }
}

struct UnlockCase {
    std::optional<int> levelsCompleted;
    int lastOpen;  // positions 0..lastOpen are playable
};

class LevelsUnlock : public ::testing::TestWithParam<UnlockCase> {};

TEST_P(LevelsUnlock, OpensTheButtonsOfTheLevelsEarned) {
    const UnlockCase& c = GetParam();
    std::vector<std::pair<std::string, int>> saved;
    if (c.levelsCompleted)
        saved.emplace_back("LevelsCompleted", *c.levelsCompleted);
    FrontendWorld w("Levels", saved);
    w.Frames(2);
    auto* manager = w.engine.FindComponent<LevelManager>();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager->levelsCompltedSoFar, c.levelsCompleted.value_or(0));
    for (int n = 0; n < kLevels; ++n) {
        const bool open = n <= c.lastOpen;
        EXPECT_EQ(w.Active(Button(n) + "/Lock"), !open) << "lock of button " << n;
        EXPECT_EQ(w.Interactable(Button(n)), open) << "button " << n;
        // A player's tap reaches exactly the open buttons.
        sl::Status tap = w.Tap(Button(n));
        EXPECT_EQ(tap.ok(), open) << "tap on button " << n << (tap.ok() ? "" : ": " + tap.error());
        if (tap.ok())
            break;  // a tap starts the level's load; the rest were checked above
    }
}

INSTANTIATE_TEST_SUITE_P(
    Progress, LevelsUnlock,
    ::testing::Values(UnlockCase{std::nullopt, 0},         // fresh game: only the first
                      UnlockCase{0, 0}, UnlockCase{3, 3},  // 1, 2 and 3 open as well
                      UnlockCase{14, 14},                  // all fifteen
                      UnlockCase{15, 14},                  // every level completed
                      UnlockCase{-1, 0}));                 // a negative count is as none

TEST(Levels, UnlockingOnlyOpensTheBuiltLocksNeverClosesThem) {
    FrontendWorld w("Levels", {{"LevelsCompleted", 1}});
    // A button the scene has open stays open although the count does not reach it.
    w.Get(Button(5) + "/Lock").SetActive(false);
    w.Get(Button(5)).GetComponent<sl::ui::Button>()->interactable = true;
    w.Frames(2);
    EXPECT_TRUE(w.Interactable(Button(1)));
    EXPECT_FALSE(w.Interactable(Button(2)));
    EXPECT_TRUE(w.Interactable(Button(5)));
}

TEST(Levels, PlayLevelRecordsTheLevelAsksForAnAdThenShowsTheLoadingScreen) {
    FrontendWorld w("Levels", {{"LevelsCompleted", 3}, {"CurrentLevelNum", 9}});
    w.Frames(5);  // the ad controllers have an interstitial ready
    struct Probe : sl::Component {
        std::function<void()> onEnable;
        void OnEnable() override { onEnable(); }
    };
    struct Seen {
        int currentLevelNum = -1;
        int interstitials = -1;
        bool loadStarted = true;
    } seen;
    w.Get("Canvas/LoadingScreen").AddComponent<Probe>()->onEnable = [&] {
        seen.currentLevelNum = w.Saved("CurrentLevelNum");
        seen.interstitials = w.Shown("interstitial");
        seen.loadStarted = w.engine.scenes().loadPending();
    };
    w.Press(Button(3));
    EXPECT_EQ(seen.currentLevelNum, 3) << "written before the loading screen comes up";
    EXPECT_EQ(seen.interstitials, 1) << "asked for before the loading screen comes up";
    EXPECT_FALSE(seen.loadStarted) << "the load starts after the loading screen is up";
    EXPECT_EQ(w.engine.FindComponent<LevelManager>()->currentLevel, 3);
    EXPECT_TRUE(w.Active("Canvas/LoadingScreen"));
    w.Frames(1);
    EXPECT_EQ(w.Clicks(), 1);

    w.RunUntilScene("GamePlay", 20.0);
    w.Frames(2);
    // The gameplay scene sets up the chosen level.
    ASSERT_TRUE(game::GameManager::instance);
    EXPECT_EQ(game::GameManager::instance->currentLevel, 3);
}

TEST(Levels, PlayLevelOfflineShowsNoAdAndStillLoads) {
    FrontendWorld w(FrontendWorld::Options{"Levels", {}, false});
    w.Frames(5);
    w.Press(Button(0));
    EXPECT_EQ(w.Saved("CurrentLevelNum"), 0);
    EXPECT_TRUE(w.Active("Canvas/LoadingScreen"));
    w.RunUntilScene("GamePlay", 20.0);
    EXPECT_EQ(w.Shown("interstitial"), 0);
}

TEST(Levels, BackReturnsToTheShowroomAfterAFifthOfASecondWithoutAnAd) {
    FrontendWorld w("Levels");
    w.Frames(5);
    w.Press("Canvas/BackButton");
    w.Simulate(0.18);
    EXPECT_EQ(w.scene(), "Levels");
    w.Simulate(0.05);
    EXPECT_EQ(w.scene(), "PlayerSelection");
    EXPECT_EQ(w.Shown("interstitial"), 0);
    EXPECT_EQ(w.Clicks(), 1);
}

// Under each button, the medal and best time kept for that level; nothing where there is none,
// and a medal value the game never writes shows the time alone.
TEST(Levels, EachButtonShowsItsMedalAndBest) {
    FrontendWorld w("Levels", {{"LevelsCompleted", 3},
                               {"Level0BestMs", 15260},
                               {"Level0Medal", 3},
                               {"Level1BestMs", 19990},
                               {"Level1Medal", 1},
                               {"Level2BestMs", 61000},
                               {"Level2Medal", 0},
                               {"Level3BestMs", 20000},
                               {"Level3Medal", 9}});
    w.Frames(2);
    auto record = [&](int n) {
        auto* t = w.Get(Button(n) + "/Record").GetComponent<sl::ui::Text>();
        return t ? t->text : std::string("<no text>");
    };
    EXPECT_EQ(record(0), "Gold 0:15.26");
    EXPECT_EQ(record(1), "Bronze 0:19.99");
    EXPECT_EQ(record(2), "1:01.00");
    EXPECT_EQ(record(3), "0:20.00");
    EXPECT_EQ(record(4), "");
}

}  // namespace
}  // namespace fetest

namespace fetest {
namespace {

// Escape goes back as the back button does: once, to the showroom after a fifth of a second; not
// while the loading screen is up.
TEST(Levels, EscapeGoesBackLikeTheBackButton) {
    FrontendWorld w("Levels");
    w.Frames(2);
    sl::Input::Of(sl::Engine::Current()).KeyDown(sl::Key::Escape);
    w.Frames(1);
    sl::Input::Of(sl::Engine::Current()).KeyUp(sl::Key::Escape);
    EXPECT_EQ(w.Clicks(), 1);
    w.Simulate(0.4);
    EXPECT_EQ(w.scene(), "PlayerSelection");
}

TEST(Levels, EscapeDoesNothingWhileTheLevelLoads) {
    FrontendWorld w("Levels");
    w.Frames(2);
    w.Get("Canvas/LoadingScreen").SetActive(true);
    sl::Input::Of(sl::Engine::Current()).KeyDown(sl::Key::Escape);
    w.Frames(1);
    sl::Input::Of(sl::Engine::Current()).KeyUp(sl::Key::Escape);
    w.Simulate(0.4);
    EXPECT_EQ(w.Clicks(), 0);
    EXPECT_EQ(w.scene(), "Levels");
}

}  // namespace
}  // namespace fetest
