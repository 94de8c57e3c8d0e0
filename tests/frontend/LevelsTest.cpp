// Level selection: which buttons open for the levels completed, a level's choice handed to the
// gameplay scene, and the way back to the showroom.
#include "FrontendWorld.h"

#include <functional>

#include <engine/render/Sprite.h>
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

// Where the first light pixel of an image's sprite is, as a share of its height from the top: the
// top of the padlock's shackle on the dark lock overlay. 1 when there is none.
float FirstLightRowFromTop(const sl::Sprite& sprite) {
    const sl::Texture& t = *sprite.texture();
    const int w = t.width(), h = t.height();
    for (int fromTop = 0; fromTop < h; ++fromTop) {
        const uint8_t* row = t.pixels().data() + static_cast<size_t>(fromTop) * w * 4;  // top first
        for (int x = 0; x < w; ++x) {
            if (row[x * 4] > 150 && row[x * 4 + 3] > 150)
                return static_cast<float>(fromTop) / static_cast<float>(h);
        }
    }
    return 1.0f;
}

// A locked tile shows its number and its padlock apart: the number's box ends above the shackle
// (they once overlapped, the shackle showing through the digits).
TEST(Levels, TheNumberOfALockedLevelStaysClearOfThePadlock) {
    FrontendWorld w("Levels");
    w.Frames(2);
    const std::string tile = Button(7);
    auto* lock = w.Get(tile + "/Lock").GetComponent<sl::ui::Image>();
    auto* lockRect = w.Get(tile + "/Lock").GetComponent<sl::ui::UiRect>();
    auto* number = w.Get(tile + "/Number").GetComponent<sl::ui::UiRect>();
    ASSERT_TRUE(lock && lock->sprite && lockRect && number);
    const float shackleFromTop = FirstLightRowFromTop(*lock->sprite);
    ASSERT_LT(shackleFromTop, 1.0f) << "the overlay has a padlock";
    ASSERT_GT(shackleFromTop, 0.3f) << "in the lower part of the tile";
    const sl::ui::Rect l = lockRect->rect();
    const float shackleTop = l.max().y - shackleFromTop * l.height;
    EXPECT_GE(number->rect().min().y, shackleTop) << "the number's box ends above the shackle";
    EXPECT_LE(number->rect().max().y, l.max().y + 1.0f) << "and stays on the tile";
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
