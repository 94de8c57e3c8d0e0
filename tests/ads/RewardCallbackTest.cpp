// What a rewarded video pays: each controller keeps the callback of its last show after it has
// run, so a show without a callback must clear it or the next watched video pays the previous
// reward again.
#include <gtest/gtest.h>

#include <functional>

#include <ads/AdmobAdsController.h>
#include <ads/VideoNetAdsController.h>

#include "AdsWorld.h"

namespace adstest {
namespace {

// One network's controller seen through the three calls this test needs.
struct RewardedShows {
    std::function<bool()> ready;
    std::function<void(std::function<void()>)> showWith;
    std::function<void()> showWithout;
};

RewardedShows FirstNetwork(AdsWorld& world) {
    auto* c = Place<AdmobAdsController>(world.engine, "Admob");
    c->rewardedVideoAndroidID = "test-rewarded";
    return {[c] { return c->IsRewardedVideoLoaded(); },
            [c](std::function<void()> f) { c->ShowRewardBasedVideo(std::move(f)); },
            [c] { c->ShowRewardBasedVideo(); }};
}

RewardedShows SecondNetwork(AdsWorld& world) {
    auto* c = Place<VideoNetAdsController>(world.engine, "VideoNet");
    c->gameId = "test-game";
    return {[c] { return c->IsRewardedVideoAvailable(); },
            [c](std::function<void()> f) { c->ShowRewardedVideo(std::move(f)); },
            [c] { c->ShowRewardedVideo(); }};
}

int RewardedShown(AdsWorld& world) {
    int n = 0;
    for (const auto& ad : world.display().core().Shown()) n += ad.format == "rewarded";
    for (const auto& ad : world.video().core().Shown()) n += ad.format == "rewarded";
    return n;
}

struct NetworkCase {
    const char* what;
    RewardedShows (*make)(AdsWorld&);
};

class CallbackLessShow : public ::testing::TestWithParam<NetworkCase> {};

TEST_P(CallbackLessShow, PaysNoEarlierReward) {
    AdsWorld world;
    RewardedShows shows = GetParam().make(world);
    int first = 0, second = 0;
    ASSERT_TRUE(world.FramesUntil(shows.ready));
    shows.showWith([&] { ++first; });
    ASSERT_TRUE(world.FramesUntil([&] { return first == 1; })) << "the first video paid";

    // Watched to the end, without a callback: nobody is paid.
    ASSERT_TRUE(world.FramesUntil(shows.ready));
    shows.showWithout();
    world.Frames(10);
    EXPECT_EQ(RewardedShown(world), 2) << "the video without a callback was shown";
    EXPECT_EQ(first, 1) << "the first reward was not paid again";

    // A later show with its own callback pays that one only.
    ASSERT_TRUE(world.FramesUntil(shows.ready));
    shows.showWith([&] { ++second; });
    ASSERT_TRUE(world.FramesUntil([&] { return second == 1; }));
    world.Frames(5);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);
}

INSTANTIATE_TEST_SUITE_P(Networks, CallbackLessShow,
                         ::testing::Values(NetworkCase{"first", &FirstNetwork},
                                           NetworkCase{"second", &SecondNetwork}),
                         [](const auto& info) { return std::string(info.param.what); });

}  // namespace
}  // namespace adstest
