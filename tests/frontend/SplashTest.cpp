// The first scene: consent once, then the loading bar in one-second steps and the main menu.
#include "FrontendWorld.h"

#include <ads/AdmobAdsController.h>
#include <ads/VideoNetAdsController.h>
#include <engine/app/Settings.h>
#include <frontend/SplashManager.h>

namespace fetest {
namespace {

constexpr const char* kConsent = "Canvas/UserConsentPanel";
constexpr const char* kLoading = "Canvas/LoadingPanel";
constexpr const char* kBar = "Canvas/LoadingPanel/Bar";
constexpr float kStep = 0.166f;

std::string FirstScene() {
    return AppSettings().GetString("firstScene");
}

// The privacy-policy button only opens its link: unlike the agree button it plays no click.
TEST(Splash, ThePrivacyPolicyButtonOpensItsLinkWithoutAClick) {
    FrontendWorld w("Splash");
    w.Frames(2);
    const int clicks = w.Clicks();
    w.Press(kConsent + std::string("/PrivacyPolicyButton"));
    w.Frames(2);
    EXPECT_EQ(sl::Platform::Of(w.engine).requestedUrls().size(), 1u);
    EXPECT_EQ(w.Clicks(), clicks);
}

TEST(Splash, IsTheFirstSceneOfTheBuild) {
    std::string first;
    {
        sl::Engine reader{sl::test::WithModules()};  // reads the settings file
        first = FirstScene();
    }
    EXPECT_EQ(first, "Splash");
    FrontendWorld w(first);
    EXPECT_NE(w.engine.FindComponent<SplashManager>(true), nullptr);
}

// Without an agreement on record the scene waits on the consent panel for as long as it takes.
class SplashNotAgreed : public ::testing::TestWithParam<std::optional<int>> {};

TEST_P(SplashNotAgreed, WaitsOnTheConsentPanelAndOpensThePrivacyLinkOnEachPress) {
    std::vector<std::pair<std::string, int>> saved;
    if (GetParam())
        saved.emplace_back("UserAgreed", *GetParam());
    FrontendWorld w("Splash", saved);
    w.Simulate(12.0);
    EXPECT_EQ(w.scene(), "Splash");
    EXPECT_TRUE(w.Active(kConsent));
    EXPECT_FALSE(w.Active(kLoading));
    EXPECT_FLOAT_EQ(w.Fill(kBar), 0.0f);

    const std::string link = AppSettings().GetString("links.privacyPolicy");
    ASSERT_FALSE(link.empty());
    const auto before = sl::Store::Of(sl::Engine::Current()).All();
    for (int i = 0; i < 3; ++i) {
        w.Press(kConsent + std::string("/PrivacyPolicyButton"));
        w.Simulate(2.0);
    }
    EXPECT_EQ(sl::Platform::Of(w.engine).requestedUrls(), std::vector<std::string>(3, link));
    // Nothing else changes: still waiting, nothing saved, no timer started.
    EXPECT_EQ(w.scene(), "Splash");
    EXPECT_TRUE(w.Active(kConsent));
    EXPECT_FALSE(w.Active(kLoading));
    EXPECT_FLOAT_EQ(w.Fill(kBar), 0.0f);
    EXPECT_EQ(sl::Store::Of(sl::Engine::Current()).All(), before);
}

INSTANTIATE_TEST_SUITE_P(Values, SplashNotAgreed,
                         ::testing::Values(std::nullopt,  // first launch: the key is absent
                                           0,             // stored as not agreed
                                           2,             // only 1 means agreed
                                           -1));

// The loading bar grows by 0.166 after each one-second step, and the main menu follows the last.
struct LoadingCase {
    const char* what;
    bool agreedBefore;  // a returning player; else the agree button is pressed now
    float timeScale;
    int steps;
};

class SplashLoading : public ::testing::TestWithParam<LoadingCase> {};

TEST_P(SplashLoading, FillsTheBarInOneSecondStepsThenLoadsTheMainMenu) {
    const LoadingCase& c = GetParam();
    std::vector<std::pair<std::string, int>> saved;
    if (c.agreedBefore)
        saved.emplace_back("UserAgreed", 1);
    FrontendWorld w("Splash", saved);
    w.engine.time().SetTimeScale(c.timeScale);
    w.Frames(1);
    if (!c.agreedBefore) {
        EXPECT_TRUE(w.Active(kConsent));
        w.Press(kConsent + std::string("/AgreeButton"));
        // Saved at the press, before any waiting.
        EXPECT_EQ(w.Saved("UserAgreed"), 1);
    }
    EXPECT_FALSE(w.Active(kConsent));
    EXPECT_TRUE(w.Active(kLoading));

    // Real seconds per step of game time.
    const double step = 1.0 / c.timeScale;
    for (int k = 0; k < c.steps; ++k) {
        w.Simulate(step * (k == 0 ? 0.5 : 1.0));
        ASSERT_EQ(w.scene(), "Splash") << "step " << k;
        EXPECT_NEAR(w.Fill(kBar), kStep * static_cast<float>(k), 1e-4f)
            << "half-way into step " << k + 1;
    }
    // The last step adds its part, then the main menu replaces the scene at the end of that
    // frame: the bar is read after each frame's routines, before the switch.
    struct BarWatch : sl::Component {
        sl::Handle<sl::ui::Image> bar;
        float* last = nullptr;
        void OnAfterFrame() override {
            if (bar)
                *last = bar->fillAmount();
        }
    };
    float last = -1.0f;
    auto* watch = w.Get("SplashManager").AddComponent<BarWatch>();
    watch->bar = w.Get(kBar).GetComponent<sl::ui::Image>();
    watch->last = &last;
    while (w.scene() == "Splash" && w.engine.time().realTime() < step * (c.steps + 1)) w.Frames(1);
    EXPECT_EQ(w.scene(), "MainMenu");
    EXPECT_NEAR(last, kStep * static_cast<float>(c.steps), 1e-4f);
    EXPECT_NEAR(w.engine.time().realTime(), step * c.steps + 1.0 / 60.0, 2.5 / 60.0);
    EXPECT_EQ(w.Clicks(), c.agreedBefore ? 0 : 1);
}

INSTANTIATE_TEST_SUITE_P(
    Entries, SplashLoading,
    ::testing::Values(LoadingCase{"returning player: 3 steps, bar +0.498", true, 1.0f, 3},
                      LoadingCase{"agree pressed now: 5 steps, bar +0.83", false, 1.0f, 5},
                      LoadingCase{"the steps are game time: half speed takes twice as long", true,
                                  0.5f, 3}),
    [](const auto& info) { return std::to_string(info.index); });

TEST(Splash, AgreementSurvivesClosingTheGameDuringTheWait) {
    std::vector<std::pair<std::string, int>> saved;
    {
        FrontendWorld w("Splash");
        w.Frames(1);
        w.Press(kConsent + std::string("/AgreeButton"));
        w.Simulate(2.0);  // closed two seconds into the five
        ASSERT_EQ(w.scene(), "Splash");
        saved = SavedValues();
    }
    FrontendWorld w("Splash", saved);
    w.Frames(1);
    EXPECT_FALSE(w.Active(kConsent));
    EXPECT_TRUE(w.Active(kLoading));
    w.Simulate(2.9);
    EXPECT_EQ(w.scene(), "Splash");
    w.Simulate(0.2);
    EXPECT_EQ(w.scene(), "MainMenu");
}

TEST(Splash, NoAdIsAskedForBeforeTheMainMenu) {
    FrontendWorld w("Splash");
    w.Frames(1);
    // The consent scene holds no ad controller, so no ad SDK starts before the player agrees.
    EXPECT_EQ(w.engine.FindComponent<AdmobAdsController>(true), nullptr);
    EXPECT_EQ(w.engine.FindComponent<VideoNetAdsController>(true), nullptr);
    w.Press(kConsent + std::string("/AgreeButton"));
    w.Simulate(4.5);
    EXPECT_EQ(w.engine.FindComponent<AdmobAdsController>(true), nullptr);
    EXPECT_TRUE(w.networks.display().core().Shown().empty());
    EXPECT_TRUE(w.networks.video().core().Shown().empty());

    w.RunUntilScene("MainMenu");
    w.Frames(3);
    // They come into being with the main menu and stay for the run.
    AdmobAdsController* admob = w.engine.FindComponent<AdmobAdsController>();
    ASSERT_NE(admob, nullptr);
    EXPECT_TRUE(admob->object().survivesSceneLoads());
    EXPECT_EQ(admob->interstitialAndroidID,
              sl::adsdk::AdSettings::FromContent(w.engine).display.interstitialUnitId);
}

TEST(Splash, TheRegistryMadeHereServesTheWholeRun) {
    FrontendWorld w("Splash", {{"UserAgreed", 1}});
    w.Frames(1);
    ASSERT_TRUE(game::GameAssets::instance);
    sl::Object* registry = &game::GameAssets::instance->object();
    EXPECT_TRUE(registry->survivesSceneLoads());
    w.RunUntilScene("MainMenu");
    w.Frames(2);
    // The main menu's own copy removed itself.
    EXPECT_EQ(&game::GameAssets::instance->object(), registry);
    EXPECT_EQ(w.engine.FindComponents<game::GameAssets>(true).size(), 1u);
}

}  // namespace
}  // namespace fetest
