/*
 * Checks that ad events raised on other threads take effect on the main thread, inside a frame.
 * The first test uses the simulated networks to fix the timing: one frame raises the event, the
 * next runs its effect. The second replaces both networks with hand-driven ones and lets a
 * separate thread raise events while the main thread runs frames. Its counters are plain variables
 * on purpose, as they may be touched only by the main thread.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include <ads/AdmobAdsController.h>
#include <ads/AdsManager.h>
#include <ads/VideoNetAdsController.h>

#include <tests/support/Registration.h>
#include "AdsWorld.h"

namespace adstest {
namespace {

TEST(MainThreadTest, SimulatedEventsAreRaisedElsewhereAndTakeEffectOnTheMainThreadNextFrame) {
    AdsWorld world;
    auto* admob = Place<AdmobAdsController>(world.engine, "Ads");
    admob->rewardedVideoAndroidID = "test-rewarded";
    ASSERT_TRUE(world.FramesUntil([&] { return admob->IsRewardedVideoLoaded(); }));

    std::atomic<int> raised{0};
    std::thread::id raisedOn;
    // This second subscriber sits beside the controller's own and runs directly on the raising
    // thread, so it sees the event before the controller's effect has been carried over.
    admob->rewardBasedVideo->rewarded.Subscribe(
        [&](const sl::adsdk::AdSender&, const sl::adsdk::Reward&) {
            // Written before the atomic is increased. The main thread reads raisedOn only after
            // seeing raised at 1, so that order is what makes the plain variable readable there.
            raisedOn = std::this_thread::get_id();
            ++raised;
        });
    int paid = 0;
    std::thread::id paidOn;
    admob->ShowRewardBasedVideo([&] {
        ++paid;
        paidOn = std::this_thread::get_id();
    });

    // FramesUntil tests its condition after each frame and stops at the first one that raised the
    // event, so exactly one more frame lies between the two checks of paid.
    ASSERT_TRUE(world.FramesUntil([&] { return raised.load() == 1; }));
    EXPECT_NE(raisedOn, std::this_thread::get_id()) << "the SDK raises on a thread of its own";
    EXPECT_EQ(paid, 0) << "the frame that raised the event has not run its effect";
    world.Frames(1);
    EXPECT_EQ(paid, 1);
    EXPECT_EQ(paidOn, std::this_thread::get_id());
}

// A rewarded-video object whose events a test thread raises whenever it likes.
class FreeRewarded final : public sl::adsdk::RewardedSlot,
                           public std::enable_shared_from_this<FreeRewarded> {
  public:
    // Counting is all a load does here. The counter is not atomic, so a load started from the
    // raising thread would be a data race.
    void Load(const sl::adsdk::LoadRequest&, const std::string&) override { ++loads; }
    // Being loaded at all times lets a show go ahead at once, and since Show does nothing, the
    // only events are those the test raises.
    bool IsLoaded() const override { return true; }
    void Show() override {}
    int loads = 0;  // main thread
};

class FreeNetwork final : public sl::adsdk::DisplayNetwork {
  public:
    void Start(const std::string&) override {}
    bool started() const override { return true; }
    std::shared_ptr<sl::adsdk::InterstitialSlot> CreateInterstitial(
        const std::string& id) override {
        return sl::adsdk::MakeSilentDisplayNetwork()->CreateInterstitial(id);
    }
    std::shared_ptr<sl::adsdk::BannerSlot> CreateBanner(
        const std::string& id, sl::adsdk::BannerSize size,
        sl::adsdk::BannerPosition position) override {
        return sl::adsdk::MakeSilentDisplayNetwork()->CreateBanner(id, size, position);
    }
    // Hands out the same object on each call, so the controller subscribes to the very events that
    // the test raises.
    std::shared_ptr<sl::adsdk::RewardedSlot> SharedRewardedVideo() override { return rewarded; }
    std::shared_ptr<sl::adsdk::NativeAdLoader> CreateNativeLoader(
        const std::string& id, sl::adsdk::NativeAdFormat f) override {
        return sl::adsdk::MakeSilentDisplayNetwork()->CreateNativeLoader(id, f);
    }
    std::shared_ptr<FreeRewarded> rewarded = std::make_shared<FreeRewarded>();
};

struct FreeVideoNetwork final : sl::adsdk::VideoNetwork {
    struct Content final : sl::adsdk::ShowAdContent {
        void Show() override {}
        // Keeps the callback instead of running it, which lets the test finish the same show as
        // often as it likes from its own thread.
        void Show(std::function<void(sl::adsdk::ShowResult)> finished) override {
            pending = std::move(finished);
        }
        std::function<void(sl::adsdk::ShowResult)> pending;
    };
    void Start(const std::string&, bool) override {}
    bool started() const override { return true; }
    bool IsReady(const std::string&) const override { return true; }
    std::shared_ptr<sl::adsdk::PlacementContent> GetPlacementContent(const std::string&) override {
        return content;
    }
    std::shared_ptr<Content> content = std::make_shared<Content>();
};

// Events raised from another thread while the main thread runs frames: every effect happens on
// the main thread, none is lost, and nothing races (this test is run under ThreadSanitizer).
TEST(MainThreadTest, EventsFromAFreeRunningThreadAreAllHandledOnTheMainThread) {
    // The set-up is written out because AdsWorld would bring its simulated networks, while this
    // test installs its own. They go in before the controllers are placed and the first frame
    // runs.
    sl::SetLogPrinting(false);
    sl::LogCapture log;
    sl::Engine engine{sl::test::WithModules()};
    SetOnline(engine, true);
    auto display = std::make_shared<FreeNetwork>();
    auto video = std::make_shared<FreeVideoNetwork>();
    sl::adsdk::DisplayNetwork::Install(engine, display);
    sl::adsdk::VideoNetwork::Install(engine, video);

    auto* admob = Place<AdmobAdsController>(engine, "Admob");
    auto* videoNet = Place<VideoNetAdsController>(engine, "VideoNet");
    engine.RunFrames(1);  // first frames: the first network's first loads

    const std::thread::id mainThread = std::this_thread::get_id();
    // Neither variable is locked. An effect on the wrong thread would turn allOnMain false, and
    // ThreadSanitizer would report the access.
    int paid = 0;
    bool allOnMain = true;
    auto payOnMain = [&] {
        ++paid;
        allOnMain = allOnMain && std::this_thread::get_id() == mainThread;
    };
    // One show per network serves all 500 rounds: the controllers must keep the callback after
    // paying, or paid would stop short of 1000.
    admob->ShowRewardBasedVideo(payOnMain);
    AdsManager::ShowRewardedVideo(engine, RewardedVideoAdPriority::VideoNet, payOnMain);
    // Asserted before the thread starts, because leaving the test with a joinable std::thread
    // would end the process.
    ASSERT_TRUE(video->content->pending) << "the second network's show went ahead";
    auto finish = video->content->pending;

    constexpr int kEvents = 500;
    // Holds the thread back until the main thread is about to enter its frame loop, so that
    // raising and handling overlap.
    std::atomic<bool> go{false};
    std::thread sdk([&] {
        while (!go.load()) std::this_thread::yield();
        // Each round raises three events, of which the reward and the finish pay, giving 2 * 500 =
        // 1000 payments.
        for (int i = 0; i < kEvents; ++i) {
            display->rewarded->rewarded.Raise(display->rewarded, sl::adsdk::Reward{"coins", 1});
            display->rewarded->closed.Raise(display->rewarded, sl::adsdk::AdEventArgs{});
            finish(sl::adsdk::ShowResult::Finished);
        }
    });
    go = true;
    // The time limit turns a lost event into a failed count instead of an endless loop.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (paid < 2 * kEvents && std::chrono::steady_clock::now() < deadline)
        engine.RunFrame(1.0 / 60.0);
    // After the join no more events can come, so the two frames that follow pick up what is still
    // waiting; a payment made twice would also show in the count.
    sdk.join();
    engine.RunFrames(2);

    EXPECT_EQ(paid, 2 * kEvents);
    EXPECT_TRUE(allOnMain);
    EXPECT_EQ(log.Count("awarded"), kEvents);
    EXPECT_EQ(log.Count("Rewarded ad finished successfully"), kEvents);
    // One load at the first frame, then one at each reward and one at each close.
    EXPECT_EQ(display->rewarded->loads, 1 + 2 * kEvents);
    (void)videoNet;
}

}  // namespace
}  // namespace adstest
