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

}  // namespace
}  // namespace gametest
