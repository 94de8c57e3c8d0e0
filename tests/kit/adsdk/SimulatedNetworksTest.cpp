/*
 * Runs the simulated display and video ad networks inside an engine and checks what a game would
 * notice of them: loads, shows, rewards, banners, and the effect of a card on game time and keys.
 * Settings() supplies ids and timings, SimWorld installs the networks in an engine, and stepping
 * that engine with Seconds() carries loads and shows forward. Ad callbacks may come on another
 * thread, so the results they leave behind are mostly atomics, read after some frames have run.
 * The later tests work through script commands and compare what the card draws.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <utility>
#include <vector>

#include <engine/automation/ScriptDriver.h>
#include <engine/core/Engine.h>
#include <engine/core/Log.h>
#include <engine/input/Input.h>
#include <engine/input/InputSystem.h>
#include <engine/render/Overlay.h>
#include <engine/render/RenderSystem.h>
#include <engine/render/Texture.h>
#include <engine/ui/Font.h>
#include <kit/adsdk/AdScreen.h>
#include <kit/adsdk/SimulatedAdNetworks.h>
#include <tests/support/Registration.h>

namespace sl::adsdk {
namespace {

// Builds settings with one known id for each format. Both networks get the same load and show
// times, so a test sets them in one place whichever network it uses. With the default of 0, a load
// still needs frames to run before it is seen as done.
AdSettings Settings(double loadSeconds = 0.0, double showSeconds = 0.0) {
    AdSettings s;
    s.display.interstitialUnitId = "inter";
    s.display.bannerUnitId = "banner";
    s.display.rewardedUnitId = "rewarded";
    s.display.nativeUnitId = "native";
    s.display.simulation.loadSeconds = loadSeconds;
    s.display.simulation.showSeconds = showSeconds;
    s.video.gameId = "game";
    s.video.videoPlacements = {"video"};
    s.video.rewardedPlacements = {"rewardedVideo"};
    s.video.promoPlacements = {"promo"};
    s.video.simulation.loadSeconds = loadSeconds;
    s.video.simulation.showSeconds = showSeconds;
    s.houseAd.headline = "h";
    return s;
}

// The order of the members matters. They are built from top to bottom and destroyed in reverse, so
// the networks get a finished engine and are gone before it, and the log capture spans the life of
// both.
struct SimWorld {
    explicit SimWorld(const AdSettings& s = Settings(), SimulatedAdNetworksOptions o = {})
        : networks(engine, s, o) {
        // Only the printing is turned off. The capture goes on filling, which the test with the
        // unknown game id relies on.
        SetLogPrinting(false);
    }
    void Seconds(double s) { engine.RunFor(s); }
    LogCapture log;
    Engine engine{sl::test::WithModules()};
    SimulatedAdNetworks networks;
};

// Records an ad object's events and the threads they came on.
struct Events {
    // Atomic because the handlers raise them on another thread while the test reads them on its
    // own.
    std::atomic<int> failed{0}, closed{0}, rewarded{0};
    // Starts true and can only be cleared, so a single callback on the main thread is enough to
    // spoil it. It also stays true when no callback came at all, so it says something only
    // together with the counters.
    std::atomic<bool> offMainThread{true};
    std::string lastMessage;  // read after the frame that raised it
    // Taken when the object is created, so an Events must be made on the test's own thread.
    std::thread::id main = std::this_thread::get_id();
    void Note() {
        if (std::this_thread::get_id() == main)
            offMainThread = false;
    }
    // A template, because interstitials and rewarded videos both have these two events while their
    // types differ. The handlers hold this, so the object must stay where it is as long as events
    // can arrive. Rewards are not covered; tests that need them subscribe on their own.
    template <class Slot>
    void Watch(Slot& slot) {
        slot.failedToLoad.Subscribe([this](const AdSender&, const LoadFailedArgs& a) {
            Note();
            // The message is stored before the counter goes up, so whoever sees the new count can
            // also read the message that belongs to it.
            lastMessage = a.message;
            ++failed;
        });
        slot.closed.Subscribe([this](const AdSender&, const AdEventArgs&) {
            Note();
            ++closed;
        });
    }
};

TEST(SimulatedDisplayTest, ALoadTakesTheConfiguredTime) {
    SimWorld w(Settings(0.5, 0.0));
    auto inter = w.networks.display().CreateInterstitial("inter");
    inter->Load({});
    // The two waits lie on either side of the 0.5 seconds, at 0.4 and 0.6, so the result does not
    // hang on the exact frame at the limit.
    w.Seconds(0.4);
    EXPECT_FALSE(inter->IsLoaded());
    w.Seconds(0.2);
    EXPECT_TRUE(inter->IsLoaded());
}

TEST(SimulatedDisplayTest, NoFillAndUnknownUnitsFailWithAMessageOnTheSdkThread) {
    SimWorld w;
    Events e;
    auto unknown = w.networks.display().CreateInterstitial("not-ours");
    e.Watch(*unknown);
    unknown->Load({});
    w.Seconds(0.1);
    EXPECT_EQ(e.failed, 1);
    EXPECT_EQ(e.lastMessage, "Unknown ad unit id 'not-ours'");

    // Switched before the load starts, so this known unit fails for want of an ad and not for its
    // id.
    w.networks.display().core().SetFill(false);
    auto inter = w.networks.display().CreateInterstitial("inter");
    e.Watch(*inter);
    inter->Load({});
    w.Seconds(0.1);
    // The same Events watches both ads, so the count is one failure from the unknown unit plus one
    // from this load.
    EXPECT_EQ(e.failed, 2);
    EXPECT_EQ(e.lastMessage, "No fill");
    EXPECT_TRUE(e.offMainThread);
}

// For one outcome: how many reward and closed events must come, and the word under which the show
// is listed.
struct OutcomeCase {
    RewardOutcome outcome;
    int rewarded;
    int closed;
    const char* result;
};

class RewardedOutcomeTest : public ::testing::TestWithParam<OutcomeCase> {};

TEST_P(RewardedOutcomeTest, TheConfiguredOutcomeDecidesTheEvents) {
    const OutcomeCase& c = GetParam();
    SimWorld w(Settings(0.0, 1.0));
    Events e;
    auto video = w.networks.display().SharedRewardedVideo();
    e.Watch(*video);
    video->rewarded.Subscribe([&](const AdSender&, const Reward&) {
        e.Note();
        ++e.rewarded;
    });
    // Set on the running network, replacing the outcome it was created with, before the video is
    // loaded and shown.
    w.networks.display().core().SetOutcome(c.outcome);
    video->Load({}, "rewarded");
    w.Seconds(0.1);
    ASSERT_TRUE(video->IsLoaded());
    video->Show();
    // Checked with no frame in between: Show() uses up the loaded video at once.
    EXPECT_FALSE(video->IsLoaded()) << "a video is shown once";
    // The failed row expects no closed event at any time, so there is nothing to check halfway
    // through.
    if (c.outcome != RewardOutcome::Failed) {
        w.Seconds(0.5);
        EXPECT_EQ(e.closed, 0) << "not before the countdown is over";
    }
    // Together with the half second above this makes 1.5 seconds, past the show time of 1.0.
    w.Seconds(1.0);
    EXPECT_EQ(e.rewarded, c.rewarded);
    EXPECT_EQ(e.closed, c.closed);
    EXPECT_TRUE(e.offMainThread);
    auto shown = ShownAds(w.engine);
    // A failed show is listed as well, so the list holds one entry for each row of the table.
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].format, "rewarded");
    EXPECT_EQ(shown[0].result, c.result);
}

// A skipped video still closes but pays nothing; only a finished one gives the reward.
INSTANTIATE_TEST_SUITE_P(Outcomes, RewardedOutcomeTest,
                         ::testing::Values(OutcomeCase{RewardOutcome::Finished, 1, 1, "finished"},
                                           OutcomeCase{RewardOutcome::Skipped, 0, 1, "skipped"},
                                           OutcomeCase{RewardOutcome::Failed, 0, 0, "failed"}));

TEST(SimulatedDisplayTest, InAWindowTheCardWaitsForThePlayer) {
    // With interactive set, the end of the countdown only allows closing. The card goes away when
    // it is clicked.
    SimWorld w(Settings(0.0, 1.0), {.interactive = true});
    Events e;
    auto inter = w.networks.display().CreateInterstitial("inter");
    e.Watch(*inter);
    inter->Load({});
    w.Seconds(0.1);
    inter->Show();
    auto& core = w.networks.display().core();
    core.ClickClose();  // too early: the countdown runs
    w.Seconds(0.5);
    EXPECT_TRUE(core.showing());
    EXPECT_FALSE(core.CurrentShow().canClose);
    // By now 5.5 seconds have run against a countdown of 1.0, so only the missing click can be
    // keeping the card up.
    w.Seconds(5.0);
    EXPECT_TRUE(core.showing()) << "nobody closed it";
    EXPECT_TRUE(core.CurrentShow().canClose);
    core.ClickClose();
    w.Seconds(0.1);
    EXPECT_FALSE(core.showing());
    EXPECT_EQ(e.closed, 1);
}

// A full-screen card stands in front of the game: its time and its keys wait for the card, so
// a race is not run (nor a car driven by a key held from before) while the player cannot see it.
TEST(SimulatedDisplayTest, ACardOnScreenHoldsTheGameUntilItCloses) {
    SimWorld w(Settings(0.0, 1.0), {.interactive = true});
    // Declared after the world, so it is destroyed first, while the engine it was given still
    // exists.
    InputSystem inputSystem(w.engine);
    auto inter = w.networks.display().CreateInterstitial("inter");
    inter->Load({});
    w.Seconds(0.1);
    Input& input = Input::Of(w.engine);
    input.KeyDown(Key::Up);
    w.engine.RunFrame(1.0 / 60.0);
    // Shows that the key did reach the game before the card. Without this, finding it released
    // later would prove nothing.
    ASSERT_TRUE(input.GetKey(Key::Up));
    w.engine.time().SetTimeScale(0.5f);  // the game's own slow motion, kept through the card

    inter->Show();
    w.Seconds(0.2);  // the card comes up at the next frame
    auto& core = w.networks.display().core();
    ASSERT_TRUE(core.showing());
    EXPECT_FALSE(input.GetKey(Key::Up)) << "a key held as the card came is released";
    // Both readings are taken once the card is up, since the frames before it appeared still moved
    // the game on.
    const double gameTime = w.engine.time().time();
    const uint64_t steps = w.engine.time().physicsStepCount();
    input.KeyDown(Key::Left);
    // The countdown of 1.0 second must run out during this wait although game time stands still,
    // as the close click below works only after it.
    w.Seconds(6.0);
    EXPECT_EQ(w.engine.time().time(), gameTime) << "game time stands still under the card";
    EXPECT_EQ(w.engine.time().physicsStepCount(), steps);
    EXPECT_FALSE(input.GetKey(Key::Left)) << "a key pressed under the card does not reach the game";

    core.ClickClose();
    w.Seconds(0.5);
    ASSERT_FALSE(core.showing());
    EXPECT_GT(w.engine.time().time(), gameTime) << "game time goes on once the card is closed";
    EXPECT_GT(w.engine.time().physicsStepCount(), steps);
    // The scale must come back as the game had set it. Resetting it to 1 after the card would lose
    // the slow motion.
    EXPECT_FLOAT_EQ(w.engine.time().timeScale(), 0.5f);
    // Left was pressed under the card and never released, yet a new press must still count.
    input.KeyDown(Key::Left);
    w.engine.RunFrame(1.0 / 60.0);
    EXPECT_TRUE(input.GetKey(Key::Left)) << "keys reach the game again";
}

// Headless runs end their shows by themselves and nobody watches the game: it goes on under the
// card, so scripts' timings do not depend on the ads shown.
TEST(SimulatedDisplayTest, AHeadlessCardLeavesTheGameRunning) {
    // The show time is long enough that the card is still up after the 1.2 seconds run below.
    SimWorld w(Settings(0.0, 5.0));
    auto inter = w.networks.display().CreateInterstitial("inter");
    inter->Load({});
    w.Seconds(0.1);
    inter->Show();
    w.Seconds(0.2);
    ASSERT_TRUE(w.networks.display().core().showing());
    const double gameTime = w.engine.time().time();
    w.Seconds(1.0);
    // Without interactive the same kind of card adds a full second of game time, where the test
    // above demands none.
    EXPECT_NEAR(w.engine.time().time() - gameTime, 1.0, 0.05);
}

// The card's text sizes are baked before any ad shows: the first card on screen must not stall
// its frame baking glyphs.
TEST(SimulatedDisplayTest, TheFirstCardShownBakesNoGlyphs) {
    SimWorld w(Settings(0.0, 1.0));
    PlatformDesc desc;
    // The null backend lets the render system run without a window.
    desc.backend = PlatformBackendKind::Null;
    auto render = std::move(RenderSystem::Create(w.engine, desc).value());
    auto inter = w.networks.display().CreateInterstitial("inter");
    inter->Load({});
    w.Seconds(0.1);
    Font& font = *Font::Default(w.engine).value();
    // Taken after frames have run but before the show, so it holds what was baked ahead. Any face
    // the card adds later would raise the count.
    const size_t before = font.faceCount();
    EXPECT_GT(before, 0u) << "nothing was baked ahead";
    inter->Show();
    w.Seconds(0.5);
    ASSERT_TRUE(w.networks.display().core().showing());
    EXPECT_EQ(font.faceCount(), before);
    render.reset();
}

TEST(SimulatedDisplayTest, SkippingARewardedVideoPaysNothing) {
    SimWorld w(Settings(0.0, 3.0), {.interactive = true});
    Events e;
    auto video = w.networks.display().SharedRewardedVideo();
    e.Watch(*video);
    video->rewarded.Subscribe([&](const AdSender&, const Reward&) { ++e.rewarded; });
    video->Load({}, "rewarded");
    w.Seconds(0.1);
    video->Show();
    w.Seconds(1.0);
    // Pressed 1.0 second into a show of 3.0, so the video cannot have finished by itself.
    w.networks.display().core().ClickSkip();
    w.Seconds(0.1);
    EXPECT_EQ(e.rewarded, 0);
    // Skipping still reports the close, so a game waiting for the end of the video is not left
    // hanging.
    EXPECT_EQ(e.closed, 1);
}

TEST(SimulatedDisplayTest, BannersGoOnScreenAtTheirPositionAndHideShowDestroy) {
    SimWorld w;
    auto banner = w.networks.display().CreateBanner("banner", BannerSize::Standard,
                                                    BannerPosition::BottomLeft);
    banner->Load({});
    auto& core = w.networks.display().core();
    EXPECT_TRUE(core.Banners().empty()) << "not before it has loaded";
    w.Seconds(0.1);
    ASSERT_EQ(core.Banners().size(), 1u);
    EXPECT_EQ(core.Banners()[0].position, BannerPosition::BottomLeft);
    // Hiding, showing and destroying are each checked with no frame in between, so they must take
    // effect during the call. Only loading needs time.
    banner->Hide();
    EXPECT_FALSE(core.Banners()[0].visible);
    banner->Show();
    EXPECT_TRUE(core.Banners()[0].visible);
    banner->Destroy();
    EXPECT_TRUE(core.Banners().empty());
    // A load after Destroy() must not bring the view back, even once the load time has passed.
    banner->Load({});
    w.Seconds(0.1);
    EXPECT_TRUE(core.Banners().empty()) << "a destroyed view stays destroyed";
}

TEST(SimulatedDisplayTest, NativeAdsCarryTheHouseAdAndCountOnceLinked) {
    SimWorld w;
    // Shared ownership keeps the ad alive after the handler that received it has returned.
    std::shared_ptr<NativeAd> ad;
    auto loader = w.networks.display().CreateNativeLoader("native", NativeAdFormat::Unified);
    loader->loaded.Subscribe(
        [&](const AdSender&, const NativeAdLoadedArgs& a) { ad = a.nativeAd; });
    loader->Load({});
    w.Seconds(0.1);
    ASSERT_TRUE(ad);
    EXPECT_EQ(ad->Headline(), "h");
    ASSERT_TRUE(ad->IconTexture());
    EXPECT_EQ(ad->IconTexture()->width(), 64);
    // Loading alone is not a show. The ad is listed only once an object in the scene is tied to
    // it.
    EXPECT_TRUE(ShownAds(w.engine).empty());
    Object* o = w.engine.CreateObject("Headline");
    EXPECT_TRUE(ad->RegisterHeadlineObject(*o));
    // The second registration is accepted too, but the list below must still hold one entry.
    EXPECT_TRUE(ad->RegisterHeadlineObject(*o));
    ASSERT_EQ(ShownAds(w.engine).size(), 1u);
    EXPECT_EQ(ShownAds(w.engine)[0].format, "native");
}

TEST(SimulatedVideoTest, PlacementsAreReadyAfterStartAndAgainAfterAShow) {
    SimWorld w(Settings(0.5, 0.0));
    auto& video = w.networks.video();
    // Placements begin to load only after Start(), so even a configured one is not ready here.
    EXPECT_FALSE(video.IsReady("rewardedVideo")) << "not started";
    video.Start("game", true);
    w.Seconds(0.6);
    ASSERT_TRUE(video.IsReady("rewardedVideo"));
    ASSERT_TRUE(video.IsReady("video"));
    EXPECT_FALSE(video.IsReady("promo")) << "only show-ad placements are served";

    // -1 stands for "no answer yet". It lets a missing callback be told apart from every result
    // the test compares with.
    std::atomic<int> result{-1};
    std::atomic<bool> offMain{false};
    auto content =
        std::dynamic_pointer_cast<ShowAdContent>(video.GetPlacementContent("rewardedVideo"));
    ASSERT_TRUE(content);
    // The thread id is captured while the lambda is being made, on the test's thread. Inside the
    // body, get_id() gives the thread that delivers the result.
    content->Show([&, main = std::this_thread::get_id()](ShowResult r) {
        offMain = std::this_thread::get_id() != main;
        result = static_cast<int>(r);
    });
    EXPECT_FALSE(video.IsReady("rewardedVideo"));
    w.Seconds(0.1);
    EXPECT_EQ(result, static_cast<int>(ShowResult::Finished));
    EXPECT_TRUE(offMain);
    // The show has ended, but the next load takes 0.5 seconds and only 0.1 has run since Show().
    EXPECT_FALSE(video.IsReady("rewardedVideo"));
    w.Seconds(0.6);
    EXPECT_TRUE(video.IsReady("rewardedVideo")) << "ready again after the load time";
}

TEST(SimulatedVideoTest, ContentByKindAndAnUnknownGameIdServesNothing) {
    SimWorld w;
    auto& video = w.networks.video();
    EXPECT_EQ(video.GetPlacementContent("nowhere"), nullptr);
    // The kind is known before Start(), because it follows from the list the placement is
    // configured in and not from a load.
    EXPECT_EQ(video.GetPlacementContent("promo")->kind(), PlacementKind::Promo);
    EXPECT_EQ(video.GetPlacementContent("video")->kind(), PlacementKind::ShowAd);
    video.Start("someone-else", false);
    w.Seconds(1.0);
    // The placement exists, as the lines above show, but a start with another game id serves
    // nothing and leaves a line in the log.
    EXPECT_FALSE(video.IsReady("video"));
    EXPECT_TRUE(w.log.Contains("unknown game id"));
}

TEST(SimulatedVideoTest, WithoutFillNothingIsReadyUntilItFillsAgain) {
    SimWorld w;
    auto& video = w.networks.video();
    video.core().SetFill(false);
    video.Start("game", true);
    w.Seconds(1.0);
    EXPECT_FALSE(video.IsReady("video"));
    // Filling again is enough by itself: the placement becomes ready without a second Start().
    video.core().SetFill(true);
    w.Seconds(0.1);
    EXPECT_TRUE(video.IsReady("video"));
}

TEST(SimulatedNetworksTest, InstallingReplacesTheSilentNetworksForItsLifetime) {
    SetLogPrinting(false);
    Engine engine{sl::test::WithModules()};
    {
        // The inner block ends the life of the networks while the engine goes on, so the checks
        // after it see what is left in the engine.
        SimulatedAdNetworks networks(engine, Settings());
        EXPECT_EQ(engine.Get<SimulatedAdNetworks>(), &networks);
        EXPECT_EQ(&DisplayNetwork::Of(engine), &networks.display());
        EXPECT_EQ(&VideoNetwork::Of(engine), &networks.video());
    }
    EXPECT_EQ(engine.Get<SimulatedAdNetworks>(), nullptr);
    // The engine still hands out a network for each kind after the simulated ones are gone. They
    // answer calls but have nothing to offer.
    EXPECT_FALSE(DisplayNetwork::Of(engine).SharedRewardedVideo()->IsLoaded());
    EXPECT_FALSE(VideoNetwork::Of(engine).IsReady("video"));
    // With no simulated networks installed there is nothing to set, and the call must report that
    // as an error.
    EXPECT_FALSE(SetAdNetworkFill(engine, AdNetworkId::Display, true).ok());
    // Printing is a global switch, so it is turned back on for the tests that follow in this
    // process.
    SetLogPrinting(true);
}

TEST(SimulatedNetworksTest, ScriptCommandsSetFillAndOutcomeAndListTheShownAds) {
    SimWorld w;
    ScriptDriver driver(w.engine);
    std::vector<std::string> out;
    driver.SetOutput([&](const std::string& line) { out.push_back(line); });
    // The engine has to outlive the first script, as more are loaded into the same driver below.
    driver.quitWhenFinished = false;
    ASSERT_TRUE(driver.LoadText("ads-fill video off\nads-outcome display skipped\n").ok());
    w.engine.AddSystem(&driver);
    driver.RunToEnd(100);
    EXPECT_EQ(driver.failures(), 0);
    EXPECT_FALSE(w.networks.video().core().settings().fill);
    EXPECT_EQ(w.networks.display().core().settings().rewardOutcome, RewardOutcome::Skipped);

    auto banner =
        w.networks.display().CreateBanner("banner", BannerSize::Standard, BannerPosition::Top);
    banner->Load({});
    w.Seconds(0.1);
    // Clears what the first script may have printed, so that the single line expected below
    // belongs to ads-shown.
    out.clear();
    ASSERT_TRUE(driver.LoadText("ads-shown\n").ok());
    driver.RunToEnd(100);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_NE(out[0].find("\"format\":\"banner\""), std::string::npos) << out[0];

    ASSERT_TRUE(driver.LoadText("ads-fill radio on\n").ok());
    driver.RunToEnd(100);
    // The count was 0 after the first script, and failures add up over the life of the driver.
    EXPECT_EQ(driver.failures(), 1) << "an unknown network is refused";
    // The engine was given a bare pointer, and the driver is destroyed before the engine, so it
    // has to be taken out first.
    w.engine.RemoveSystem(&driver);
}

// ads-press reaches the card of whichever network shows one, and is refused with none on screen.
TEST(SimulatedNetworksTest, AdsPressClosesTheCardOfTheNetworkShowingIt) {
    SimWorld w(Settings(0.0, 1.0), {.interactive = true});
    ScriptDriver driver(w.engine);
    driver.quitWhenFinished = false;
    w.engine.AddSystem(&driver);
    // Runs a script and returns only its own failures. The driver's counter keeps growing, so the
    // count from before is subtracted: going from 1 to 1 gives 0 for a script that worked.
    auto failuresOf = [&](const char* script) {
        const int before = driver.failures();
        EXPECT_TRUE(driver.LoadText(script).ok());
        driver.RunToEnd(100);
        return driver.failures() - before;
    };
    EXPECT_EQ(failuresOf("ads-press close\n"), 1) << "no card is on screen";

    auto& video = w.networks.video();
    video.Start("game", true);
    w.Seconds(0.1);
    ASSERT_TRUE(video.IsReady("video"));
    std::atomic<int> result{-1};
    auto content = std::dynamic_pointer_cast<ShowAdContent>(video.GetPlacementContent("video"));
    ASSERT_TRUE(content);
    content->Show([&](ShowResult r) { result = static_cast<int>(r); });
    w.Seconds(5.0);  // past the countdown: the card waits for its close button
    ASSERT_TRUE(video.core().showing());
    // The display network has no card up, so the command must find the video network's card by
    // itself.
    ASSERT_FALSE(w.networks.display().core().showing());
    EXPECT_EQ(failuresOf("ads-press close\n"), 0);
    w.Seconds(0.1);
    EXPECT_FALSE(video.core().showing()) << "the video network's card was closed";
    EXPECT_NE(result, -1) << "its show ended";
    w.engine.RemoveSystem(&driver);
}

// The card keeps its texts laid out in slots used in turn: a countdown that changes more often than
// there are slots must still draw what a screen drawing the same card for the first time draws.
TEST(AdScreenTest, ACardDrawsItsCurrentWordsAfterItsKeptLayoutsHaveTurnedOver) {
    // The show time of 60 seconds keeps the card up for all 40 rounds of the loop below.
    SimWorld w(Settings(0.0, 60.0));
    PlatformDesc desc;
    desc.backend = PlatformBackendKind::Null;
    auto render = std::move(RenderSystem::Create(w.engine, desc).value());
    AdScreen kept(w.engine, Settings().houseAd);
    auto inter = w.networks.display().CreateInterstitial("inter");
    inter->Load({});
    w.Seconds(0.1);
    inter->Show();
    Overlay& overlay = Overlay::Of(w.engine);
    // Draws the card once with the given screen and returns the number of batches and the
    // vertices. The overlay is shared, so it is cleared first, or the other screen's drawing would
    // be counted too.
    auto drawnBy = [&](AdScreen& screen) {
        overlay.Clear();
        screen.Draw(w.networks.display().core(), w.networks.video().core());
        // Copied out, because the Clear() below empties the overlay that these vertices belong to.
        std::vector<OverlayVertex> drawn(overlay.vertices().begin(), overlay.vertices().end());
        const size_t batches = overlay.SortedBatches().size();
        overlay.Clear();  // the fresh screen's textures go with it, before the frame draws
        return std::make_pair(batches, drawn);
    };
    for (int second = 0; second < 40; ++second) {  // more countdown texts than kept layouts
        w.Seconds(1.0);
        ASSERT_TRUE(w.networks.display().core().showing()) << "second " << second;
        const auto [keptBatches, keptVertices] = drawnBy(kept);
        // Built anew each second, so it has no kept layouts and shows what the current words
        // should look like. Both screens draw the same moment, since no frame runs between them.
        AdScreen fresh(w.engine, Settings().houseAd);
        const auto [freshBatches, freshVertices] = drawnBy(fresh);
        ASSERT_EQ(keptBatches, freshBatches) << "second " << second;
        // The sizes must match before the loop, which uses one index for both lists.
        ASSERT_EQ(keptVertices.size(), freshVertices.size()) << "second " << second;
        for (size_t i = 0; i < keptVertices.size(); ++i) {
            ASSERT_EQ(keptVertices[i].position, freshVertices[i].position)
                << "second " << second << ", vertex " << i;
            ASSERT_EQ(keptVertices[i].uv, freshVertices[i].uv);
            ASSERT_EQ(keptVertices[i].color, freshVertices[i].color);
        }
    }
    render.reset();
}

TEST(AdScreenLayoutTest, ButtonsAndBannersLieOnTheScreen) {
    // A wide, a tall and a small screen, so that a layout fitted to just one shape is noticed.
    for (glm::vec2 screen : {glm::vec2(1280, 720), glm::vec2(720, 1280), glm::vec2(320, 480)}) {
        CardLayout l = LayoutCard(screen);
        for (const ScreenRect* r : {&l.close, &l.skip}) {
            EXPECT_GE(r->min.x, 0.0f);
            EXPECT_GE(r->min.y, 0.0f);
            EXPECT_LE(r->max.x, screen.x);
            EXPECT_LE(r->max.y, screen.y);
        }
        // Two corners stand in for an overlap check: the first corner of skip must lie outside
        // close, and the last corner of close outside skip. The latter is pulled in by one unit so
        // that buttons which only touch do not count as overlapping.
        EXPECT_FALSE(l.close.Contains(l.skip.min) || l.skip.Contains(l.close.max - glm::vec2(1)));
        ScreenRect top = LayoutBanner(screen, BannerPosition::Top);
        EXPECT_FLOAT_EQ(top.min.y, 0.0f);
        // Equal margins make the two edges add up to the screen's width: on 1280, a banner from
        // 480 to 800 gives 1280.
        EXPECT_NEAR(top.min.x + top.max.x, screen.x, 0.01f) << "centred";
        ScreenRect corner = LayoutBanner(screen, BannerPosition::BottomRight);
        EXPECT_FLOAT_EQ(corner.max.x, screen.x);
        EXPECT_FLOAT_EQ(corner.max.y, screen.y);
    }
}

}  // namespace
}  // namespace sl::adsdk
