/*
 * Drives an AdmobAdsController frame by frame against the simulated display network and checks its
 * loads, retries, shows, banners and rewards. A test takes a new world from the fixture, sets the
 * fill or online state, places the controller, runs frames, then compares the network's load list,
 * the captured log and the controller's public fields. Order matters: fill and online state must
 * be set before the step that requests a load, and SDK events take effect as later frames run, so
 * a check made too early sees the old state.
 */
#include <gtest/gtest.h>

#include <thread>

#include <ads/AdmobAdsController.h>

#include "AdsWorld.h"

namespace adstest {
namespace {

using sl::adsdk::BannerPosition;

// Googletest builds a new fixture for each test, so the engine, the networks, the log and the
// retry counters start afresh and counts can be compared with absolute numbers.
struct AdmobTest : ::testing::Test {
    // The ids are filled in after the component is added but before a frame runs, because the
    // first frame already requests loads with them. They must match the unit ids in
    // TestAdSettings; a controller without ids gets "Unknown ad unit id" failures instead.
    AdmobAdsController* Controller() {
        auto* c = Place<AdmobAdsController>(world.engine, "Ads");
        c->interstitialAndroidID = "test-interstitial";
        c->bannerAndroidID = "test-banner";
        c->rewardedVideoAndroidID = "test-rewarded";
        return c;
    }
    AdsWorld world;
};

// Loads that fail until `failuresBeforeFill` have been reported, then the network fills.
struct RetryCase {
    // Also passed to LoadCount, so it must be spelled as the network spells its formats.
    const char* format;  // "interstitial" or "banner"
    int failuresBeforeFill;
    // Equals min(failuresBeforeFill, 4), since the first load and its three reloads can each fail
    // once: 3 gives 3 lines, 1000 gives 4.
    int expectedFailureLines;
    // Equals 1 + min(failuresBeforeFill, 3): the first load plus the reloads, so 1 gives 2 and 4
    // gives 4.
    int expectedLoads;
    // Counts reloads rather than failures, so four failures still leave it at 3.
    int expectedCounter;
    bool endsLoaded;
};

class AdmobRetryTest : public AdmobTest, public ::testing::WithParamInterface<RetryCase> {};

TEST_P(AdmobRetryTest, FailedLoadsAreRetriedAtMostThreeTimesInALife) {
    const RetryCase& c = GetParam();
    // The conversion to std::string makes this compare the text; two const char pointers would
    // compare addresses.
    const bool banner = std::string(c.format) == "banner";
    const std::string prefix = banner ? "Banner Failed to load: " : "Interstitial Failed to load: ";
    // The network's fill when a load is requested decides it: the load after the last failing one
    // is the first to fill.
    world.display().core().SetFill(c.failuresBeforeFill == 0);
    auto* admob = Controller();
    // The interstitial needs no call, as the controller requests it in its first frame. Both
    // formats see the same fill setting, which is why loads and log lines are counted per format
    // below.
    if (banner)
        admob->RequestAndShowBanner(BannerPosition::Bottom);
    // With failuresBeforeFill 1, the first load is requested without fill, the count reaches 1,
    // fill goes on and the reload succeeds. With 4, fill goes on after the fourth load, when no
    // reload is left to use it. With 1000 the count stops at 4 and fill stays off. Forty frames
    // leave room for all reloads.
    for (int frame = 0; frame < 40; ++frame) {
        world.Frames(1);
        if (world.display().LoadCount(c.format) >= c.failuresBeforeFill)
            world.display().core().SetFill(true);
    }
    EXPECT_EQ(world.LinesStartingWith(prefix), c.expectedFailureLines);
    // "No fill" is the failureMessage set in TestAdSettings.
    EXPECT_EQ(world.log.Count(prefix + "No fill"), c.expectedFailureLines)
        << "the SDK's message follows the prefix";
    EXPECT_EQ(world.display().LoadCount(c.format), c.expectedLoads);
    EXPECT_EQ(banner ? admob->bannerRecheckCounter : admob->interRecheckCounter, c.expectedCounter);
    if (banner) {
        auto banners = world.display().core().Banners();
        // A banner whose loads all failed is not on the network's list. The size is asserted
        // because banners[0] is read next.
        ASSERT_EQ(banners.size(), c.endsLoaded ? 1u : 0u);
        if (c.endsLoaded) {
            EXPECT_EQ(banners[0].position, BannerPosition::Bottom)
                << "a reload asks for the place first asked for";
        }
    } else {
        EXPECT_EQ(admob->IsInterstitialLoaded(), c.endsLoaded);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Formats, AdmobRetryTest,
    ::testing::Values(
        // Fills at once: one load, no failure.
        RetryCase{"interstitial", 0, 0, 1, 0, true},
        // One failure, the reload fills.
        RetryCase{"interstitial", 1, 1, 2, 1, true},
        // The third reload is the last one and it fills.
        RetryCase{"interstitial", 3, 3, 4, 3, true},
        // Four failures in a row: three reloads, the fourth failure is only logged.
        RetryCase{"interstitial", 4, 4, 4, 3, false},
        // A network that never fills gets no more than that.
        RetryCase{"interstitial", 1000, 4, 4, 3, false}, RetryCase{"banner", 0, 0, 1, 0, true},
        RetryCase{"banner", 3, 3, 4, 3, true}, RetryCase{"banner", 4, 4, 4, 3, false},
        RetryCase{"banner", 1000, 4, 4, 3, false}),
    [](const auto& info) {
        // Googletest accepts only letters, digits and underscores here and needs unique names, so
        // format and failure count together must differ between cases.
        return std::string(info.param.format) + "_" +
               std::to_string(info.param.failuresBeforeFill) + "_failures";
    });

// The retry limit applies to reloads after a failure. A show with nothing loaded and a close each
// start a load of their own, even with the counter at 3: four loads, then a fifth from the show
// and a sixth from the close.
TEST_F(AdmobTest, ACloseStillReloadsAfterTheRetriesAreUsedUp) {
    world.display().core().SetFill(false);
    auto* admob = Controller();
    world.Frames(20);
    ASSERT_EQ(admob->interRecheckCounter, 3);
    ASSERT_EQ(world.display().LoadCount("interstitial"), 4);

    world.display().core().SetFill(true);
    admob->ShowInterstitial();  // nothing loaded: starts a load and shows nothing
    EXPECT_FALSE(world.display().core().showing());
    EXPECT_EQ(world.display().LoadCount("interstitial"), 5);
    ASSERT_TRUE(world.FramesUntil([&] { return admob->IsInterstitialLoaded(); }));

    admob->ShowInterstitial();
    EXPECT_TRUE(world.display().core().showing());
    ASSERT_TRUE(world.FramesUntil(
        [&] { return world.log.Count("Interstitial Closed event received.") == 1; }));
    EXPECT_EQ(world.display().LoadCount("interstitial"), 6) << "the close starts a new load";
    EXPECT_EQ(admob->interRecheckCounter, 3) << "the counter is never reset";
    auto loads = world.display().Loads();
    ASSERT_FALSE(loads.empty());
    // The optional tells an explicit false tag from a request with no tag at all, which would be
    // std::nullopt.
    EXPECT_EQ(loads.back().childDirected, std::optional<bool>(false));
}

TEST_F(AdmobTest, FirstFrameLoadsAnInterstitialAndAVideoOnlyWhenOnline) {
    // AdsWorld starts online, so this has to come before the first frame, where the controller
    // looks at the connection.
    SetOnline(world.engine, false);
    Controller();
    world.Frames(5);
    EXPECT_TRUE(world.display().Loads().empty()) << "offline: nothing is requested";
    SetOnline(world.engine, true);
    world.Frames(5);
    EXPECT_TRUE(world.display().Loads().empty()) << "coming online later does not make up for it";
}

TEST_F(AdmobTest, FirstFrameRequestsInterstitialThenVideoWithTheirTags) {
    Controller();
    world.Frames(1);
    auto loads = world.display().Loads();
    ASSERT_EQ(loads.size(), 2u);
    EXPECT_EQ(loads[0].format, "interstitial");
    EXPECT_EQ(loads[0].unitId, "test-interstitial");
    EXPECT_EQ(loads[0].childDirected, std::optional<bool>(false));
    EXPECT_EQ(loads[1].format, "rewarded");
    EXPECT_EQ(loads[1].unitId, "test-rewarded");
    EXPECT_EQ(loads[1].childDirected, std::nullopt) << "a plain request for videos";
}

// The reward and the close are separate events, and each starts a load: 1 before the show, 3 after
// it. The callback captures locals by reference, so the frames that may run it must finish inside
// the test body.
TEST_F(AdmobTest, RewardThenClosePaysOnceLogsAwardedOnceAndStartsTwoLoads) {
    auto* admob = Controller();
    ASSERT_TRUE(world.FramesUntil([&] { return admob->IsRewardedVideoLoaded(); }));
    ASSERT_EQ(world.display().LoadCount("rewarded"), 1);

    int paid = 0;
    std::thread::id paidOn;
    admob->ShowRewardBasedVideo([&] {
        ++paid;
        paidOn = std::this_thread::get_id();
    });
    world.Frames(10);
    EXPECT_EQ(paid, 1);
    EXPECT_EQ(paidOn, std::this_thread::get_id()) << "the reward runs on the main thread";
    EXPECT_EQ(world.log.Count("awarded"), 1);
    EXPECT_EQ(world.display().LoadCount("rewarded"), 3)
        << "one load at the reward, one at the close";
}

TEST_F(AdmobTest, SeveralVideosInARowEachPayTheirOwnCallbackOnce) {
    auto* admob = Controller();
    int first = 0, second = 0, third = 0;
    for (int* counter : {&first, &second, &third}) {
        ASSERT_TRUE(world.FramesUntil([&] { return admob->IsRewardedVideoLoaded(); }));
        // The pointer is captured by value, so each callback keeps its own counter after the loop
        // variable moves on. An older callback run again by a later video would show up as a 2.
        admob->ShowRewardBasedVideo([counter] { ++*counter; });
        world.Frames(5);
    }
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);
    EXPECT_EQ(third, 1);
    EXPECT_EQ(world.log.Count("awarded"), 3);
}

TEST_F(AdmobTest, ShowWhileNotLoadedLogsLoadsAndNeverRunsThatCallback) {
    world.display().core().SetFill(false);
    auto* admob = Controller();
    world.Frames(3);
    const int loadsBefore = world.display().LoadCount("rewarded");

    // Fill is decided when a load is requested, so it must be on before the show below starts its
    // load.
    world.display().core().SetFill(true);
    int dropped = 0;
    admob->ShowRewardBasedVideo([&] { ++dropped; });
    EXPECT_EQ(world.log.Count("Rewarded video not ready yet."), 1);
    EXPECT_EQ(world.display().LoadCount("rewarded"), loadsBefore + 1);

    ASSERT_TRUE(world.FramesUntil([&] { return admob->IsRewardedVideoLoaded(); }));
    // A video shown now without a callback pays nobody, least of all the dropped one.
    admob->ShowRewardBasedVideo();
    world.Frames(10);
    // The award is logged even though this show has no callback to run.
    EXPECT_EQ(world.log.Count("awarded"), 1);
    EXPECT_EQ(dropped, 0);
}

// Each outcome gets a world of its own, so the zero counts cannot be mixed up between the two
// passes.
TEST(AdmobOutcomeTest, AVideoSkippedOrFailedPaysNothing) {
    for (auto outcome : {sl::adsdk::RewardOutcome::Skipped, sl::adsdk::RewardOutcome::Failed}) {
        AdsWorld w;
        auto* admob = Place<AdmobAdsController>(w.engine, "Ads");
        admob->rewardedVideoAndroidID = "test-rewarded";
        ASSERT_TRUE(w.FramesUntil([&] { return admob->IsRewardedVideoLoaded(); }));
        w.display().core().SetOutcome(outcome);
        int paid = 0;
        admob->ShowRewardBasedVideo([&] { ++paid; });
        w.Frames(10);
        EXPECT_EQ(paid, 0) << sl::adsdk::RewardOutcomeName(outcome);
        EXPECT_EQ(w.log.Count("awarded"), 0) << sl::adsdk::RewardOutcomeName(outcome);
    }
}

TEST_F(AdmobTest, ShowHiddenBannerBeforeAnyRequestAsksForOneAtTheTop) {
    auto* admob = Controller();
    admob->ShowHiddenBanner();
    ASSERT_TRUE(world.FramesUntil([&] { return world.display().core().Banners().size() == 1; }));
    EXPECT_EQ(world.display().core().Banners()[0].position, BannerPosition::Top);
}

TEST_F(AdmobTest, ASecondBannerRequestReplacesTheFirstAndDestroyRemovesIt) {
    auto* admob = Controller();
    admob->RequestAndShowBanner(BannerPosition::Top);
    world.Frames(3);
    auto first = admob->bannerView;
    admob->RequestAndShowBanner(BannerPosition::Bottom);
    world.Frames(3);
    EXPECT_NE(admob->bannerView, first);
    EXPECT_EQ(admob->bannerPosition, BannerPosition::Bottom);
    auto banners = world.display().core().Banners();
    ASSERT_EQ(banners.size(), 1u) << "the replaced banner does not linger on screen";
    EXPECT_EQ(banners[0].position, BannerPosition::Bottom);

    // Destroying works without a frame in between, unlike effects that wait for an SDK event.
    admob->DestroyBanner();
    EXPECT_TRUE(world.display().core().Banners().empty());
    EXPECT_TRUE(admob->bannerView) << "the reference stays after destroying";
}

TEST_F(AdmobTest, HideAndShowActOnTheHeldBanner) {
    auto* admob = Controller();
    admob->RequestAndShowBanner(BannerPosition::Top);
    world.Frames(3);
    admob->HideBanner();
    // A hidden banner stays on the network's list with visible false; a destroyed one leaves it.
    ASSERT_EQ(world.display().core().Banners().size(), 1u);
    EXPECT_FALSE(world.display().core().Banners()[0].visible);
    admob->ShowHiddenBanner();
    EXPECT_TRUE(world.display().core().Banners()[0].visible);
    EXPECT_EQ(world.display().LoadCount("banner"), 1)
        << "a held banner is shown again, not requested";
}

TEST_F(AdmobTest, ABannerCloseIsLoggedAndNothingElse) {
    auto* admob = Controller();
    admob->RequestAndShowBanner(BannerPosition::Top);
    world.Frames(3);
    auto banners = world.display().core().Banners();
    ASSERT_EQ(banners.size(), 1u);
    // The click leads to the close event. Unlike an interstitial's close, it must not start a
    // load, so the count stays at 1.
    world.display().core().ClickBanner(banners[0].id);
    world.Frames(3);
    EXPECT_EQ(world.log.Count("Banner Closed event received."), 1);
    EXPECT_EQ(world.display().LoadCount("banner"), 1);
}

TEST_F(AdmobTest, AControllerWithoutIdsFailsItsLoadsByTheSameRules) {
    auto* admob = AdmobAdsController::Instance(world.engine);  // made by Instance: no ids
    (void)admob;
    // The empty ids fail although fill was not turned off, and the usual limit holds: one load
    // plus three reloads gives four lines.
    world.Frames(20);
    EXPECT_EQ(world.LinesStartingWith("Interstitial Failed to load: Unknown ad unit id"), 4);
    EXPECT_EQ(world.display().LoadCount("interstitial"), 4);
}

}  // namespace
}  // namespace adstest
