#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include <engine/audio/AudioClip.h>

namespace sl::test {
namespace {

// The generated sounds in content/sounds (tools/soundgen): each loads, has the length it was
// made for, stays below full scale, and the loops meet themselves without a jump or a dip.
struct Expected {
    const char* file;
    double minSeconds, maxSeconds;
    bool loop;
};

constexpr Expected kSounds[] = {
    {"button_click.wav", 0.02, 0.2, false},  {"level_fail.wav", 1.0, 4.0, false},
    {"level_complete.wav", 1.0, 3.0, false}, {"game_complete.wav", 2.0, 7.0, false},
    {"music_loop.wav", 20.0, 30.0, true},    {"engine_loop.wav", 0.25, 3.0, true},
    {"coin.wav", 0.2, 1.5, false},           {"jump_whoosh.wav", 0.3, 1.5, false},
    {"car_reset.wav", 0.4, 1.5, false},
};

double Rms(const AudioClip& c, size_t from, size_t count) {
    double sum = 0;
    for (size_t i = from; i < from + count; ++i)
        sum += static_cast<double>(c.Sample(i)) * c.Sample(i);
    return std::sqrt(sum / static_cast<double>(count));
}

TEST(ContentSounds, GeneratedSoundsLoadFitTheirLengthsAndDoNotClip) {
    for (const Expected& e : kSounds) {
        auto path = std::filesystem::path(STUNTLINE_SOURCE_DIR) / "content/sounds" / e.file;
        auto clip = AudioClip::FromFile(path);
        ASSERT_TRUE(clip) << e.file << ": " << clip.error();
        const AudioClip& c = *clip.value();
        EXPECT_EQ(c.channels(), 1) << e.file;
        EXPECT_GE(c.length(), e.minSeconds) << e.file;
        EXPECT_LE(c.length(), e.maxSeconds) << e.file;
        EXPECT_LT(c.Peak(), 0.99f) << e.file << " clips";
        EXPECT_GT(c.Peak(), 0.3f) << e.file << " is too quiet";
        EXPECT_LE(std::filesystem::file_size(path), 1'500'000u) << e.file;
    }
}

TEST(ContentSounds, LoopsHaveNoSeam) {
    for (const Expected& e : kSounds) {
        if (!e.loop)
            continue;
        auto clip = AudioClip::FromFile(std::filesystem::path(STUNTLINE_SOURCE_DIR) /
                                        "content/sounds" / e.file);
        ASSERT_TRUE(clip) << e.file;
        const AudioClip& c = *clip.value();
        EXPECT_TRUE(c.madeAsLoop())
            << e.file << " lacks the loop mark, so it is resampled with a seam";
        std::vector<float> steps;
        for (size_t i = 1; i < c.frames(); ++i)
            steps.push_back(std::fabs(c.Sample(i) - c.Sample(i - 1)));
        std::sort(steps.begin(), steps.end());
        float typicalLargeStep = steps[steps.size() * 999 / 1000];
        float seam = std::fabs(c.Sample(0) - c.Sample(c.frames() - 1));
        EXPECT_LE(seam, typicalLargeStep) << e.file << ": the end does not meet the start";
        // No fade at either side of the seam: the level in the quarter second before it matches
        // the level after it (long enough to hold a beat on each side).
        const size_t window = AudioClip::kMixRate / 4;
        double before = Rms(c, c.frames() - window, window), after = Rms(c, 0, window);
        EXPECT_GT(before, 0.02) << e.file;
        EXPECT_NEAR(before / after, 1.0, 0.6) << e.file;
    }
}

}  // namespace
}  // namespace sl::test
