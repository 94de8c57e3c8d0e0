/*
 * Checks which of two ad networks the static AdsManager calls end up using. FacadeWorld brings
 * both controllers to a known state, ready or out of retries, and the parameterized tests then run
 * every mix of priority, readiness and connection through one call. The network that showed an ad
 * is compared with Expected, a small restatement of the rule. The online state is set right before
 * the call and put back after it, because the call itself decides whether anything happens.
 */
#include <gtest/gtest.h>

#include <ads/AdmobAdsController.h>
#include <ads/AdsManager.h>
#include <ads/VideoNetAdsController.h>

#include "AdsWorld.h"

namespace adstest {
namespace {

enum class Shown { None, Admob, VideoNet };

// Gives failure messages a readable word in place of an enum number.
const char* Name(Shown s) {
    return s == Shown::None ? "none" : s == Shown::Admob ? "Admob" : "VideoNet";
}

// Both controllers in place; each network has an ad ready or not, as asked.
struct FacadeWorld {
    // Fill is set before the controllers are placed, since it is decided when a load is requested.
    // With fill off, the interstitial's first load and three reloads all fail within the 20
    // frames, so no late retry disturbs the load counts taken afterwards.
    FacadeWorld(bool admobReady, bool videoReady) {
        world.display().core().SetFill(admobReady);
        world.video().core().SetFill(videoReady);
        admob = Place<AdmobAdsController>(world.engine, "Admob");
        admob->interstitialAndroidID = "test-interstitial";
        admob->rewardedVideoAndroidID = "test-rewarded";
        admob->bannerAndroidID = "test-banner";
        videoNet = Place<VideoNetAdsController>(world.engine, "VideoNet");
        videoNet->gameId = "test-game";
        world.Frames(20);  // loads done, failed retries used up
    }
    // Searches the full list of shown ads of both networks, so an ad that has already closed still
    // counts. A test should therefore make one request per format, or expect the earlier ones to
    // be seen too.
    Shown WhatWasShown(const char* format) {
        bool a = false, v = false;
        for (auto& s : world.display().core().Shown()) a = a || s.format == format;
        for (auto& s : world.video().core().Shown()) v = v || s.format == format;
        EXPECT_FALSE(a && v) << "one request shows at most one ad";
        return a ? Shown::Admob : v ? Shown::VideoNet : Shown::None;
    }
    AdsWorld world;
    AdmobAdsController* admob = nullptr;
    VideoNetAdsController* videoNet = nullptr;
};

struct FacadeCase {
    // An int rather than an enum, because the interstitial and rewarded priorities are different
    // types; each test casts it to its own.
    int priority;
    bool admobReady;
    bool videoReady;
    bool online;
};

// Builds names such as priority0_video_offline. The parts cover all four fields, so no two cases
// share a name, as googletest requires.
std::string CaseName(const FacadeCase& c) {
    return "priority" + std::to_string(c.priority) + (c.admobReady ? "_admob" : "") +
           (c.videoReady ? "_video" : "") + (c.online ? "_online" : "_offline");
}

// The rule: offline nothing; Admob prefers the first network, VideoNet the second, each falling
// back to the other; every other priority has no network.
Shown Expected(const FacadeCase& c) {
    // Checked first, since being offline overrides both priority and readiness. For example {0,
    // false, true, true} falls back to VideoNet, {1, true, false, true} falls back to Admob, and
    // {2, true, true, true} gives None.
    if (!c.online)
        return Shown::None;
    if (c.priority == 0)
        return c.admobReady ? Shown::Admob : c.videoReady ? Shown::VideoNet : Shown::None;
    if (c.priority == 1)
        return c.videoReady ? Shown::VideoNet : c.admobReady ? Shown::Admob : Shown::None;
    return Shown::None;
}

// Yields 8 cases per priority from three yes-or-no values: 40 for the interstitial's five
// priorities, 24 for the rewarded video's three. Priorities from 2 upwards cover the rule that
// they show nothing.
std::vector<FacadeCase> AllCases(int priorities) {
    std::vector<FacadeCase> cases;
    for (int p = 0; p < priorities; ++p)
        for (bool a : {false, true})
            for (bool v : {false, true})
                for (bool online : {false, true}) cases.push_back({p, a, v, online});
    return cases;
}

class InterstitialFallbackTest : public ::testing::TestWithParam<FacadeCase> {};

TEST_P(InterstitialFallbackTest, ShowsFromThePreferredReadyNetworkElseTheOther) {
    const FacadeCase& c = GetParam();
    FacadeWorld f(c.admobReady, c.videoReady);
    // Makes sure the set-up worked; otherwise a case expecting None could pass just because no ad
    // had loaded.
    ASSERT_EQ(f.admob->IsInterstitialLoaded(), c.admobReady);
    ASSERT_EQ(f.videoNet->IsInterstitialAvailable(), c.videoReady);
    // Measured rather than fixed, because it depends on the case: a ready network needed one load,
    // one without fill has used four.
    const int loadsBefore = f.world.display().LoadCount("interstitial");

    SetOnline(f.world.engine, c.online);
    AdsManager::ShowInterstitial(f.world.engine, static_cast<InterstitialAdPriority>(c.priority));
    SetOnline(f.world.engine, true);  // coming online again does not replay the request
    // Long enough for a shown interstitial to close and for that close to request the next load,
    // which the last check counts.
    f.world.Frames(5);

    Shown expected = Expected(c);
    // One side is a std::string, so the texts are compared and not the pointers.
    EXPECT_EQ(Name(f.WhatWasShown("interstitial")), std::string(Name(expected)));
    // The facade only falls back: it never starts a load. A shown interstitial's close does.
    EXPECT_EQ(f.world.display().LoadCount("interstitial"),
              loadsBefore + (expected == Shown::Admob ? 1 : 0));
}

INSTANTIATE_TEST_SUITE_P(EveryCase, InterstitialFallbackTest, ::testing::ValuesIn(AllCases(5)),
                         [](const auto& info) { return CaseName(info.param); });

class RewardedFallbackTest : public ::testing::TestWithParam<FacadeCase> {};

TEST_P(RewardedFallbackTest, ShowsFromThePreferredReadyNetworkAndPaysOnce) {
    const FacadeCase& c = GetParam();
    FacadeWorld f(c.admobReady, c.videoReady);
    ASSERT_EQ(f.admob->IsRewardedVideoLoaded(), c.admobReady);
    ASSERT_EQ(f.videoNet->IsRewardedVideoAvailable(), c.videoReady);

    int paid = 0;
    SetOnline(f.world.engine, c.online);
    AdsManager::ShowRewardedVideo(f.world.engine, static_cast<RewardedVideoAdPriority>(c.priority),
                                  [&] { ++paid; });
    SetOnline(f.world.engine, true);
    f.world.Frames(10);

    Shown expected = Expected(c);
    EXPECT_EQ(Name(f.WhatWasShown("rewarded")), std::string(Name(expected)));
    // The priority picks the network but not the pay: whichever network shows the video, the
    // callback runs once, and with no video it does not run.
    EXPECT_EQ(paid, expected == Shown::None ? 0 : 1);
    EXPECT_EQ(f.world.log.Count("Rewarded video not ready yet."), 0)
        << "the facade asks only ready networks";
}

INSTANTIATE_TEST_SUITE_P(EveryCase, RewardedFallbackTest, ::testing::ValuesIn(AllCases(3)),
                         [](const auto& info) { return CaseName(info.param); });

// Destroying follows the same rule as showing: while offline both calls do nothing, so a banner on
// screen stays until a call is made online.
TEST(AdsManagerTest, BannerGoesToTheFirstNetworkOnlyWhenOnline) {
    FacadeWorld f(true, true);
    SetOnline(f.world.engine, false);
    AdsManager::ShowAdmobBanner(f.world.engine, sl::adsdk::BannerPosition::Top);
    EXPECT_EQ(f.world.display().LoadCount("banner"), 0);
    SetOnline(f.world.engine, true);
    AdsManager::ShowAdmobBanner(f.world.engine, sl::adsdk::BannerPosition::Top);
    f.world.Frames(3);
    ASSERT_EQ(f.world.display().core().Banners().size(), 1u);

    SetOnline(f.world.engine, false);
    AdsManager::DestroyAdmobBanner(f.world.engine);
    EXPECT_EQ(f.world.display().core().Banners().size(), 1u)
        << "offline leaves the banner in place";
    SetOnline(f.world.engine, true);
    AdsManager::DestroyAdmobBanner(f.world.engine);
    EXPECT_TRUE(f.world.display().core().Banners().empty());
}

TEST(AdsManagerTest, DirectInterstitialCallsGoToTheirNetwork) {
    // Only the second network is ready, which shows that the direct Admob call does not fall back:
    // it leaves None, although VideoNet could have shown an ad.
    FacadeWorld f(false, true);
    AdsManager::ShowAdmobInterstitial(f.world.engine);  // nothing loaded: starts a load
    EXPECT_EQ(f.WhatWasShown("interstitial"), Shown::None);
    AdsManager::ShowVideoNetInterstitial(f.world.engine);
    f.world.Frames(3);
    EXPECT_EQ(f.WhatWasShown("interstitial"), Shown::VideoNet);
}

TEST(AdsManagerTest, ControllersAreReachedEvenWithoutACopyInTheScene) {
    AdsWorld world;
    // Nothing was placed, so this call itself must bring both controllers into being, the second
    // one too, although the priority names the first.
    AdsManager::ShowInterstitial(world.engine, InterstitialAdPriority::Admob);
    EXPECT_NE(world.engine.FindComponent<AdmobAdsController>(), nullptr);
    EXPECT_NE(world.engine.FindComponent<VideoNetAdsController>(), nullptr);
}

}  // namespace
}  // namespace adstest
