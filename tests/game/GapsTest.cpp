// Behaviours no other test would notice if they went: each check here fails on the one-line
// change named beside it.
#include "GamePlayWorld.h"

#include <algorithm>
#include <set>

#include <engine/physics/BoxCollider.h>
#include <engine/render/Material.h>
#include <engine/render/RenderSettings.h>
#include <engine/ui/Image.h>

namespace game::test {
namespace {

// Only the car (tagged "Player") ends the level: a crate falling through the finish or into a
// fail zone does nothing.
TEST(Gaps, OnlyTheCarTriggersTheFinishAndTheFailZone) {
    GamePlayWorld w;
    sl::Object* crate = w.engine.CreateObject("Crate");
    auto* box = crate->AddComponent<sl::BoxCollider>();
    for (sl::Object* trigger : {&w.Finish(), &w.FailZone()}) {
        std::vector<sl::Component*> targets;
        for (const auto& c : trigger->components()) targets.push_back(c.get());
        for (sl::Component* c : targets) c->OnTriggerEntered(*box);
    }
    w.Simulate(6.0);
    EXPECT_EQ(w.gm().currentState, GameState::Playing);
    EXPECT_FALSE(w.gm().FinishReached());
    EXPECT_TRUE(w.CarControlsEnabled());
    EXPECT_EQ(w.Saved("LevelsCompleted"), 0);
    EXPECT_FALSE(w.Active("Canvas/LevelFailPanel"));
    EXPECT_EQ(w.Plays("sounds/level_complete.wav"), 0);
}

// Putting the car back at a checkpoint makes the attempt a playing one again, whatever it was.
TEST(Gaps, RestCarToLastCheckPointSetsPlaying) {
    GamePlayWorld w;
    w.CaptureCheckPoints(1);
    w.gm().currentState = GameState::Failed;
    w.gm().RestCarToLastCheckPoint();
    EXPECT_EQ(w.gm().currentState, GameState::Playing);
}

// A tap on a promotion picture clicks like every other button.
TEST(Gaps, ThePromotionTapClicks) {
    GamePlayWorld w;
    const int before = w.Plays("sounds/button_click.wav");
    w.Press("Canvas/LevelFailPanel/Promotion");
    w.Frames(1);
    EXPECT_EQ(w.Plays("sounds/button_click.wav"), before + 1);
}

// With both networks ready, the in-game videos come from the second network first (they are asked
// with the video network's priority; the first network is the fallback).
TEST(Gaps, InGameVideosPreferTheSecondNetwork) {
    GamePlayWorld w;
    w.Simulate(0.5);  // both networks have their videos ready
    w.Press("Canvas/HUD/VideoButton");
    w.Simulate(0.5);
    int video = 0, display = 0;
    for (const auto& ad : w.networks.video().core().Shown()) video += ad.format == "rewarded";
    for (const auto& ad : w.networks.display().core().Shown()) display += ad.format == "rewarded";
    EXPECT_EQ(video, 1);
    EXPECT_EQ(display, 0);
}

// A second play controller (a copy brought by a later load) removes itself; the first stays.
TEST(Gaps, ADuplicatePlayControllerRemovesItself) {
    GamePlayWorld w;
    GameManager* first = &w.gm();
    sl::Object* copy = w.engine.CreateObject("GameManagerCopy");
    copy->AddComponent<GameManager>();
    w.Frames(2);
    EXPECT_EQ(GameManager::instance.get(), first);
    EXPECT_EQ(w.engine.Find("GameManagerCopy"), nullptr) << "the copy's object is gone";
}

// The sky is drawn from the first three entries of the list, each of them in turn; entries after
// the third are never drawn.
TEST(Gaps, TheSkyIsOneOfTheFirstThreeEntries) {
    GamePlayWorld w;
    GameManager& gm = w.gm();
    ASSERT_EQ(gm.skybox.size(), 3u) << "the scene lists three skies";
    gm.skybox.push_back(std::make_shared<sl::Material>("Unlit"));
    gm.skybox.push_back(std::make_shared<sl::Material>("Unlit"));
    std::set<size_t> drawn;
    for (int start = 0; start < 40; ++start) {
        gm.OnFirstFrame();
        auto it = std::find(gm.skybox.begin(), gm.skybox.end(),
                            sl::RenderSettings::SkyMaterial(w.engine));
        ASSERT_NE(it, gm.skybox.end()) << "the sky drawn is one of the list";
        drawn.insert(static_cast<size_t>(it - gm.skybox.begin()));
    }
    EXPECT_EQ(drawn, (std::set<size_t>{0, 1, 2}));
}

// The loading bar shows the share of the loading work done: the load reports 0 to 0.9 while it
// works (the rest is the switch), so a reload three quarters through fills three quarters.
TEST(Gaps, TheLoadingBarFillsWithTheShareOfTheLoadDone) {
    GamePlayWorld w;
    // The reload is five equal pieces of work, one a frame.
    w.engine.scenes().RegisterScene(
        "GamePlay", [](sl::Engine&) {}, 5);
    sl::Handle<sl::ui::Image> bar(w.Get("Canvas/LoadingPanel/Bar").GetComponent<sl::ui::Image>());
    ASSERT_TRUE(bar);
    w.Press("Canvas/LevelFailPanel/Replay");
    std::vector<float> fills;
    for (int frame = 0; frame < 10 && bar; ++frame) {
        fills.push_back(bar->fillAmount());
        w.Frames(1);
    }
    EXPECT_FALSE(bar) << "the reload replaced the scene";
    ASSERT_GE(fills.size(), 4u);
    // The last three frames before the switch: one, two and three fifths done (the bar shows each
    // a frame late, so the fourth fifth is drawn by no frame of this scene).
    const size_t n = fills.size();
    EXPECT_NEAR(fills[n - 3], 0.2f, 1e-4f);
    EXPECT_NEAR(fills[n - 2], 0.4f, 1e-4f);
    EXPECT_NEAR(fills[n - 1], 0.6f, 1e-4f);
}

// The main-menu button leaves at once: the menu is up after the frame of the tap, however slowly
// an asynchronous load would go (here the menu is thirty pieces of work, one a frame when loaded
// asynchronously).
TEST(Gaps, TheMainMenuButtonSwitchesAtTheEndOfItsFrame) {
    GamePlayWorld w;
    w.engine.scenes().RegisterScene(
        "MainMenu", [](sl::Engine&) {}, 30);
    w.Press("Canvas/PausePanel/MainMenu");
    w.Frames(1);
    EXPECT_EQ(w.engine.scenes().activeSceneName(), "MainMenu");
}

}  // namespace
}  // namespace game::test
