/*
 * Checks that sound data in memory or on disk becomes a clip at the 48 kHz mix rate with the right
 * level, pitch, length and channels, and that damaged data gives an error instead. WAV input is
 * assembled byte by byte at known offsets, so a test can patch one header field and leave the rest
 * intact; Vorbis input comes from small data files. Frame counts are compared after conversion, so
 * 2205 frames at 22050 Hz are expected as 4800. The last two tests load through an engine's asset
 * registry and depend on the order in which engine, audio system and clip are set up.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <random>

#include <unistd.h>

#include <engine/audio/AudioClip.h>
#include <engine/audio/AudioSystem.h>
#include <engine/audio/internal/Decode.h>
#include <engine/core/Assets.h>
#include <engine/core/Engine.h>
#include <tests/support/Registration.h>
#include <tests/support/WorkerHold.h>

namespace sl::test {
namespace {

namespace fs = std::filesystem;

// The test tables fill this by position, as in {1, 16, 2, 44100, true}, so the order of the fields
// must not change.
struct WavSpec {
    uint16_t format = 1;  // 1 PCM, 3 float
    uint16_t bits = 16;
    uint16_t channels = 1;
    uint32_t rate = 48000;
    bool extensible = false;
};

// Appends the low 16 bits, low byte first, and drops anything above them. WAV numbers are
// little-endian, and shifting gives that order on any host.
void Put16(std::vector<uint8_t>& b, uint32_t v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}
void Put32(std::vector<uint8_t>& b, uint32_t v) {
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}
// Reads exactly four bytes, so a three-letter literal also contributes its terminating zero. The
// skipped chunk in the WAV builder relies on this.
void PutTag(std::vector<uint8_t>& b, const char* tag) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(tag[i]));
}

// A WAV file of `frames` frames whose channel c holds the constant values[c].
std::vector<uint8_t> Wav(const WavSpec& spec, size_t frames, std::vector<double> values) {
    // The samples are built first because the header in front of them has to state their size.
    std::vector<uint8_t> data;
    for (size_t f = 0; f < frames; ++f) {
        for (uint16_t c = 0; c < spec.channels; ++c) {
            // With fewer values than channels the values repeat; an empty list would divide by
            // zero here.
            double v = values[c % values.size()];
            if (spec.format == 3 && spec.bits == 32) {
                float x = static_cast<float>(v);
                uint32_t u;
                std::memcpy(&u, &x, 4);
                Put32(data, u);
            } else if (spec.format == 3) {
                // The double's bits go out as two 32-bit halves, low half first, which together
                // make one little-endian 64-bit value.
                uint64_t u;
                std::memcpy(&u, &v, 8);
                Put32(data, static_cast<uint32_t>(u));
                Put32(data, static_cast<uint32_t>(u >> 32));
            } else if (spec.bits == 8) {
                // 8-bit WAV samples are unsigned with silence at 128, so 0.5 is stored as 192. A
                // value of 1.0 would give 256 and wrap to 0, so integer formats need values below
                // full scale.
                data.push_back(static_cast<uint8_t>(std::lround(v * 128 + 128)));
            } else {
                // Wider integers are signed, and the low bytes of the 64-bit value are already the
                // sample in two's complement. In 24 bits, -0.75 becomes -6291456, stored as 00 00
                // A0.
                auto x = static_cast<int64_t>(std::llround(v * std::pow(2.0, spec.bits - 1)));
                for (int byte = 0; byte < spec.bits / 8; ++byte)
                    data.push_back(static_cast<uint8_t>(x >> (8 * byte)));
            }
        }
    }
    std::vector<uint8_t> fmt;
    // The extensible form puts a marker code here and gives the real format in the extension
    // appended below.
    Put16(fmt, spec.extensible ? 0xFFFE : spec.format);
    Put16(fmt, spec.channels);
    Put32(fmt, spec.rate);
    Put32(fmt, spec.rate * spec.channels * spec.bits / 8);
    Put16(fmt, spec.channels * spec.bits / 8);
    Put16(fmt, spec.bits);
    if (spec.extensible) {
        // The extension's size, not counting this field itself: 2 bytes of valid bits, 4 of
        // channel mask, 2 of format code and 14 for the rest of the id make 22.
        Put16(fmt, 22);
        Put16(fmt, spec.bits);
        Put32(fmt, spec.channels == 2 ? 3 : 4);
        Put16(fmt, spec.format);  // the sub-format id starts with the format code
        const uint8_t rest[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                  0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
        fmt.insert(fmt.end(), rest, rest + 14);
    }
    // For a plain 16-byte format body the layout is fixed: RIFF size at 4, "WAVE" at 8, the
    // skipped chunk at 12, "fmt " at 24, "data" at 48, its size at 52 and the first sample at 56.
    // The damage tests patch these offsets, so a change in this order breaks them.
    std::vector<uint8_t> out;
    PutTag(out, "RIFF");
    Put32(out, 0);
    PutTag(out, "WAVE");
    // A chunk the reader must skip, of odd size so that its pad byte matters.
    PutTag(out, "LIST");
    // The stated size is 3 but four bytes follow: the literal's terminator is the pad byte. A
    // reader that ignored padding would look for the next chunk one byte early.
    Put32(out, 3);
    PutTag(out, "abc");
    PutTag(out, "fmt ");
    Put32(out, static_cast<uint32_t>(fmt.size()));
    out.insert(out.end(), fmt.begin(), fmt.end());
    PutTag(out, "data");
    Put32(out, static_cast<uint32_t>(data.size()));
    out.insert(out.end(), data.begin(), data.end());
    // Known only once everything is appended, so the zero written earlier is overwritten. The size
    // leaves out the 8 bytes of the tag and the size field itself.
    uint32_t riff = static_cast<uint32_t>(out.size() - 8);
    std::memcpy(&out[4], &riff, 4);
    return out;
}

// Zero crossings upwards per second, on channel `channel` of the middle of the clip.
double Frequency(const AudioClip& clip, int channel) {
    // An eighth is left out at each end, so that effects of resampling or encoding near the edges
    // do not count as crossings.
    size_t from = clip.frames() / 8, to = clip.frames() - clip.frames() / 8;
    int ups = 0;
    size_t first = 0, last = 0;
    for (size_t i = from + 1; i < to; ++i) {
        if (clip.Sample(i - 1, channel) < 0 && clip.Sample(i, channel) >= 0) {
            if (ups == 0)
                first = i;
            last = i;
            ++ups;
        }
    }
    // From the first to the last crossing there are ups - 1 whole periods, so the part periods
    // outside them add no error. At 440 Hz a period is about 109.1 frames, and 11 crossings span
    // about 1091 frames: 10 * 48000 / 1091 is about 440. Fewer than two crossings give 0.
    return ups > 1 ? (ups - 1) * static_cast<double>(AudioClip::kMixRate) /
                         static_cast<double>(last - first)
                   : 0.0;
}

TEST(AudioClip, LoadsEveryWavEncodingAtTheMixRate) {
    struct Case {
        const char* what;
        WavSpec spec;
        std::vector<double> values;
        std::vector<float> expected;  // per channel, in the middle of the clip
    };
    const Case cases[] = {
        {"8-bit unsigned mono", {1, 8, 1, 48000}, {0.5}, {0.5f}},
        {"16-bit stereo keeps left and right apart",
         {1, 16, 2, 48000},
         {0.5, -0.25},
         {0.5f, -0.25f}},
        {"24-bit mono", {1, 24, 1, 48000}, {-0.75}, {-0.75f}},
        {"32-bit integer mono", {1, 32, 1, 48000}, {0.125}, {0.125f}},
        {"float mono at 24 kHz is resampled", {3, 32, 1, 24000}, {0.25}, {0.25f}},
        {"double-precision float", {3, 64, 1, 48000}, {-0.5}, {-0.5f}},
        {"extensible 16-bit stereo at 44.1 kHz", {1, 16, 2, 44100, true}, {0.3, 0.6}, {0.3f, 0.6f}},
        {"22.05 kHz mono", {1, 16, 1, 22050}, {0.4}, {0.4f}},
        {"float above full scale is clamped", {3, 32, 1, 48000}, {3.0}, {1.0f}},
    };
    // A constant signal should stay constant through resampling, so one sample from the middle is
    // enough to check the level. The tolerance covers rounding to integers: 0.3 in 16 bits is
    // stored as 9830 / 32768, about 0.29999.
    for (const Case& c : cases) {
        const size_t frames = c.spec.rate / 10;  // 0.1 s
        auto clip = AudioClip::FromMemory(Wav(c.spec, frames, c.values), c.what);
        ASSERT_TRUE(clip) << c.what << ": " << clip.error();
        EXPECT_EQ(clip.value()->channels(), c.spec.channels) << c.what;
        EXPECT_EQ(clip.value()->sourceRate(), static_cast<int>(c.spec.rate)) << c.what;
        EXPECT_NEAR(clip.value()->length(), 0.1, 1e-4) << c.what;
        for (int ch = 0; ch < c.spec.channels; ++ch) {
            EXPECT_NEAR(clip.value()->Sample(clip.value()->frames() / 2, ch), c.expected[ch], 1e-3)
                << c.what << " channel " << ch;
        }
    }
}

TEST(AudioClip, RejectsDamagedWavFilesWithAMessage) {
    auto good = Wav({1, 16, 1, 48000}, 100, {0.5});
    // Returns a patched copy and leaves the good file as it was for the next case. The copy does
    // not grow, so the patch must fit inside the file, which is 256 bytes long: 56 of header and
    // 200 of samples.
    auto with = [&](size_t at, std::vector<uint8_t> bytes) {
        auto b = good;
        std::copy(bytes.begin(), bytes.end(), b.begin() + static_cast<long>(at));
        return b;
    };
    // Offsets in the file above: the "fmt " chunk header at 24, its body at 32, "data" at 48.
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    // Each patch aims at one field. Renaming a chunk keeps its size valid, so a reader can still
    // step over it and find the other chunks. The cut at 40 leaves 8 of the 16 format bytes, and a
    // block size of 7 contradicts the 2 bytes that one 16-bit mono frame takes.
    const Case cases[] = {
        {"empty", {}},
        {"only the RIFF tag", {'R', 'I', 'F', 'F'}},
        {"not WAVE", with(8, {'A', 'V', 'I', ' '})},
        {"no format chunk", with(24, {'j', 'u', 'n', 'k'})},
        {"no data chunk", with(48, {'j', 'u', 'n', 'k'})},
        {"format chunk cut short", {good.begin(), good.begin() + 40}},
        {"zero channels", with(34, {0, 0})},
        {"zero sample rate", with(36, {0, 0, 0, 0})},
        {"absurd sample rate", with(36, {0, 0, 0, 0x7F})},
        {"12-bit samples", with(46, {12, 0})},
        {"compressed format", with(32, {2, 0})},
        {"block size disagrees", with(44, {7, 0})},
        {"chunk size runs past the end", with(28, {0xFF, 0xFF, 0xFF, 0xFF})},
    };
    for (const Case& c : cases) {
        auto clip = AudioClip::FromMemory(c.bytes, c.what);
        ASSERT_FALSE(clip) << c.what;
        EXPECT_FALSE(clip.error().empty()) << c.what;
    }
}

// An oversized length is accepted for the sample data, while the same value in the format chunk is
// an error in the test above.
TEST(AudioClip, DataChunkLongerThanTheFileKeepsTheSamplesThatAreThere) {
    // Streaming writers leave the size unset; a half-written file must still play what it has.
    auto bytes = Wav({1, 16, 1, 48000}, 480, {0.5});
    const uint8_t unset[4] = {0xFF, 0xFF, 0xFF, 0xFF};
    std::memcpy(&bytes[52], unset, 4);
    // The 480 frames take 960 bytes. With one byte gone 959 remain, which is 479 whole frames, and
    // the odd byte has to be dropped.
    bytes.resize(bytes.size() - 1);  // and a half sample at the end
    auto clip = AudioClip::FromMemory(bytes, "streamed");
    ASSERT_TRUE(clip) << clip.error();
    EXPECT_EQ(clip.value()->frames(), 479u);
}

// The generator has a fixed seed, so a failing round fails again with the same bytes. Damaged
// input may load or be refused; the test demands only that decoding returns and that an accepted
// clip keeps its limits.
TEST(AudioClip, RandomlyDamagedFilesNeverCrashTheDecoder) {
    std::mt19937 rng(1234);
    const std::vector<std::vector<uint8_t>> seeds = {
        Wav({1, 16, 2, 44100}, 64, {0.5, -0.5}),
        Wav({3, 32, 1, 22050, true}, 64, {0.25}),
    };
    for (int round = 0; round < 3000; ++round) {
        auto bytes = seeds[round % seeds.size()];
        int edits = 1 + static_cast<int>(rng() % 6);
        for (int e = 0; e < edits; ++e) bytes[rng() % bytes.size()] = static_cast<uint8_t>(rng());
        // About a quarter of the files are also cut, possibly to nothing. This comes after the
        // edits because they take a remainder by the size, which must not be zero.
        if (rng() % 4 == 0)
            bytes.resize(rng() % bytes.size());
        auto clip = AudioClip::FromMemory(bytes, "fuzz");
        if (clip) {
            // Edits to the float seed can produce values far above full scale, so this also covers
            // the clamping.
            EXPECT_LE(clip.value()->Peak(), 1.0f);
            EXPECT_LE(clip.value()->channels(), 2);
        }
    }
}

fs::path DataFile(const char* name) {
    return fs::path(STUNTLINE_SOURCE_DIR) / "tests/engine/audio/data" / name;
}

TEST(AudioClip, LoadsOggVorbis) {
    // Tiny files made by a standard Vorbis encoder: the decoder cannot write its own format.
    struct Case {
        const char* file;
        int channels;
        int rate;
        double seconds;
        std::vector<double> hz;  // per channel
    };
    // The stereo file has a different tone on each side, so swapped or mixed channels would show
    // up as a wrong frequency.
    const Case cases[] = {
        {"tone440_mono22k.ogg", 1, 22050, 0.25, {440}},
        {"tones_stereo44k.ogg", 2, 44100, 0.2, {440, 880}},
    };
    for (const Case& c : cases) {
        auto clip = AudioClip::FromFile(DataFile(c.file));
        ASSERT_TRUE(clip) << c.file << ": " << clip.error();
        const AudioClip& a = *clip.value();
        EXPECT_EQ(a.channels(), c.channels) << c.file;
        EXPECT_EQ(a.sourceRate(), c.rate) << c.file;
        EXPECT_NEAR(a.length(), c.seconds, 0.005) << c.file;
        // Vorbis is lossy, so the peak gets a wide margin, and the pitch is allowed 1 percent, or
        // 4.4 Hz at 440.
        EXPECT_NEAR(a.Peak(), 0.5f, 0.06f) << c.file;
        for (int ch = 0; ch < c.channels; ++ch) {
            EXPECT_NEAR(Frequency(a, ch), c.hz[ch], c.hz[ch] * 0.01) << c.file << " channel " << ch;
        }
    }
}

TEST(AudioClip, RejectsDamagedOgg) {
    std::ifstream in(DataFile("tone440_mono22k.ogg"), std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
    // A file that could not be opened reads as empty. This stops the test there, before a slice of
    // 40 bytes is taken from it.
    ASSERT_GT(bytes.size(), 200u);
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    std::vector<uint8_t> garbage(300, 0x5A);
    // The right tag at the front gets this past a check of the first four bytes, so the failure
    // has to come from parsing what follows.
    std::memcpy(garbage.data(), "OggS", 4);
    const Case cases[] = {
        {"headers cut short", {bytes.begin(), bytes.begin() + 40}},
        {"an OGG tag on garbage", garbage},
        {"neither WAV nor OGG", {'I', 'D', '3', 4, 0, 0}},
    };
    for (const Case& c : cases) {
        auto clip = AudioClip::FromMemory(c.bytes, c.what);
        EXPECT_FALSE(clip) << c.what;
    }
}

TEST(AudioClip, ResamplingKeepsPitchAndLevel) {
    struct Case {
        int rate;
        double hz;
    };
    // 44101 Hz has no small ratio to the mix rate and takes the general path.
    for (Case c : {Case{22050, 1000}, Case{32000, 3000}, Case{44100, 440}, Case{96000, 5000},
                   Case{44101, 700}}) {
        const size_t frames = static_cast<size_t>(c.rate) / 5;  // 0.2 s
        std::vector<float> s(frames);
        for (size_t i = 0; i < frames; ++i)
            s[i] = 0.5f * static_cast<float>(std::sin(2 * std::numbers::pi * c.hz * i / c.rate));
        auto clip = AudioClip::FromSamples(s, 1, c.rate, "sine");
        // The length is rounded to the nearest frame: 44101 / 5 gives 8820 frames, which scale to
        // 9599.78 and so must become 9600.
        EXPECT_EQ(clip->frames(), static_cast<size_t>(std::llround(frames * 48000.0 / c.rate)))
            << c.rate;
        EXPECT_NEAR(Frequency(*clip, 0), c.hz, c.hz * 0.005) << c.rate;
        // Only the middle half is searched, so any overshoot or fading at the ends does not affect
        // the level measured.
        float peak = 0;
        for (size_t i = clip->frames() / 4; i < clip->frames() * 3 / 4; ++i)
            peak = std::max(peak, std::fabs(clip->Sample(i)));
        EXPECT_NEAR(peak, 0.5f, 0.01f) << c.rate;
    }
}

// A clip tells its length before its samples are converted (the mixer's bookkeeping asks for it
// at once): that length must be what the conversion makes, for every path of it.
TEST(AudioClip, LengthKnownAheadIsTheConvertedLength) {
    for (int rate : {8000, 11025, 22050, 44100, 44101, 96000}) {
        for (size_t frames : {size_t{1}, size_t{7}, size_t{1000}, size_t{22051}}) {
            for (int channels : {1, 2}) {
                for (bool loop : {false, true}) {
                    std::vector<float> in(frames * static_cast<size_t>(channels), 0.25f);
                    const size_t made =
                        audio_detail::Resample(in, channels, rate, AudioClip::kMixRate, loop)
                            .size() /
                        static_cast<size_t>(channels);
                    // The predicted count and the count really produced must agree exactly, since
                    // a caller may act on the first before the second exists.
                    EXPECT_EQ(audio_detail::ResampledFrames(frames, rate, AudioClip::kMixRate),
                              made)
                        << rate << " Hz, " << frames << " frames, " << channels << " channels"
                        << (loop ? ", loop" : "");
                    auto clip = AudioClip::FromSamples(in, channels, rate, "ahead", loop);
                    EXPECT_EQ(clip->frames(), made);
                    // The index needs at least one frame, or made - 1 would wrap around. The
                    // tightest case is one frame at 96 kHz, which scales to half a frame and has
                    // to round up to 1.
                    EXPECT_NEAR(clip->Sample(made - 1, channels - 1), 0.25f, 0.02f)
                        << "the last frame counted holds a sample";
                }
            }
        }
    }
}

TEST(AudioClip, ResamplingDoesNotFadeTheEnds) {
    // A loop whose ends faded would tick at its seam every pass.
    std::vector<float> s(2205, 0.5f);
    auto clip = AudioClip::FromSamples(s, 1, 22050, "level");
    ASSERT_EQ(clip->frames(), 4800u);
    // The positions lie at both ends and in the middle. A filter that took the missing neighbours
    // beyond an end as silence would pull the first and last samples below 0.5.
    for (size_t i : {size_t{0}, size_t{1}, size_t{10}, size_t{2400}, size_t{4790}, size_t{4799}}) {
        EXPECT_NEAR(clip->Sample(i), 0.5f, 1e-4) << i;
    }
}

TEST(AudioClip, AWavMarkedAsAWholeLoopIsResampledWithoutASeam) {
    // 55 whole cycles of a sine in 2205 frames at 22.05 kHz, with a sampler chunk looping it all.
    const size_t frames = 2205;
    std::vector<uint8_t> pcm;
    for (size_t i = 0; i < frames; ++i) {
        Put16(pcm, static_cast<uint16_t>(static_cast<int16_t>(
                       std::lround(16000 * std::sin(2 * std::numbers::pi * 55 * i / frames)))));
    }
    auto make = [&](uint32_t loopEnd) {
        std::vector<uint8_t> b;
        PutTag(b, "RIFF");
        // The RIFF size stays 0 here and the file is still expected to load, so the reader must
        // not depend on it.
        Put32(b, 0);
        PutTag(b, "WAVE");
        PutTag(b, "fmt ");
        Put32(b, 16);
        for (uint32_t v : {1u, 1u}) Put16(b, v);
        Put32(b, 22050);
        Put32(b, 44100);
        Put16(b, 2);
        Put16(b, 16);
        PutTag(b, "data");
        Put32(b, static_cast<uint32_t>(pcm.size()));
        b.insert(b.end(), pcm.begin(), pcm.end());
        PutTag(b, "smpl");  // after the data, as many editors write it
        Put32(b, 60);
        // Fifteen 32-bit words make the 60 bytes stated above: nine of header, with the 1 as the
        // number of loops, then six for that loop. In those six, the third is the loop's start, 0,
        // and the fourth its end.
        for (uint32_t v : {0u, 0u, 45351u, 60u, 0u, 0u, 0u, 1u, 0u, 0u, 0u, 0u, loopEnd, 0u, 0u})
            Put32(b, v);
        return b;
    };
    // The loop's end names the last frame played, not the one after it, so a loop over all 2205
    // frames ends at 2204. The second file stops at 1102 and must not be marked.
    auto whole = AudioClip::FromMemory(make(frames - 1), "loop");
    auto part = AudioClip::FromMemory(make(frames / 2), "part loop");
    ASSERT_TRUE(whole) << whole.error();
    ASSERT_TRUE(part) << part.error();
    EXPECT_TRUE(whole.value()->madeAsLoop());
    EXPECT_FALSE(part.value()->madeAsLoop()) << "only a loop over the whole file counts";

    const AudioClip& c = *whole.value();
    ASSERT_EQ(c.frames(), 4800u);
    // Across the seam the wave goes on as it does everywhere else.
    for (size_t i : {size_t{4797}, size_t{4798}, size_t{4799}, size_t{0}, size_t{1}, size_t{2}}) {
        // The 55 cycles now fill 4800 frames, so frame 4800 would equal frame 0. Near the seam the
        // wave moves by about 0.035 per frame, from -0.035 at 4799 through 0 to 0.035 at 1, so the
        // 0.002 tolerance catches even a shift of one frame.
        double expected =
            16000.0 / 32768.0 * std::sin(2 * std::numbers::pi * 55 * static_cast<double>(i) / 4800);
        EXPECT_NEAR(c.Sample(i), expected, 2e-3) << i;
    }
}

TEST(AudioClip, LoadsThroughTheAssetRegistryOnceAndSharesIt) {
    fs::path dir = fs::temp_directory_path() / ("sl_audio_assets_" + std::to_string(::getpid()));
    fs::create_directories(dir / "sounds");
    {
        auto bytes = Wav({1, 16, 1, 22050}, 2205, {0.5});
        // The temporary stream is destroyed at the end of the statement, so the file is complete
        // before it is loaded.
        std::ofstream(dir / "sounds/click.wav", std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        std::ofstream(dir / "sounds/broken.wav", std::ios::binary) << "RIFF....WAVEnothing";
    }
    Engine engine{test::WithModules()};
    fs::path oldRoot = engine.assets().root();
    Engine::Current().assets().SetRoot(dir);
    auto a = Engine::Current().assets().Load<AudioClip>("sounds/click.wav");
    auto b = Engine::Current().assets().Load<AudioClip>("sounds/click.wav");
    auto broken = Engine::Current().assets().Load<AudioClip>("sounds/broken.wav");
    auto missing = Engine::Current().assets().Load<AudioClip>("sounds/none.wav");
    // The root is put back and the files are deleted before the first assertion, so a failure
    // leaves neither changed. The clips must therefore work without their files.
    Engine::Current().assets().SetRoot(oldRoot);
    fs::remove_all(dir);

    ASSERT_TRUE(a) << a.error();
    // Both loads must give the very same object, not two equal ones.
    EXPECT_EQ(a.value().get(), b.value().get());
    EXPECT_EQ(a.value()->name(), "sounds/click.wav");
    EXPECT_NEAR(a.value()->length(), 0.1, 1e-4);
    ASSERT_FALSE(broken);
    EXPECT_NE(broken.error().find("sounds/broken.wav"), std::string::npos) << broken.error();
    ASSERT_FALSE(missing);
    EXPECT_NE(missing.error().find("not found"), std::string::npos) << missing.error();
}

// A file's samples are converted ahead, on the engine's workers, only where the mixer will read
// them; a backend that keeps time from the clips' lengths leaves them to their first reader, and
// the samples read the same either way.
TEST(AudioClip, ConvertedAheadOnlyWhereTheMixerReadsThem) {
    fs::path dir = fs::temp_directory_path() / ("sl_audio_ahead_" + std::to_string(::getpid()));
    fs::create_directories(dir / "sounds");
    {
        auto bytes = Wav({1, 16, 1, 22050}, 2205, {0.5});
        std::ofstream(dir / "sounds/hum.wav", std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
    }
    struct Case {
        const char* what;
        AudioBackendKind backend;
        bool capture;
        bool ahead;
    };
    const Case cases[] = {
        {"a recording that mixes", AudioBackendKind::Recording, true, true},
        {"a recording of plays only", AudioBackendKind::Recording, false, false},
        {"silent", AudioBackendKind::Silent, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EngineSettings settings = test::WithModules();
        // With a single worker, holding it is enough to keep queued work from starting.
        settings.workerThreads = 1;
        settings.contentRoot = dir;
        Engine engine(settings);
        AudioSettings audioSettings;
        audioSettings.backend = c.backend;
        audioSettings.captureOutput = c.capture;
        // The audio system has to exist before the load, because its backend and capture setting
        // decide whether the clip is converted ahead.
        AudioSystem audio(engine, audioSettings);
        // Taken before the load, so that a conversion queued by it is still waiting when the queue
        // is counted. Otherwise the worker could finish first and the count would be 0 in every
        // case.
        WorkerHold hold(engine.workers());
        auto clip = engine.assets().Load<AudioClip>("sounds/hum.wav");
        ASSERT_TRUE(clip) << clip.error();
        EXPECT_EQ(engine.workers().queuedCount(), c.ahead ? 1u : 0u);
        // Must come before the samples are read, since a conversion that was queued ahead needs
        // the worker to run.
        hold.Release();
        EXPECT_EQ(clip.value()->frames(), 4800u);
        EXPECT_NEAR(clip.value()->Sample(2400), 0.5, 1e-3);
    }
    fs::remove_all(dir);
}

}  // namespace
}  // namespace sl::test
