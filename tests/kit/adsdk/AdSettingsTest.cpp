/*
 * Checks how ad settings are read from TOML: the project's own file, values of a wrong kind or
 * range, and missing keys. Text first passes through Settings::Load, which must succeed even for
 * the bad cases, and then into AdSettings, where the values are judged. AdSettings::From turns a
 * bad value into one error for the whole result, while FromKeepingGoodValues returns the usable
 * rest and lists the problems. The bad texts are written to a temporary file first, because Load
 * is given a path.
 */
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
    // Pointers are listed so that the strings are looked at in place and not copied.
    for (const std::string* id :
         {&a.display.appId, &a.display.interstitialUnitId, &a.display.bannerUnitId,
          &a.display.rewardedUnitId, &a.display.nativeUnitId, &a.video.gameId}) {
        EXPECT_FALSE(id->empty());
    }
    EXPECT_TRUE(a.display.KnowsUnit(a.display.bannerUnitId));
    // The empty string must not count as a known unit.
    EXPECT_FALSE(a.display.KnowsUnit(""));
    EXPECT_FALSE(a.display.KnowsUnit("someone-elses-unit"));
    EXPECT_EQ(a.video.videoPlacements, std::vector<std::string>{"video"});
    EXPECT_EQ(a.video.rewardedPlacements, std::vector<std::string>{"rewardedVideo"});
    EXPECT_FALSE(a.houseAd.headline.empty());
}

struct BadCase {
    const char* toml;
    // A part of the expected error text. It may be the key, the reason or the whole message with
    // its place.
    const char* mentions;
};

class AdSettingsErrorTest : public ::testing::TestWithParam<BadCase> {};

TEST_P(AdSettingsErrorTest, AValueOfTheWrongKindIsAnErrorNamingItsKey) {
    // The process id keeps test processes running side by side from writing to the same file.
    auto path = std::filesystem::temp_directory_path() /
                ("sl_ads_settings_" + std::to_string(::getpid()) + ".toml");
    {
        // The inner block closes the stream, which puts the text on disk before Load reads it.
        std::ofstream out(path);
        out << GetParam().toml;
    }
    auto file = Settings::Load(path);
    // Removed before the assertions, since a failing ASSERT leaves the function and the file would
    // stay behind.
    std::filesystem::remove(path);
    // The text itself is well-formed TOML, so the error has to come from AdSettings and not from
    // the parser.
    ASSERT_TRUE(file.ok()) << file.error();
    auto s = AdSettings::From(file.value());
    ASSERT_FALSE(s.ok());
    EXPECT_NE(s.error().find(GetParam().mentions), std::string::npos) << s.error();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AdSettingsErrorTest,
    ::testing::Values(
        BadCase{"[display]\napp_id = 7\n", "display.app_id"},
        BadCase{"[display.simulation]\nload_seconds = \"soon\"\n",
                "display.simulation.load_seconds"},
        BadCase{"[video.simulation]\nshow_seconds = -1.0\n", "may not be negative"},
        // A video that would never end, and NaN, which passed the negative test.
        BadCase{"[video.simulation]\nshow_seconds = inf\n",
                ":2:16: ads setting 'video.simulation.show_seconds': expected seconds from 0 to "
                "600, found inf"},
        BadCase{"[display.simulation]\nload_seconds = nan\n",
                "expected seconds from 0 to 600, found nan"},
        BadCase{"[video.simulation]\nreward_outcome = \"maybe\"\n", "finished, skipped or failed"},
        BadCase{"[display.simulation]\nfill = 1\n", "display.simulation.fill"},
        BadCase{"[video]\nvideo_placements = [\"video\", 3]\n", "video.video_placements"}));

// One bad value keeps its own default; it used to throw every setting away, ids included.
TEST(AdSettingsTest, ABadValueIsRejectedAloneWithItsPlace) {
    auto path = std::filesystem::temp_directory_path() /
                ("sl_ads_one_bad_" + std::to_string(::getpid()) + ".toml");
    {
        std::ofstream out(path);
        out << "[display]\napp_id = \"app-1\"\n[display.simulation]\nshow_seconds = "
               "-3\nload_seconds = 2.5\n";
    }
    auto file = Settings::Load(path);
    std::filesystem::remove(path);
    ASSERT_TRUE(file.ok()) << file.error();
    std::vector<std::string> problems;
    AdSettings s = AdSettings::FromKeepingGoodValues(file.value(), problems);
    EXPECT_EQ(s.display.appId, "app-1");
    EXPECT_EQ(s.display.simulation.loadSeconds, 2.5);
    // The default is read from a fresh object, so the test holds whatever that number is.
    EXPECT_EQ(s.display.simulation.showSeconds, AdSettings{}.display.simulation.showSeconds);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].find(".toml:4:16: ads setting 'display.simulation.show_seconds'"),
              std::string::npos)
        << problems[0];
}

TEST(AdSettingsTest, MissingKeysKeepTheirDefaults) {
    // An object with no keys at all stands for a file that sets nothing.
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
