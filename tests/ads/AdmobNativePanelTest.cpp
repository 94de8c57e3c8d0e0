/*
 * Checks how the Admob component turns a native ad into the contents of a five-widget panel. The
 * fixture builds the panel and component in one object batch; a test then either hands a fake ad
 * straight to the component's handler or lets the simulated network deliver one. In both paths the
 * handler only stores the ad and sets a flag, and a later frame fills the widgets, links them to
 * the ad and shows the panel. Checks therefore come in pairs, before and after a frame.
 */
#include <gtest/gtest.h>

#include <ads/Admob.h>
#include <engine/app/Settings.h>
#include <engine/render/Texture.h>
#include <engine/ui/RawImage.h>
#include <engine/ui/Text.h>

#include "AdsWorld.h"

namespace adstest {
namespace {

// An ad whose parts the test chooses, recording what was linked to it.
class FakeNativeAd final : public sl::adsdk::NativeAd {
  public:
    // The 1x1 choices texture is a separate object from the shared white icon, so a panel that
    // swapped the two would fail the pointer comparisons.
    explicit FakeNativeAd(std::string tag)
        : tag_(std::move(tag)),
          icon_(sl::Texture::White()),
          choices_(std::make_shared<sl::Texture>(1, 1, std::vector<uint8_t>{1, 2, 3, 4})) {}
    std::shared_ptr<sl::Texture> IconTexture() const override { return icon_; }
    std::shared_ptr<sl::Texture> ChoicesLogoTexture() const override { return choices_; }
    std::string Headline() const override { return tag_ + " headline"; }
    std::string CallToAction() const override { return tag_ + " action"; }
    std::string Advertiser() const override { return tag_ + " advertiser"; }
    bool RegisterIconObject(sl::Object& o) override { return Link("icon", o); }
    bool RegisterChoicesLogoObject(sl::Object& o) override { return Link("choices", o); }
    bool RegisterHeadlineObject(sl::Object& o) override { return Link("headline", o); }
    bool RegisterCallToActionObject(sl::Object& o) override { return Link("cta", o); }
    bool RegisterAdvertiserObject(sl::Object& o) override { return Link("advertiser", o); }

    std::string tag_;
    std::vector<std::string> links;
    // Left public so that a test can replace the textures before it delivers the ad.
    std::shared_ptr<sl::Texture> icon_, choices_;

  private:
    // Records for example "icon=Icon", the part and then the object's name. This lets a test check
    // both the order of the links and that each part went to its own widget.
    bool Link(const char* part, sl::Object& o) {
        links.push_back(std::string(part) + "=" + o.name());
        return false;  // the panel ignores the answer
    }
};

// The simulated network serves the ids of the project's settings file, which the panel uses.
sl::adsdk::AdSettings PanelSettings() {
    // Only the app id and native unit id come from the file; the zero delays and test texts stay.
    // Without the file's ids the network would not know the unit that the panel requests. The
    // strings are copied into s before the reader engine goes out of scope.
    auto s = TestAdSettings();
    sl::Engine reader{sl::test::WithModules()};  // the settings file is read through an engine
    const auto& content = sl::adsdk::AdSettings::FromContent(reader);
    s.display.appId = content.display.appId;
    s.display.nativeUnitId = content.display.nativeUnitId;
    return s;
}

struct NativePanelTest : ::testing::Test {
    // Creation already requests an ad, so fill has to be off before the batch is built. Were it
    // on, an ad from the network could arrive beside the one a test delivers.
    NativePanelTest() : world(PanelSettings()) {
        // The network's own ads stay away unless a test asks for them: the test delivers its own.
        world.display().core().SetFill(false);
        sl::Engine& e = world.engine;
        // The batch holds back the component's start until EndObjectBatch, so it sees the ids and
        // widgets assigned after AddComponent. Without it the SDK would start before idApp became
        // "scene-app".
        e.BeginObjectBatch();
        panel = e.CreateObject("Panel");
        icon = e.CreateObject("Icon", panel)->AddComponent<sl::ui::RawImage>();
        choices = e.CreateObject("Choices", panel)->AddComponent<sl::ui::RawImage>();
        headline = e.CreateObject("Headline", panel)->AddComponent<sl::ui::Text>();
        cta = e.CreateObject("Cta", panel)->AddComponent<sl::ui::Text>();
        advertiser = e.CreateObject("Advertiser", panel)->AddComponent<sl::ui::Text>();
        admob = e.CreateObject("NativeAds")->AddComponent<Admob>();
        admob->idApp = "scene-app";
        admob->idNative = "scene-native";
        admob->adNativePanel = panel;
        admob->adIcon = icon;
        admob->adChoices = choices;
        admob->adHeadline = headline;
        admob->adCallToAction = cta;
        admob->adAdvertiser = advertiser;
        e.EndObjectBatch();
    }
    // Calls the handler directly on the test's thread, bypassing loader and network. That makes
    // the moment of arrival exact, so a test can look at the state between arrival and the next
    // frame.
    void Deliver(std::shared_ptr<sl::adsdk::NativeAd> ad) {
        admob->HandleOnUnifiedNativeAdLoaded(nullptr, {std::move(ad)});
    }

    AdsWorld world;
    // These point to objects made through the engine in `world`; the fixture does not delete them.
    sl::Object* panel = nullptr;
    sl::ui::RawImage *icon = nullptr, *choices = nullptr;
    sl::ui::Text *headline = nullptr, *cta = nullptr, *advertiser = nullptr;
    Admob* admob = nullptr;
};

TEST_F(NativePanelTest, CreationStartsTheSdkWithTheScenesAppIdThenTheSettingsIdsTakeOver) {
    // Reads the file a second time by another route, so the expected ids follow the file when it
    // is edited.
    auto file = sl::Settings::Load(STUNTLINE_SOURCE_DIR "/content/settings/ads.toml");
    ASSERT_TRUE(file.ok());
    EXPECT_EQ(world.display().startedAppId(), "scene-app");
    EXPECT_EQ(admob->idApp, file.value().GetString("display.app_id"));
    EXPECT_EQ(admob->idNative, file.value().GetString("display.native_unit"));
    auto loads = world.display().Loads();
    // No frame has run yet, so this one load was requested during creation itself.
    ASSERT_EQ(loads.size(), 1u);
    EXPECT_EQ(loads[0].format, "native");
    EXPECT_EQ(loads[0].unitId, admob->idNative);
    EXPECT_EQ(loads[0].childDirected, std::nullopt) << "a plain request";
}

TEST_F(NativePanelTest, PanelIsHiddenUntilTheFrameAfterTheAdArrives) {
    EXPECT_FALSE(panel->activeSelf()) << "hidden from creation";
    auto ad = std::make_shared<FakeNativeAd>("first");
    Deliver(ad);
    // The flag is the hand-over between handler and frame: the handler sets it and the next frame
    // fills the panel and clears it, so one ad fills the panel once.
    EXPECT_TRUE(admob->nativeLoaded);
    EXPECT_FALSE(panel->activeSelf()) << "the handler touches no widget";
    EXPECT_EQ(headline->text, "");
    world.Frames(1);
    EXPECT_FALSE(admob->nativeLoaded);
    EXPECT_TRUE(panel->activeSelf());
    EXPECT_EQ(icon->texture, ad->icon_);
    EXPECT_EQ(choices->texture, ad->choices_);
    EXPECT_EQ(headline->text, "first headline");
    EXPECT_EQ(cta->text, "first action");
    EXPECT_EQ(advertiser->text, "first advertiser");
    // Comparing whole vectors also fixes the order of the links and rules out a part linked twice.
    EXPECT_EQ(ad->links,
              (std::vector<std::string>{"icon=Icon", "choices=Choices", "headline=Headline",
                                        "cta=Cta", "advertiser=Advertiser"}));
}

TEST_F(NativePanelTest, ALaterAdRefillsAllFiveWidgetsAndIsLinkedAgain) {
    Deliver(std::make_shared<FakeNativeAd>("first"));
    world.Frames(1);
    auto second = std::make_shared<FakeNativeAd>("second");
    // New textures are needed here: both fakes use the same shared white icon by default, so a
    // stale icon would otherwise go unnoticed.
    second->icon_ = std::make_shared<sl::Texture>(1, 1, std::vector<uint8_t>{9, 9, 9, 9});
    second->choices_ = std::make_shared<sl::Texture>(1, 1, std::vector<uint8_t>{8, 8, 8, 8});
    Deliver(second);
    world.Frames(1);
    EXPECT_EQ(icon->texture, second->icon_);
    EXPECT_EQ(choices->texture, second->choices_);
    EXPECT_EQ(headline->text, "second headline");
    EXPECT_EQ(cta->text, "second action");
    EXPECT_EQ(advertiser->text, "second advertiser");
    EXPECT_EQ(second->links.size(), 5u);
    EXPECT_TRUE(panel->activeSelf());
}

TEST_F(NativePanelTest, TheSimulatedNetworksAdArrivesThroughTheMainThread) {
    world.display().core().SetFill(true);
    // The load made at creation was requested without fill and stays failed, so switching the
    // component off and on is what requests a load that can succeed.
    admob->SetEnabled(false);
    admob->SetEnabled(true);
    // The loader's event is raised during a frame's start and handled at the next frame's start.
    world.Frames(1);
    EXPECT_FALSE(panel->activeSelf());
    ASSERT_TRUE(world.FramesUntil([&] { return panel->activeSelf(); }, 5));
    EXPECT_FALSE(world.display().core().Shown().empty());
    // The three texts come from houseAd in TestAdSettings.
    EXPECT_EQ(headline->text, "Test headline");
    EXPECT_EQ(cta->text, "Test action");
    EXPECT_EQ(advertiser->text, "Test advertiser");
    EXPECT_NE(icon->texture, nullptr);
    auto shown = world.display().core().Shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].format, "native");
}

TEST_F(NativePanelTest, EveryEnableRequestsANewAd) {
    ASSERT_EQ(world.display().LoadCount("native"), 1);
    admob->SetEnabled(false);
    admob->SetEnabled(true);
    admob->SetEnabled(false);
    admob->SetEnabled(true);
    // One load from creation and one from each of the two enables. The count rises without a
    // frame, so the request is made inside SetEnabled.
    EXPECT_EQ(world.display().LoadCount("native"), 3);
}

// Only the panel is assigned; the other widgets stay unset, since without an ad nothing is filled.
// Ten frames leave time for a retry, and the count of 1 shows there is none, unlike the
// interstitial's three reloads.
TEST(NativePanelFailureTest, AFailedLoadLeavesThePanelHiddenAndIsNotRetried) {
    AdsWorld world;
    world.display().core().SetFill(false);
    world.engine.BeginObjectBatch();
    sl::Object* panel = world.engine.CreateObject("Panel");
    auto* admob = world.engine.CreateObject("NativeAds")->AddComponent<Admob>();
    admob->adNativePanel = panel;
    world.engine.EndObjectBatch();
    world.Frames(10);
    EXPECT_FALSE(panel->activeSelf());
    EXPECT_FALSE(admob->nativeLoaded);
    EXPECT_EQ(world.display().LoadCount("native"), 1);
}

}  // namespace
}  // namespace adstest
