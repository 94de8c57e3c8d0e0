/*
 * Tests the ad buttons and the offer wall against an ads world whose fill, outcome and connection
 * the tests set. Each test first brings the world to a known state, often by running frames until
 * an ad is ready, then presses a button through its method and runs a few more frames before it
 * looks at labels, shown ads or the log.
 */
#include <gtest/gtest.h>

#include <ads/AdmobAdsController.h>
#include <ads/AdsClickSound.h>
#include <ads/CallingAds.h>
#include <ads/OfferWallGame.h>
#include <ads/VideoNetAdsController.h>
#include <engine/ui/Text.h>

#include "AdsWorld.h"

namespace adstest {
namespace {

// A scene with the video network, a reward button with its "Watch" label, and the CallingAds under
// test. The click sound is replaced by a counter, so a test can tell that a press was taken even
// when no ad follows.
struct AdButtonsTest : ::testing::Test {
    AdButtonsTest() {
        auto* videoNet = Place<VideoNetAdsController>(world.engine, "VideoNet");
        videoNet->gameId = "test-game";
        button = world.engine.CreateObject("ShowRewardedVideoNet");
        label = world.engine.CreateObject("Label", button)->AddComponent<sl::ui::Text>();
        label->text = "Watch";
        calling = Place<CallingAds>(world.engine, "Buttons");
        SetAdsClickSound(world.engine, [this] { ++clicks; });
    }
    bool VideoReady() {
        return VideoNetAdsController::Instance(world.engine)->IsRewardedVideoAvailable();
    }

    AdsWorld world;
    sl::Object* button = nullptr;
    sl::ui::Text* label = nullptr;
    CallingAds* calling = nullptr;
    int clicks = 0;
};

TEST_F(AdButtonsTest, RewardSetsDoneOnceTheVideoFinishes) {
    ASSERT_TRUE(world.FramesUntil([&] { return VideoReady(); }));
    calling->reward();
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(label->text, "Watch") << "not before the video has finished";
    // The label changes in a callback, not inside reward(), so frames must run before it can read
    // "Done".
    world.Frames(5);
    EXPECT_EQ(label->text, "Done");

    // A second finished video sets it again.
    label->text = "Watch";
    // The first video has been used up, so the test waits until another is ready.
    ASSERT_TRUE(world.FramesUntil([&] { return VideoReady(); }));
    calling->reward();
    world.Frames(5);
    EXPECT_EQ(label->text, "Done");
}

// Two separate reasons for no reward: first no ad to show, then an ad but no connection.
TEST_F(AdButtonsTest, RewardWithoutAVideoOrOfflineLeavesTheLabel) {
    world.video().core().SetFill(false);
    world.Frames(5);
    calling->reward();
    world.Frames(5);
    EXPECT_EQ(label->text, "Watch");

    world.video().core().SetFill(true);
    // Waiting for a video before going offline leaves the connection as the only thing that can
    // stop the reward.
    ASSERT_TRUE(world.FramesUntil([&] { return VideoReady(); }));
    SetOnline(world.engine, false);
    calling->reward();
    world.Frames(5);
    EXPECT_EQ(label->text, "Watch");
}

TEST_F(AdButtonsTest, SkippedVideoLeavesTheLabel) {
    ASSERT_TRUE(world.FramesUntil([&] { return VideoReady(); }));
    // Set before the press, so the video is shown but ends as skipped, and only the outcome
    // differs from the rewarded case.
    world.video().core().SetOutcome(sl::adsdk::RewardOutcome::Skipped);
    calling->reward();
    world.Frames(5);
    EXPECT_EQ(label->text, "Watch");
}

TEST_F(AdButtonsTest, DoneCallbackSurvivesContentWithoutTheLabel) {
    ASSERT_TRUE(world.FramesUntil([&] { return VideoReady(); }));
    // From here on label points to a destroyed object and must not be read, so the test checks the
    // log instead.
    world.engine.Destroy(&label->object());
    world.Frames(1);
    calling->reward();
    world.Frames(5);
    EXPECT_EQ(world.log.Count("Rewarded ad finished successfully"), 1)
        << "the callback ran and found nothing to mark";
}

TEST_F(AdButtonsTest, FirstFramePutsABannerAtTheBottomWithoutAnOnlineTest) {
    // Goes offline before the first frame runs, so the one load counted below was asked for
    // without a connection.
    SetOnline(world.engine, false);
    world.Frames(1);
    auto loads = world.display().Loads();
    ASSERT_EQ(loads.size(), 1u);
    EXPECT_EQ(loads[0].format, "banner");
    EXPECT_EQ(AdmobAdsController::Instance(world.engine)->bannerPosition,
              sl::adsdk::BannerPosition::Bottom);
}

TEST_F(AdButtonsTest, ShowintrShowsTheSecondNetworksInterstitialAndNothingOffline) {
    ASSERT_TRUE(world.FramesUntil(
        [&] { return VideoNetAdsController::Instance(world.engine)->IsInterstitialAvailable(); }));
    // The interstitial is already available, so the empty list below is due to being offline
    // alone.
    SetOnline(world.engine, false);
    calling->showintr();
    world.Frames(3);
    EXPECT_TRUE(world.video().core().Shown().empty());
    SetOnline(world.engine, true);
    calling->showintr();
    world.Frames(3);
    ASSERT_EQ(world.video().core().Shown().size(), 1u);
    EXPECT_EQ(world.video().core().Shown()[0].format, "interstitial");
    // Both presses click, the offline one too, though only the second shows an ad.
    EXPECT_EQ(clicks, 2);
}

// Two walls share one button object but have a label each, which lets the tests tell shared state
// from a wall's own.
struct OfferWallTest : ::testing::Test {
    OfferWallTest() {
        auto* videoNet = Place<VideoNetAdsController>(world.engine, "VideoNet");
        videoNet->gameId = "test-game";
        offerButton = world.engine.CreateObject("OfferWall");
        for (auto** wall : {&first, &second}) {
            *wall = Place<OfferWallGame>(world.engine, "Wall");
            (*wall)->offerWallButton = offerButton;
            (*wall)->totalText = world.engine.CreateObject("Total")->AddComponent<sl::ui::Text>();
        }
    }
    // The counter is static and outlives the fixture, so it goes back to 0 or the next test would
    // start from 42.
    ~OfferWallTest() override { OfferWallGame::counter = 0; }
    AdsWorld world;
    sl::Object* offerButton = nullptr;
    OfferWallGame *first = nullptr, *second = nullptr;
};

TEST_F(OfferWallTest, TheSharedCounterShowsInEveryLabel) {
    world.Frames(1);
    EXPECT_EQ(first->totalText->text, "0");
    OfferWallGame::counter = 42;
    world.Frames(1);
    EXPECT_EQ(first->totalText->text, "42");
    EXPECT_EQ(second->totalText->text, "42");
}

// The video is ready throughout, so the change from true to false comes from the connection.
TEST_F(OfferWallTest, AvailabilityNeedsTheInternetAndTheSecondNetwork) {
    ASSERT_TRUE(world.FramesUntil(
        [&] { return VideoNetAdsController::Instance(world.engine)->IsRewardedVideoAvailable(); }));
    EXPECT_TRUE(first->IsRewardedVideoAvailable());
    SetOnline(world.engine, false);
    EXPECT_FALSE(first->IsRewardedVideoAvailable());
}

// Follows the waiting routine through its life: completing hides the button and starts it, it
// keeps running while the button is hidden, and it ends by itself after the button is shown.
TEST_F(OfferWallTest, CompletedHidesTheButtonAndLoadedShowsItAgain) {
    first->RewardedVideoCompleted();
    EXPECT_FALSE(offerButton->activeSelf());
    world.engine.RunFor(5.0);
    EXPECT_FALSE(offerButton->activeSelf()) << "the waiting routine changes nothing itself";
    EXPECT_EQ(world.engine.runningRoutineCount(), 1u);
    first->OnRewardedVideoLoaded();
    EXPECT_TRUE(offerButton->activeSelf());
    // The routine does not end at the moment the button appears; it needs some game time to
    // notice.
    world.engine.RunFor(2.5);
    EXPECT_EQ(world.engine.runningRoutineCount(), 0u)
        << "the routine ends once the button is visible";
    first->ShowRewardedVideo();
    EXPECT_TRUE(offerButton->activeSelf()) << "ShowRewardedVideo does nothing";
}

}  // namespace
}  // namespace adstest
