// The main menu: banner, exit confirmation on the back key, store links, Play behind the loading
// bar, and the how-to-play panel of its UIManager.
#include "FrontendWorld.h"

#include <algorithm>

#include <ads/AdmobAdsController.h>
#include <ads/VideoNetAdsController.h>
#include <engine/app/Settings.h>
#include <engine/render/RenderQuality.h>
#include <engine/ui/RawImage.h>
#include <frontend/FrontendLinks.h>
#include <frontend/MainMenuManager.h>
#include <game/PlayerSettings.h>

namespace fetest {
namespace {

constexpr const char* kExit = "Canvas/ExitPanel";
constexpr const char* kLoading = "Canvas/LoadingPanel";

std::string Link(const char* key) {
    return AppSettings().GetString(std::string("links.") + key);
}

TEST(MainMenu, AsksForTheTopBannerWhenCreatedFromConfiguredControllers) {
    FrontendWorld w("MainMenu");
    w.Frames(10);
    EXPECT_EQ(w.Shown("banner"), 1);
    // The facade found the scene's configured controllers, not blank ones made on demand.
    const auto& ids = sl::adsdk::AdSettings::FromContent(w.engine);
    EXPECT_EQ(AdmobAdsController::Instance(w.engine)->bannerAndroidID, ids.display.bannerUnitId);
    EXPECT_EQ(VideoNetAdsController::Instance(w.engine)->gameId, ids.video.gameId);
    EXPECT_EQ(w.engine.FindComponents<AdmobAdsController>(true).size(), 1u);
}

// The main menu carries the first network's native ad: its SDK is started with the game's app id,
// the panel is hidden until an ad has been filled in, then shows the ad's parts.
TEST(MainMenu, TheNativeAdPanelIsFilledFromTheFirstNetwork) {
    FrontendWorld w("MainMenu");
    const auto& ids = sl::adsdk::AdSettings::FromContent(w.engine);
    EXPECT_TRUE(w.networks.display().started());
    EXPECT_EQ(w.networks.display().startedAppId(), ids.display.appId);
    EXPECT_FALSE(w.Active("Canvas/NativeAdPanel")) << "hidden until an ad arrives";
    w.Frames(10);
    ASSERT_TRUE(w.Active("Canvas/NativeAdPanel"));
    EXPECT_EQ(w.TextOf("Canvas/NativeAdPanel/Headline"), ids.houseAd.headline);
    EXPECT_EQ(w.TextOf("Canvas/NativeAdPanel/Advertiser"), ids.houseAd.title);
    EXPECT_FALSE(w.TextOf("Canvas/NativeAdPanel/CallToAction/Label").empty());
    auto* icon = w.Get("Canvas/NativeAdPanel/Icon").GetComponent<sl::ui::RawImage>();
    ASSERT_NE(icon, nullptr);
    EXPECT_NE(icon->texture, nullptr);
    // The panel covers none of the menu's buttons.
    const std::vector<sl::Object*> pressable = w.ui.PressableControls();
    for (const char* button : {"Canvas/PlayButton", "Canvas/RateUsButton", "Canvas/MoreGamesButton",
                               "Canvas/HowToPlayButton"}) {
        EXPECT_NE(std::find(pressable.begin(), pressable.end(), &w.Get(button)), pressable.end())
            << button;
    }
}

TEST(MainMenu, RestoresNormalSpeedOnItsFirstFrame) {
    FrontendWorld w("MainMenu");
    w.engine.time().SetTimeScale(0.0f);  // entered from a paused game
    w.Frames(1);
    EXPECT_FLOAT_EQ(w.engine.time().timeScale(), 1.0f);
}

TEST(MainMenu, BackKeyHeldShowsTheExitPanelAndClicksInEveryFrame) {
    FrontendWorld w("MainMenu");
    w.Frames(2);
    EXPECT_FALSE(w.Active(kExit));
    const int before = w.Clicks();
    sl::Input::Of(sl::Engine::Current()).KeyDown(sl::Key::Back);
    w.Frames(5);
    EXPECT_TRUE(w.Active(kExit));
    EXPECT_EQ(w.Clicks() - before, 5) << "one click per frame the key is held";
    sl::Input::Of(sl::Engine::Current()).KeyUp(sl::Key::Back);
    w.Frames(5);
    EXPECT_TRUE(w.Active(kExit));
    EXPECT_EQ(w.Clicks() - before, 5);

    // Held again while the panel is up: it stays, and clicks again.
    sl::Input::Of(sl::Engine::Current()).KeyDown(sl::Key::Back);
    w.Frames(1);
    sl::Input::Of(sl::Engine::Current()).KeyUp(sl::Key::Back);
    w.Frames(1);
    EXPECT_TRUE(w.Active(kExit));
    EXPECT_EQ(w.Clicks() - before, 6);

    // No hides it, with a click; the next back key shows it again.
    w.Press(kExit + std::string("/NoButton"));
    w.Frames(1);
    EXPECT_FALSE(w.Active(kExit));
    EXPECT_EQ(w.Clicks() - before, 7);
    sl::Input::Of(sl::Engine::Current()).KeyDown(sl::Key::Back);
    w.Frames(1);
    sl::Input::Of(sl::Engine::Current()).KeyUp(sl::Key::Back);
    w.Frames(1);
    EXPECT_TRUE(w.Active(kExit));
    EXPECT_FALSE(w.engine.quitRequested());
}

TEST(MainMenu, YesQuitsTheGame) {
    FrontendWorld w("MainMenu");
    w.Frames(2);
    sl::Input::Of(sl::Engine::Current()).KeyDown(sl::Key::Back);
    w.Frames(1);
    sl::Input::Of(sl::Engine::Current()).KeyUp(sl::Key::Back);
    w.Frames(1);
    const int before = w.Clicks();
    w.Press(kExit + std::string("/YesButton"));
    EXPECT_TRUE(w.engine.quitRequested());
    w.Frames(1);
    EXPECT_EQ(w.Clicks() - before, 1);
}

// The store links, for the identifiers the platform may report.
struct LinkCase {
    const char* button;
    const char* identifier;
    std::string (*expected)(const std::string& identifier);
};

class MainMenuLinks : public ::testing::TestWithParam<LinkCase> {};

TEST_P(MainMenuLinks, OpenTheStorePages) {
    const LinkCase& c = GetParam();
    FrontendWorld w("MainMenu");
    sl::Platform::Of(w.engine).SetApplicationIdentifier(c.identifier);
    w.Frames(2);
    const int before = w.Clicks();
    w.Press(std::string("Canvas/") + c.button);
    w.Frames(1);
    EXPECT_EQ(sl::Platform::Of(w.engine).requestedUrls(),
              std::vector<std::string>{c.expected(c.identifier)});
    EXPECT_EQ(w.Clicks() - before, 1);
    EXPECT_EQ(w.scene(), "MainMenu");
}

std::string RatePage(const std::string& id) {
    return Link("storeDetailsPrefix") + id;
}
std::string DeveloperPage(const std::string&) {
    return Link("storeAddress") + "/store/apps/developer?id=Stuntline%20Games";
}

INSTANTIATE_TEST_SUITE_P(
    Pages, MainMenuLinks,
    ::testing::Values(
        // The store page is the prefix immediately followed by the identifier.
        LinkCase{"RateUsButton", "com.stuntline.game", &RatePage},
        LinkCase{"RateUsButton", "org.example.other_app2", &RatePage},
        // The developer name has a space: it is encoded so the link stays one valid address.
        LinkCase{"MoreGamesButton", "com.stuntline.game", &DeveloperPage}),
    [](const auto& info) { return std::to_string(info.index); });

TEST(MainMenuLinks, SettingsHoldTheAddresses) {
    sl::Engine engine{sl::test::WithModules()};  // reads the settings file
    const std::string prefix = Link("storeDetailsPrefix");
    const std::string suffix = "/store/apps/details?id=";
    ASSERT_GE(prefix.size(), suffix.size());
    EXPECT_EQ(prefix.substr(prefix.size() - suffix.size()), suffix);
    EXPECT_TRUE(sl::IsOpenableUrl(Link("privacyPolicy")));
    EXPECT_TRUE(sl::IsOpenableUrl(
        FrontendLinks::RateUs(engine, sl::Platform::Of(engine).applicationIdentifier())));
    EXPECT_TRUE(sl::IsOpenableUrl(FrontendLinks::MoreGames(engine)));
}

TEST(FrontendLinks, EncodeQueryValue) {
    struct Row {
        const char* in;
        const char* out;
    };
    const Row rows[] = {
        {"com.stuntline.game", "com.stuntline.game"},  // package names pass unchanged
        {"A-Z_a~z.0", "A-Z_a~z.0"},                    // every unreserved character
        {"Stuntline Games", "Stuntline%20Games"},
        {"a&b=c#d?e/f", "a%26b%3Dc%23d%3Fe%2Ff"},  // nothing can add a parameter or a fragment
        {"\xC3\xA9", "%C3%A9"},                    // UTF-8 bytes one by one
        {"", ""},
    };
    for (const Row& r : rows) EXPECT_EQ(EncodeQueryValue(r.in), r.out) << r.in;
}

TEST(MainMenu, PlayAsksForAnInterstitialShowsTheLoadingPanelThenTheShowroom) {
    FrontendWorld w("MainMenu");
    w.Frames(5);  // the controllers have loaded their ads
    ASSERT_TRUE(AdmobAdsController::Instance(w.engine)->IsInterstitialLoaded());
    struct Seen {
        int interstitials = -1;
        bool loadStarted = true;
    } seen;
    struct Probe : sl::Component {
        std::function<void()> onEnable;
        void OnEnable() override { onEnable(); }
    };
    auto* probe = w.Get(kLoading).AddComponent<Probe>();
    probe->onEnable = [&] {
        seen.interstitials = w.Shown("interstitial");
        seen.loadStarted = w.engine.scenes().loadPending();
    };
    w.Press("Canvas/PlayButton");
    // The ad was asked for before the panel came up, and the load starts after it.
    EXPECT_EQ(seen.interstitials, 1);
    EXPECT_FALSE(seen.loadStarted);
    EXPECT_TRUE(w.Active(kLoading));
    EXPECT_TRUE(w.engine.scenes().loadPending());
    w.RunUntilScene("PlayerSelection");
    EXPECT_EQ(w.Shown("interstitial"), 1);
}

TEST(MainMenu, PlayWithoutNetworkStillLoadsTheShowroom) {
    FrontendWorld w(FrontendWorld::Options{"MainMenu", {}, false});
    w.Frames(5);
    w.Press("Canvas/PlayButton");
    EXPECT_TRUE(w.Active(kLoading));
    w.RunUntilScene("PlayerSelection");
    EXPECT_EQ(w.Shown("interstitial"), 0);
    EXPECT_EQ(w.Shown("banner"), 0);
}

TEST(MainMenu, HowToPlayPanelIsHiddenAtCreationAndOpensWithoutASound) {
    FrontendWorld w("MainMenu");
    // Built shown; its UIManager hides it when the scene is created.
    EXPECT_TRUE(w.Get("Canvas/HowToPlayPanel").activeSelf() == false);
    w.Frames(2);
    const int before = w.Clicks();
    w.Press("Canvas/HowToPlayButton");
    w.Frames(1);
    EXPECT_TRUE(w.Active("Canvas/HowToPlayPanel"));
    // The panel covers the menu while it is up.
    EXPECT_FALSE(w.Tap("Canvas/PlayButton").ok());
    w.Press("Canvas/HowToPlayPanel/CloseButton");
    w.Frames(1);
    EXPECT_FALSE(w.Active("Canvas/HowToPlayPanel"));
    EXPECT_EQ(w.Clicks(), before);
}

// A weak device's player can turn the shadows and effects off: the settings panel's graphics
// row shows the quality in use, switches it at once and keeps the choice for the next run.
TEST(MainMenuSettings, TheGraphicsRowSwitchesTheQualityAndKeepsIt) {
    FrontendWorld w("MainMenu");
    w.Frames(2);
    ASSERT_EQ(sl::CurrentRenderQuality(w.engine), sl::RenderQuality::High);
    w.Press("Canvas/SettingsButton");
    w.Frames(1);
    auto label = [&] {
        auto* t = w.Get("Canvas/SettingsPanel/Graphics/Button/Label").GetComponent<sl::ui::Text>();
        return t ? t->text : std::string("<no text>");
    };
    EXPECT_EQ(label(), "High") << "the build's own, before any choice";
    EXPECT_EQ(w.store->GetInt("SettingQuality"), 0);

    w.Press("Canvas/SettingsPanel/Graphics/Button");
    w.Frames(1);
    EXPECT_EQ(label(), "Low");
    EXPECT_EQ(sl::CurrentRenderQuality(w.engine), sl::RenderQuality::Low);
    EXPECT_EQ(w.store->GetInt("SettingQuality"), 2);
    // The next run starts at the quality the player chose, whatever the build's own.
    sl::SetRenderQuality(w.engine, sl::RenderQuality::High);
    game::PlayerSettings::Load(w.engine).Apply(w.engine);
    EXPECT_EQ(sl::CurrentRenderQuality(w.engine), sl::RenderQuality::Low);

    w.Press("Canvas/SettingsPanel/Graphics/Button");
    w.Frames(1);
    EXPECT_EQ(label(), "High");
    EXPECT_EQ(sl::CurrentRenderQuality(w.engine), sl::RenderQuality::High);
    EXPECT_EQ(w.store->GetInt("SettingQuality"), 1);
}

}  // namespace
}  // namespace fetest
