// Rewarded videos during play: revive at the last checkpoint, coins, and which reward a completed
// video pays.
#include "DiskSave.h"
#include "GamePlayWorld.h"

#include <cstdlib>
#include <memory>
#include <string>

#include <engine/physics/BoxCollider.h>
#include <engine/render/Camera.h>
#include <engine/store/StoreFaults.h>
#include <game/ReviveOfferwall.h>
#include <game/RewardLedger.h>
#include <game/SaveKeys.h>
#include <kit/adsdk/SimulatedAdNetworks.h>

namespace game::test {
namespace {

// Runs frames until `done` holds (at most two seconds); true when it did.
template <class F>
bool Until(GamePlayWorld& w, F done) {
    for (int i = 0; i < 120; ++i) {
        if (done())
            return true;
        w.Frames(1);
    }
    return done();
}

class Revive : public ::testing::TestWithParam<int> {};

TEST_P(Revive, PutsTheCarTwoUnitsAboveTheLastCheckPoint) {
    const int captured = GetParam();
    GamePlayWorld::Options o;
    o.saved = {{"CurrentLevelNum", 13}};  // a level with three checkpoints
    GamePlayWorld w(o);
    w.Simulate(0.5);
    w.CaptureCheckPoints(captured);
    EXPECT_EQ(w.gm().currentCheckPoint, captured);
    w.Enter(w.FailZone());
    ASSERT_TRUE(w.Active("Canvas/RevivePanel"));
    w.Press("Canvas/RevivePanel/Revive");
    ASSERT_TRUE(Until(w, [&] { return !w.Active("Canvas/RevivePanel"); }))
        << "the video never paid";
    sl::Object& last = w.CheckPointChild(captured - 1);
    glm::vec3 d =
        w.car().transform().position() - (last.transform().position() + glm::vec3(0, 2, 0));
    EXPECT_LT(glm::length(d), 0.1f);
    EXPECT_GT(std::abs(glm::dot(w.car().transform().rotation(), last.transform().rotation())),
              0.999f);
    EXPECT_EQ(w.gm().currentState, GameState::Playing);
    EXPECT_TRUE(w.CarControlsEnabled());
    EXPECT_EQ(w.log.Count("Here I am"), 1);
    EXPECT_EQ(w.Saved("Coins"), 0) << "a revive pays no coins";
    // The chain is untouched: the counter stays, the next checkpoint is still armed.
    EXPECT_EQ(w.gm().currentCheckPoint, captured);
    if (captured < 3) {
        EXPECT_TRUE(w.CheckPointChild(captured).activeSelf());
    }
    // The next fall can offer a revive again.
    w.Enter(w.FailZone());
    EXPECT_TRUE(w.Active("Canvas/RevivePanel"));
}

// A car that falls off the course drops out of the view: the camera stays at the course while it
// falls (it followed it down into the void, speed climbing, under the revive panel), and the
// revive brings it back behind the car.
TEST(Fall, TheViewStaysAtTheCourseUntilTheRevive) {
    GamePlayWorld w;
    w.Simulate(0.5);
    w.CaptureCheckPoints(1);
    sl::Object& car = w.car();
    car.SetActive(false);
    car.transform().SetPosition(car.transform().position() + glm::vec3(0, -30, 0));
    car.SetActive(true);
    w.Enter(w.FailZone());
    w.Simulate(0.25);
    ASSERT_TRUE(w.Active("Canvas/RevivePanel"));
    sl::Camera* camera = sl::Camera::main(w.engine);
    ASSERT_NE(camera, nullptr);
    const glm::vec3 viewAt = camera->object().transform().position();
    const float carFrom = car.transform().position().y;
    w.Simulate(1.5);
    ASSERT_LT(car.transform().position().y, carFrom - 3.0f) << "the car falls";
    // Half a second in the air would hand the view to the car's own camera, riding it down in
    // slow motion.
    EXPECT_EQ(sl::Camera::main(w.engine), camera) << "the chase camera shows the course";
    EXPECT_FALSE(w.Active("Cars/Car0/CarCam"));
    EXPECT_EQ(w.engine.time().timeScale(), 1.0f);
    EXPECT_LT(glm::distance(camera->object().transform().position(), viewAt), 0.5f);

    w.Press("Canvas/RevivePanel/Revive");
    ASSERT_TRUE(Until(w, [&] { return !w.Active("Canvas/RevivePanel"); }));
    w.Frames(2);
    EXPECT_LT(glm::distance(camera->object().transform().position(), car.transform().position()),
              12.0f)
        << "behind the car again";
}

INSTANTIATE_TEST_SUITE_P(Table, Revive, ::testing::Values(1, 2, 3), [](const auto& info) {
    return "after" + std::to_string(info.param) + "CheckPoints";
});

TEST(CoinsVideo, PaysFiveHundredEachTimeAndWakesTheControls) {
    GamePlayWorld w;
    w.Enter(w.Finish());
    w.Simulate(5.7);
    ASSERT_TRUE(w.Active("Canvas/LevelCompletePanel"));
    ASSERT_FALSE(w.CarControlsEnabled());
    w.Press("Canvas/LevelCompletePanel/CoinsVideo");
    ASSERT_TRUE(Until(w, [&] { return w.Saved("Coins") == 750; }));
    EXPECT_EQ(w.CoinsText(), "750");
    EXPECT_TRUE(w.CarControlsEnabled());
    EXPECT_TRUE(w.Active("Canvas/LevelCompletePanel"));
    w.Simulate(1.0);  // the network has the next video ready
    w.Press("Canvas/LevelCompletePanel/CoinsVideo");
    ASSERT_TRUE(Until(w, [&] { return w.Saved("Coins") == 1250; }));
    EXPECT_EQ(w.log.Count("Here I am"), 0);
}

// A revive video skipped, the level then given up, and a coins video watched to the end: the
// video pays what was asked for last (the coins), and the car stays where it fell.
TEST(CoinsVideo, PaysTheRewardAskedForLast) {
    GamePlayWorld w;
    w.Simulate(0.5);
    w.CaptureCheckPoints(1);
    w.Enter(w.FailZone());
    ASSERT_TRUE(w.Active("Canvas/RevivePanel"));
    ASSERT_TRUE(sl::adsdk::SetAdNetworkOutcome(w.engine, sl::adsdk::AdNetworkId::Video,
                                               sl::adsdk::RewardOutcome::Skipped)
                    .ok());
    ASSERT_TRUE(sl::adsdk::SetAdNetworkOutcome(w.engine, sl::adsdk::AdNetworkId::Display,
                                               sl::adsdk::RewardOutcome::Skipped)
                    .ok());
    w.Press("Canvas/RevivePanel/Revive");
    w.Simulate(1.0);
    // Skipped: nothing changed, the offer stays up.
    EXPECT_TRUE(w.Active("Canvas/RevivePanel"));
    EXPECT_TRUE(w.gm().carVid);
    w.Press("Canvas/RevivePanel/GiveUp");
    EXPECT_EQ(w.gm().currentState, GameState::Failed);
    glm::vec3 revivePoint = w.CheckPointChild(0).transform().position() + glm::vec3(0, 2, 0);
    ASSERT_TRUE(sl::adsdk::SetAdNetworkOutcome(w.engine, sl::adsdk::AdNetworkId::Video,
                                               sl::adsdk::RewardOutcome::Finished)
                    .ok());
    ASSERT_TRUE(sl::adsdk::SetAdNetworkOutcome(w.engine, sl::adsdk::AdNetworkId::Display,
                                               sl::adsdk::RewardOutcome::Finished)
                    .ok());
    w.Simulate(1.0);
    w.gm().ShowRewardedVideo();
    ASSERT_TRUE(Until(w, [&] { return w.Saved("Coins") == 500; })) << "the coins were not paid";
    EXPECT_FALSE(w.gm().carVid);
    EXPECT_FALSE(w.gm().coinVid);
    EXPECT_EQ(w.log.Count("Here I am"), 0) << "no revive after the level failed";
    EXPECT_EQ(w.gm().currentState, GameState::Failed);
    // The car stays where it fell, nowhere near the checkpoint a revive would take it to.
    EXPECT_GT(glm::length(w.car().transform().position() - revivePoint), 20.0f);
}

// The player watches a coins video to the end while the scene reloads under it: the reward is
// paid once, by the new scene's store, though the controller that asked for it is gone.
TEST(CoinsVideo, AVideoThatEndsAfterAReloadStillPaysOnce) {
    GamePlayWorld w;
    w.Simulate(0.5);
    for (sl::adsdk::SimulationCore* core :
         {&w.networks.video().core(), &w.networks.display().core()}) {
        sl::adsdk::SimulationSettings slow = core->settings();
        slow.showSeconds = 2.0;
        core->SetSettings(slow);
    }
    w.gm().ShowRewardedVideo();
    w.Simulate(0.5);
    ASSERT_EQ(w.Saved("Coins"), 0) << "still playing";
    sl::Handle<GameManager> before(&w.gm());
    w.engine.scenes().LoadScene("GamePlay");
    w.Simulate(0.5);
    ASSERT_FALSE(before) << "the scene reloaded";
    ASSERT_TRUE(Until(w, [&] { return w.Saved("Coins") == 500; }))
        << "the watched video paid nothing";
    w.Simulate(3.0);
    EXPECT_EQ(w.Saved("Coins"), 500) << "paid once";
}

// A coins video watched to the end while the disk is full: the coins are owed, not lost, and
// paid exactly once when the disk takes them again, also when the video ended after its scene
// had gone.
TEST(CoinsVideo, CoinsTheSaveRefusedArePaidOnceWhenItTakesThemAgain) {
    for (bool reloadFirst : {false, true}) {
        SCOPED_TRACE(reloadFirst ? "the scene reloaded under the video" : "in the scene");
        GamePlayWorld w;
        DiskSave disk(w, "sl_video_coins");
        ASSERT_EQ(disk.error(), "");
        sl::Store& save = disk.store();
        RewardLedger ledger(w.engine);
        w.Simulate(0.5);
        sl::storefaults::SetDiskFull(true);
        w.gm().ShowRewardedVideo();
        if (reloadFirst)
            w.engine.scenes().LoadScene("GamePlay");
        ASSERT_TRUE(Until(w, [&] { return ledger.owed() == 500; })) << "the video never paid";
        w.Simulate(4.0);
        EXPECT_EQ(save.GetInt(savekeys::kCoins), 0) << "the disk is still full";
        EXPECT_EQ(ledger.owed(), 500) << "tried again and still owed";

        sl::storefaults::SetDiskFull(false);
        w.Simulate(3.5);
        EXPECT_EQ(save.GetInt(savekeys::kCoins), 500);
        EXPECT_EQ(ledger.owed(), 0);
        w.Simulate(7.0);
        EXPECT_EQ(save.GetInt(savekeys::kCoins), 500) << "paid once";
    }
}

// A video watched to the end after the player has left for the main menu: a coins video pays
// once all the same; a revive has no car to put back and pays nothing.
struct LeftCase {
    const char* what;
    bool coinsVideo;
    int coinsAfter;
};

class VideoEndsAfterLeaving : public ::testing::TestWithParam<LeftCase> {};

TEST_P(VideoEndsAfterLeaving, PaysOnlyWhatNeedsNoScene) {
    const LeftCase& c = GetParam();
    GamePlayWorld w;
    w.Simulate(0.5);
    for (sl::adsdk::SimulationCore* core :
         {&w.networks.video().core(), &w.networks.display().core()}) {
        sl::adsdk::SimulationSettings slow = core->settings();
        slow.showSeconds = 2.0;
        core->SetSettings(slow);
    }
    if (c.coinsVideo) {
        w.gm().ShowRewardedVideo();
    } else {
        w.CaptureCheckPoints(1);
        w.Enter(w.FailZone());
        ASSERT_TRUE(w.Active("Canvas/RevivePanel"));
        w.Press("Canvas/RevivePanel/Revive");
    }
    w.Simulate(0.5);
    ASSERT_EQ(w.Shown("rewarded"), 1);
    w.engine.scenes().RegisterScene("MainMenu", [](sl::Engine&) {});  // an empty stand-in
    w.engine.scenes().LoadScene("MainMenu");
    w.Simulate(3.0);
    ASSERT_EQ(w.engine.scenes().activeSceneName(), "MainMenu");
    EXPECT_EQ(w.Saved("Coins"), c.coinsAfter) << c.what;
    EXPECT_EQ(w.log.Count("Here I am"), 0) << c.what << ": no car was put back";
}

INSTANTIATE_TEST_SUITE_P(Table, VideoEndsAfterLeaving,
                         ::testing::Values(LeftCase{"coins", true, 500},
                                           LeftCase{"revive", false, 0}),
                         [](const auto& info) { return std::string(info.param.what); });

TEST(CoinsVideo, OfflineShowsNothingAndPaysNothing) {
    GamePlayWorld w;
    w.Simulate(0.5);
    SetOnline(w.engine, false);
    w.Press("Canvas/HUD/VideoButton");
    w.Simulate(1.0);
    EXPECT_EQ(w.Saved("Coins"), 0);
    EXPECT_EQ(w.Shown("rewarded"), 0);
    EXPECT_TRUE(w.gm().coinVid) << "the request is remembered";
    EXPECT_FALSE(w.gm().IsRewardedVideoAvailable());
}

TEST(CheckPoints, OnlyTheCarCapturesAndTheChainArmsInOrder) {
    GamePlayWorld::Options o;
    o.saved = {{"CurrentLevelNum", 13}};
    GamePlayWorld w(o);
    sl::Object* parent = w.gm().checkPointParent();
    ASSERT_EQ(parent->childCount(), 3u);
    EXPECT_TRUE(parent->child(0)->activeSelf());
    EXPECT_FALSE(parent->child(1)->activeSelf());
    // Something that is not the car passes: nothing happens.
    sl::Object* rock = w.engine.CreateObject("Rock");
    auto* rockCollider = rock->AddComponent<sl::BoxCollider>();
    for (const auto& c : parent->child(0)->components()) c->OnTriggerEntered(*rockCollider);
    EXPECT_TRUE(parent->child(0)->activeSelf());
    EXPECT_EQ(w.gm().currentCheckPoint, 0);
    for (int i = 0; i < 3; ++i) {
        w.Enter(w.CheckPointChild(i));
        EXPECT_FALSE(parent->child(static_cast<size_t>(i))->activeSelf());
        EXPECT_EQ(w.gm().currentCheckPoint, i + 1);
        if (i < 2) {
            EXPECT_TRUE(parent->child(static_cast<size_t>(i + 1))->activeSelf());
        }
    }
}

TEST(CheckPoints, RestWithNothingCapturedDoesNothing) {
    GamePlayWorld w;
    w.Frames(2);
    glm::vec3 before = w.car().transform().position();
    w.gm().RestCarToLastCheckPoint();
    EXPECT_TRUE(w.car().activeSelf());
    EXPECT_EQ(w.car().transform().position(), before);
    EXPECT_EQ(w.log.Count("Here I am"), 0);
}

}  // namespace
}  // namespace game::test

namespace game::test {
namespace {

// The offer panel's script: a completed video closes the panel and pays nothing; cancel closes it;
// its availability test asks the second network alone.
TEST(ReviveOfferwall, CompletedVideoClosesThePanelAndPaysNothing) {
    GamePlayWorld::Options o;
    o.videoFill = false;  // only the first network has a video
    GamePlayWorld w(o);
    w.Simulate(0.5);
    sl::Object* panel = w.engine.CreateObject("Offer");
    auto* offer = w.engine.CreateObject("OfferScript")->AddComponent<ReviveOfferwall>();
    offer->offerwall = panel;
    EXPECT_EQ(offer->countDown, 5);
    EXPECT_FALSE(offer->IsRewardedVideoAvailable()) << "the first network is not asked";
    EXPECT_TRUE(w.gm().IsRewardedVideoAvailable()) << "the controller's test asks both";
    offer->ShowRewardedVideo();  // falls back to the first network's video
    ASSERT_TRUE(Until(w, [&] { return !panel->activeSelf(); }));
    EXPECT_EQ(w.Saved("Coins"), 0);
    EXPECT_EQ(w.Plays("sounds/button_click.wav"), 0) << "no click sound";
    panel->SetActive(true);
    offer->CancelOffer();
    EXPECT_FALSE(panel->activeSelf());
}

}  // namespace
}  // namespace game::test
