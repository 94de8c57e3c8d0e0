// Behaviours no other test would notice if they went: each check here fails on the one-line
// change named beside it.
#include "GamePlayWorld.h"

#include <engine/physics/BoxCollider.h>

namespace gametest {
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

}  // namespace
}  // namespace gametest
