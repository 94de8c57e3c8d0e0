#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <engine/app/Settings.h>
#include <kit/adsdk/AdSettings.h>

namespace sl::adsdk {
namespace {

TEST(AdSettingsTest, TheProjectsFileReadsCompletely) {
    auto file = Settings::Load(STUNTLINE_SOURCE_DIR "/content/settings/ads.toml");
    ASSERT_TRUE(file.ok()) << file.error();
    auto s = AdSettings::From(file.value());
    ASSERT_TRUE(s.ok()) << s.error();
    const AdSettings& a = s.value();
    for (const std::string* id : {&a.display.appId, &a.display.interstitialUnitId, &a.display.bannerUnitId,
                                  &a.display.rewardedUnitId, &a.display.nativeUnitId, &a.video.gameId}) {
        EXPECT_FALSE(id->empty());
    }
    EXPECT_TRUE(a.display.KnowsUnit(a.display.bannerUnitId));
    EXPECT_FALSE(a.display.KnowsUnit(""));
    EXPECT_FALSE(a.display.KnowsUnit("someone-elses-unit"));
    EXPECT_EQ(a.video.videoPlacements, std::vector<std::string>{"video"});
    EXPECT_EQ(a.video.rewardedPlacements, std::vector<std::string>{"rewardedVideo"});
    EXPECT_FALSE(a.houseAd.headline.empty());
}

struct BadCase {
    const char* toml;
    const char* mentions;
};

class AdSettingsErrorTest : public ::testing::TestWithParam<BadCase> {};

TEST_P(AdSettingsErrorTest, AValueOfTheWrongKindIsAnErrorNamingItsKey) {
    auto path = std::filesystem::temp_directory_path() / ("sl_ads_settings_" + std::to_string(::getpid()) + ".toml");
    {
        std::ofstream out(path);
        out << GetParam().toml;
    }
    auto file = Settings::Load(path);
    std::filesystem::remove(path);
    ASSERT_TRUE(file.ok()) << file.error();
    auto s = AdSettings::From(file.value());
    ASSERT_FALSE(s.ok());
    EXPECT_NE(s.error().find(GetParam().mentions), std::string::npos) << s.error();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AdSettingsErrorTest,
    ::testing::Values(BadCase{"[display]\napp_id = 7\n", "display.app_id"},
                      BadCase{"[display.simulation]\nload_seconds = \"soon\"\n", "display.simulation.load_seconds"},
                      BadCase{"[video.simulation]\nshow_seconds = -1.0\n", "may not be negative"},
                      BadCase{"[video.simulation]\nreward_outcome = \"maybe\"\n", "finished, skipped or failed"},
                      BadCase{"[display.simulation]\nfill = 1\n", "display.simulation.fill"},
                      BadCase{"[video]\nvideo_placements = [\"video\", 3]\n", "video.video_placements"}));

TEST(AdSettingsTest, MissingKeysKeepTheirDefaults) {
    Settings empty;
    auto s = AdSettings::From(empty);
    ASSERT_TRUE(s.ok());
    EXPECT_TRUE(s.value().display.simulation.fill);
    EXPECT_EQ(s.value().display.simulation.rewardOutcome, RewardOutcome::Finished);
    EXPECT_TRUE(s.value().display.appId.empty()) << "no id is built in";
    EXPECT_TRUE(s.value().video.gameId.empty());
}

}  // namespace
}  // namespace sl::adsdk
