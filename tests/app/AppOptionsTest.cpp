/*
 * Covers the frame size from the text that names it to the pixels that are saved. One test feeds a
 * table of strings to the parser; the other runs the whole app offscreen with a size already set
 * and measures the screenshot it leaves.
 */
#include <app/App.h>

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include <engine/core/Log.h>
#include <engine/render/Image.h>

namespace sl {
namespace {

TEST(FrameSize, ParsesWidthByHeightAndRefusesAnythingElse) {
    struct Case {
        const char* text;
        int width, height;  // 0: an error
    };
    const Case cases[] = {
        {"1920x1080", 1920, 1080},
        {"2340X1080", 2340, 1080},  // either case of x
        {"16x16", 16, 16},          // the smallest
        {"16384x16384", 16384, 16384},
        {"15x100", 0, 0},  // too small to lay out a screen
        {"16385x100", 0, 0},
        {"1920", 0, 0},
        {"1920x", 0, 0},
        {"x1080", 0, 0},
        {"-1920x1080", 0, 0},
        {"1920x1080x3", 0, 0},
        {" 1920x1080", 0, 0},
        {"99999999999x1", 0, 0},  // no overflow into a valid size
        {"", 0, 0},
    };
    for (const Case& c : cases) {
        auto size = ParseFrameSize(c.text);
        // Only the width tells the two kinds of row apart, so a row that expects an error must
        // have 0 there. The error text has to name the expected form.
        if (c.width == 0) {
            ASSERT_FALSE(size) << c.text;
            EXPECT_NE(size.error().find("WIDTHxHEIGHT"), std::string::npos) << size.error();
        } else {
            ASSERT_TRUE(size) << c.text << ": " << size.error();
            EXPECT_EQ(size.value(), std::make_pair(c.width, c.height)) << c.text;
        }
    }
}

TEST(FrameSize, AnOffscreenRunDrawsAndSavesFramesOfTheSizeAsked) {
    SetLogPrinting(false);
    const auto dir =
        std::filesystem::temp_directory_path() / ("stuntline-size-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    AppOptions options;
    options.backend = Backend::Offscreen;
    options.contentDir = std::filesystem::path(STUNTLINE_SOURCE_DIR) / "tests/app/content";
    options.savePath = dir / "save.db";
    options.screenshot = dir / "shot.png";
    options.screenshotFrame = 2;
    // Given as a finished pair, so this test does not depend on the parser.
    options.size = std::make_pair(640, 360);
    const int code = RunApp(options);
    // Exit code 2 is taken to mean that offscreen rendering is unavailable and skips the test; any
    // other nonzero code fails it below.
    if (code == 2)
        GTEST_SKIP() << "no offscreen rendering on this machine";
    ASSERT_EQ(code, 0);
    auto image = Image::LoadPng(options.screenshot->string());
    ASSERT_TRUE(image) << image.error();
    EXPECT_EQ(image.value().width(), 640);
    EXPECT_EQ(image.value().height(), 360);
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace sl
