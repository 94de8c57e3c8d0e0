/*
 * Follows the video network's controller from its first frame to the end of a shown ad. Each test
 * builds its own AdsWorld, places a controller in its engine and lets frames pass, since the SDK's
 * start and its finish reports take effect as frames run. Tests that show an ad usually wait for
 * availability first, then read callback counts, log lines or the network's record of shows.
 * AdFinished() is also called directly to reach result values that no outcome produces, and one
 * test installs its own network to serve unsuitable content.
 */
#include <gtest/gtest.h>

#include <ads/VideoNetAdsController.h>

#include "AdsWorld.h"

namespace adstest {
namespace {

using sl::adsdk::RewardOutcome;
using sl::adsdk::ShowResult;

// The game id is set before any frame runs, because the first frame starts the SDK with whatever
// the field then holds.
VideoNetAdsController* PlaceVideoNet(AdsWorld& world) {
    auto* c = Place<VideoNetAdsController>(world.engine, "Ads");
    c->gameId = "test-game";
    return c;
}

// The result is a plain number so that rows can hold 3 or -1; the test casts it to ShowResult just
// before the call.
struct FinishCase {
    int result;           // the SDK's value, also values it does not define
    const char* logLine;  // null: no line
    int callbackRuns;
};

class AdFinishedTest : public ::testing::TestWithParam<FinishCase> {};

TEST_P(AdFinishedTest, EachResultLogsItsLineAndOnlyFinishedPays) {
    const FinishCase& c = GetParam();
    AdsWorld world;
    auto* videoNet = PlaceVideoNet(world);
    int runs = 0;
    videoNet->onRewarded = [&] { ++runs; };
    // No frame runs after this call, so the log line and the callback must both happen inside it.
    // A result of 2 gives one line and one run; 3 gives no line and no run.
    videoNet->AdFinished(static_cast<ShowResult>(c.result));
    EXPECT_EQ(runs, c.callbackRuns);
    auto lines = world.log.Messages();
    if (c.logLine) {
        // This has to be an ASSERT: with an empty list the next line would read past the end.
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0], c.logLine);
    } else {
        EXPECT_TRUE(lines.empty());
    }
    EXPECT_TRUE(videoNet->onRewarded) << "not cleared: the next show replaces or clears it";
}

INSTANTIATE_TEST_SUITE_P(Results, AdFinishedTest,
                         ::testing::Values(FinishCase{0, "Rewarded ad failed to show", 0},
                                           FinishCase{1, "Rewarded ad skipped by the user", 0},
                                           FinishCase{2, "Rewarded ad finished successfully", 1},
                                           // Values the SDK does not define are ignored.
                                           FinishCase{3, nullptr, 0}, FinishCase{-1, nullptr, 0}));

// Unlike in FinishCase, the log line may not be null here, since the test counts it without
// checking.
struct OutcomeCase {
    RewardOutcome outcome;
    const char* logLine;
    int callbackRuns;
};

class VideoNetOutcomeTest : public ::testing::TestWithParam<OutcomeCase> {};

// The whole road: the SDK's finish report comes on its thread and is handled on the main one.
TEST_P(VideoNetOutcomeTest, ShownVideoEndsWithTheNetworksOutcome) {
    const OutcomeCase& c = GetParam();
    AdsWorld world;
    auto* videoNet = PlaceVideoNet(world);
    ASSERT_TRUE(world.FramesUntil([&] { return videoNet->IsRewardedVideoAvailable(); }));
    // Set before the show, so that the video about to be shown ends this way.
    world.video().core().SetOutcome(c.outcome);
    int runs = 0;
    videoNet->ShowRewardedVideo([&] { ++runs; });
    // The finish report crosses from the SDK's thread and needs frames to be handled, so the
    // counts are read only after these ten.
    world.Frames(10);
    EXPECT_EQ(runs, c.callbackRuns);
    EXPECT_EQ(world.log.Count(c.logLine), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Outcomes, VideoNetOutcomeTest,
    ::testing::Values(OutcomeCase{RewardOutcome::Finished, "Rewarded ad finished successfully", 1},
                      OutcomeCase{RewardOutcome::Skipped, "Rewarded ad skipped by the user", 0},
                      OutcomeCase{RewardOutcome::Failed, "Rewarded ad failed to show", 0}));

TEST(VideoNetTest, FirstFrameStartsTheSdkWithTheScenesGameIdAndTestMode) {
    AdsWorld world;
    auto* videoNet = PlaceVideoNet(world);
    // Changed after the controller was placed and still passed on, because the start waits for the
    // first frame.
    videoNet->isTestMode = false;
    EXPECT_FALSE(world.video().started()) << "not before the first frame";
    world.Frames(1);
    EXPECT_TRUE(world.video().started());
    EXPECT_EQ(world.video().startedGameId(), "test-game");
    EXPECT_FALSE(world.video().startedInTestMode());
    // More frames must not start the SDK again, which the count of one confirms.
    world.Frames(5);
    EXPECT_EQ(world.video().startCount(), 1);
}

TEST(VideoNetTest, OfflineAtTheFirstFrameMeansNeverStartedInThatRun) {
    AdsWorld world;
    SetOnline(world.engine, false);
    auto* videoNet = PlaceVideoNet(world);
    world.Frames(2);
    // The connection returns after the first frame has passed. Ten more frames still bring no
    // start: the controller does not try again, and both kinds of ad stay unavailable.
    SetOnline(world.engine, true);
    world.Frames(10);
    EXPECT_FALSE(world.video().started());
    EXPECT_FALSE(videoNet->IsRewardedVideoAvailable());
    EXPECT_FALSE(videoNet->IsInterstitialAvailable());
}

TEST(VideoNetTest, ShowWhileNotReadyDropsTheCallbackSilently) {
    AdsWorld world;
    // Without fill no ad becomes ready, which makes the show below one that cannot go ahead.
    world.video().core().SetFill(false);
    auto* videoNet = PlaceVideoNet(world);
    world.Frames(3);
    ASSERT_FALSE(videoNet->IsRewardedVideoAvailable());
    int runs = 0;
    videoNet->ShowRewardedVideo([&] { ++runs; });
    // Ads can load from here on, so a show that had been queued would now run. A show count of
    // zero proves that nothing was held back for later.
    world.video().core().SetFill(true);
    world.Frames(10);
    EXPECT_EQ(runs, 0);
    EXPECT_FALSE(videoNet->onRewarded) << "a show that did not go ahead keeps no callback";
    EXPECT_EQ(world.video().showCount(), 0);
    EXPECT_TRUE(world.log.Messages().empty());
}

TEST(VideoNetTest, TwoFinishedVideosPayTheirOwnCallbacksOnce) {
    AdsWorld world;
    auto* videoNet = PlaceVideoNet(world);
    int first = 0, second = 0;
    ASSERT_TRUE(world.FramesUntil([&] { return videoNet->IsRewardedVideoAvailable(); }));
    videoNet->ShowRewardedVideo([&] { ++first; });
    world.Frames(3);
    // Availability is awaited again before the second show. That show replaces the stored
    // callback, so the second video raises only the second counter and the first stays at 1.
    ASSERT_TRUE(world.FramesUntil([&] { return videoNet->IsRewardedVideoAvailable(); }));
    videoNet->ShowRewardedVideo([&] { ++second; });
    world.Frames(5);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);
}

TEST(VideoNetTest, InterstitialIsShownWithoutResultHandling) {
    AdsWorld world;
    auto* videoNet = PlaceVideoNet(world);
    ASSERT_TRUE(world.FramesUntil([&] { return videoNet->IsInterstitialAvailable(); }));
    videoNet->ShowInterstitial();
    world.Frames(5);
    auto shown = world.video().core().Shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].id, "video");
    // Each result the SDK defines logs a line in AdFinished(), so an empty log also shows that the
    // interstitial never got there.
    EXPECT_TRUE(world.log.Messages().empty()) << "interstitials have no finish callback";
}

// A network whose rewarded placement is ready but holds content of another kind.
class PromoOnlyNetwork final : public sl::adsdk::VideoNetwork {
  public:
    // Starting does nothing and the network reports itself started and ready at once, so a show
    // passes the readiness check without waiting for frames.
    void Start(const std::string&, bool) override {}
    bool started() const override { return true; }
    bool IsReady(const std::string&) const override { return true; }
    std::shared_ptr<sl::adsdk::PlacementContent> GetPlacementContent(
        const std::string& id) override {
        // Counted before the null return, so a request for missing content is included.
        ++contentAsked;
        if (id == "missing")
            return nullptr;
        struct Promo final : sl::adsdk::PlacementContent {
            sl::adsdk::PlacementKind kind() const override {
                return sl::adsdk::PlacementKind::Promo;
            }
        };
        return std::make_shared<Promo>();
    }
    int contentAsked = 0;
};

// The counterpart of the show that is not ready, which leaves no callback stored: here the
// placement is ready, so the callback is kept and the show stops only when the content turns out
// to be null or a promo.
TEST(VideoNetTest, ContentMissingOrOfAnotherKindDropsTheShowAfterKeepingTheCallback) {
    AdsWorld world;
    auto fake = std::make_shared<PromoOnlyNetwork>();
    sl::adsdk::VideoNetwork::Install(world.engine, fake);
    auto* videoNet = PlaceVideoNet(world);
    for (const char* placement : {"rewardedVideo", "missing"}) {
        // The same controller is used for both passes, so the placement id must be read at each
        // show. One content request per pass gives the two counted below.
        videoNet->rewardedVideoPlacementId = placement;
        int runs = 0;
        videoNet->ShowRewardedVideo([&] { ++runs; });
        world.Frames(3);
        EXPECT_EQ(runs, 0) << placement;
        EXPECT_TRUE(videoNet->onRewarded)
            << placement << ": stored before the content was looked at";
    }
    EXPECT_EQ(fake->contentAsked, 2);
    // Puts the world's own network back before the world is torn down, sharing ownership of the
    // existing object.
    sl::adsdk::VideoNetwork::Install(world.engine, world.networks.video().shared_from_this());
}

}  // namespace
}  // namespace adstest
