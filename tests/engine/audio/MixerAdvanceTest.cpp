// Advancing the mixer without making samples must end every voice in the same block, in the same
// order and for the same reason as mixing it does: headless runs rely on it for their records.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <engine/audio/internal/Mixer.h>

namespace sl::audio_detail {
namespace {

// One command and the block it goes in front of. Steps for the same block are applied in list
// order, while the list as a whole need not be sorted by block.
struct Step {
    int block;  // before this block is made
    MixCommand command;
};

// The command carries a bare pointer into the vector, so the clip must outlive the mixer that
// plays it; a temporary would not do.
MixCommand Play(uint32_t voice, uint32_t source, const std::vector<float>& clip, float pitch = 1.0f,
                bool loop = false, int priority = 128) {
    MixCommand c;
    c.kind = MixCommand::Kind::Play;
    c.voice = voice;
    c.source = source;
    c.clip = {clip.data(), clip.size(), 1};
    c.pitch = pitch;
    c.loop = loop;
    c.priority = priority;
    return c;
}
MixCommand Stop(uint32_t voice) {
    MixCommand c;
    c.kind = MixCommand::Kind::StopVoice;
    c.voice = voice;
    return c;
}
// Volume and pitch travel together: a call that leaves the pitch out sends 1.0, not the pitch the
// voice was started with.
MixCommand Volume(uint32_t source, float volume, float pitch = 1.0f) {
    MixCommand c;
    c.kind = MixCommand::Kind::SetSource;
    c.source = source;
    c.volume = volume;
    c.pitch = pitch;
    return c;
}
MixCommand Pause(uint32_t source, bool paused) {
    MixCommand c;
    c.kind = MixCommand::Kind::PauseSource;
    c.source = source;
    c.paused = paused;
    return c;
}
MixCommand Master(float volume, bool paused) {
    MixCommand c;
    c.kind = MixCommand::Kind::SetMaster;
    c.volume = volume;
    c.paused = paused;
    return c;
}

// "block:voice:reason" for every end, in order.
std::vector<std::string> Ends(bool mix, const std::vector<Step>& steps, size_t blockFrames,
                              int blocks, int maxVoices = 4, int declick = 64) {
    Mixer mixer(maxVoices, declick);
    // Render writes two samples for each frame.
    std::vector<float> out(blockFrames * 2);
    std::vector<std::string> ends;
    for (int b = 0; b < blocks; ++b) {
        // The whole list is scanned for each block. In the pause case below, the pause for block 0
        // is listed after the one for block 1 yet is applied first: the voice is held through
        // blocks 0 to 4, then plays 800 of its 1000 frames in block 5 and ends in block 6.
        for (const Step& s : steps) {
            if (s.block == b)
                mixer.Apply(s.command);
        }
        if (mix) {
            mixer.Render(out.data(), blockFrames);
        } else {
            mixer.Advance(blockFrames);
        }
        // Read after the block is made, so ends brought on by the commands just applied and ends
        // inside the block itself carry the same block number.
        for (const MixEvent& e : mixer.events()) {
            ends.push_back(std::to_string(b) + ":" + std::to_string(e.voice) + ":" +
                           std::to_string(static_cast<int>(e.reason)));
        }
        // Emptied for each block, so that an end is noted once, under the block it belongs to.
        mixer.events().clear();
    }
    return ends;
}

TEST(MixerAdvance, EndsMatchTheMixInBlockOrderAndReason) {
    // Declared ahead of the cases, whose commands point into these vectors. In blocks of 800, 1000
    // frames end 200 into the second block and 1600 end exactly with it.
    const std::vector<float> short1000(1000, 0.1f), exact1600(1600, 0.1f), long9000(9000, 0.1f),
        odd4321(4321, 0.1f), tiny(3, 0.1f);
    struct Case {
        const char* what;
        size_t blockFrames;
        std::vector<Step> steps;
        int maxVoices = 4;
    };
    // The default fade of 64 frames is longer than a block of 50, so those cases carry it across a
    // block edge. In the stop near the end, 19 blocks have used 950 of the 1000 frames: 50 are
    // left, and the clip runs out before the fade does.
    const std::vector<Case> cases = {
        {"a one-shot ending in the middle of a block", 800, {{0, Play(1, 1, short1000)}}},
        {"a clip ending exactly on a block boundary", 800, {{0, Play(1, 1, exact1600)}}},
        {"a clip shorter than one frame step at pitch 3", 800, {{2, Play(1, 1, tiny, 3.0f)}}},
        {"odd pitches, odd lengths",
         800,
         {{0, Play(1, 1, odd4321, 1.37f)},
          {1, Play(2, 2, long9000, 0.5f)},
          {1, Play(3, 3, odd4321, 2.9f)}}},
        {"a stop whose fade spans blocks of 50", 50, {{0, Play(1, 1, long9000)}, {3, Stop(1)}}},
        {"a stop near the end: the fade or the end, whichever comes first",
         50,
         {{0, Play(1, 1, short1000)}, {19, Stop(1)}}},
        {"a looping voice runs until stopped",
         800,
         {{0, Play(1, 1, odd4321, 1.1f, true)}, {30, Stop(1)}}},
        {"a volume ramp, then the end",
         50,
         {{0, Play(1, 1, short1000)}, {2, Volume(1, 0.3f, 1.7f)}}},
        {"a pause holds the voice, the unpause lets it end later",
         800,
         {{0, Play(1, 1, short1000)},
          {1, Pause(1, true)},
          {0, Pause(1, true)},
          {5, Pause(1, false)}}},
        {"a master pause ends fading voices at once",
         50,
         {{0, Play(1, 1, long9000)},
          {2, Stop(1)},
          {2, Master(1.0f, true)},
          {4, Master(0.5f, false)},
          {4, Play(2, 2, short1000)}}},
        {"stealing and refusal with two voices",
         800,
         {{0, Play(1, 1, long9000, 1.0f, true, 128)},
          {0, Play(2, 2, long9000, 1.0f, true, 10)},
          {1, Play(3, 3, short1000, 1.0f, false, 5)},
          {1, Play(4, 4, short1000, 1.0f, false, 200)},
          {3, Play(5, 5, odd4321, 0.8f, false, 1)}},
         2},
    };
    // 40 blocks leave room for the slowest clip: 9000 frames at pitch 0.5 take 18000 output
    // frames, or 22.5 blocks of 800, counted from block 1.
    for (const Case& c : cases) {
        auto mixed = Ends(true, c.steps, c.blockFrames, 40, c.maxVoices);
        auto advanced = Ends(false, c.steps, c.blockFrames, 40, c.maxVoices);
        // Two empty lists would pass the comparison below without showing anything.
        EXPECT_FALSE(mixed.empty()) << c.what;  // every case ends something
        EXPECT_EQ(advanced, mixed) << c.what;
    }
}

// A voice given only its clip's length (a backend that keeps time without samples) ends where a
// voice with the samples ends, mixed or advanced, and a mix of it is silence.
TEST(MixerAdvance, AVoiceWithoutSamplesKeepsTheClipsTime) {
    const std::vector<float> clip(3000, 0.5f);
    // In blocks of 512 the 3000 frames end in block 5 at pitch 1 (3000 / 512 = 5.9), in block 11
    // at 0.5 and in block 3 at 1.75. The stop comes after 1024 output frames, ahead of all three
    // ends.
    for (float pitch : {1.0f, 0.5f, 1.75f}) {
        MixCommand withSamples = Play(1, 1, clip, pitch);
        MixCommand lengthOnly = withSamples;
        // Only the pointer goes; the frame count stays, and the voice keeps time by it.
        lengthOnly.clip.data = nullptr;
        const std::vector<Step> heard = {{0, withSamples}, {2, Stop(1)}};
        const std::vector<Step> timed = {{0, lengthOnly}, {2, Stop(1)}};
        const std::vector<Step> heardToEnd = {{0, withSamples}};
        const std::vector<Step> timedToEnd = {{0, lengthOnly}};
        EXPECT_EQ(Ends(true, timed, 512, 30), Ends(true, heard, 512, 30)) << pitch;
        EXPECT_EQ(Ends(false, timedToEnd, 512, 30), Ends(true, heardToEnd, 512, 30)) << pitch;
        EXPECT_EQ(Ends(true, timedToEnd, 512, 30), Ends(true, heardToEnd, 512, 30)) << pitch;
        EXPECT_FALSE(Ends(true, timedToEnd, 512, 30).empty()) << "the clip ends";
    }
    Mixer mixer(4, 64);
    MixCommand silent = Play(1, 1, clip);
    silent.clip.data = nullptr;
    mixer.Apply(silent);
    // Filled with ones, so the zeros found below must have been written by Render.
    std::vector<float> out(512 * 2, 1.0f);
    mixer.Render(out.data(), 512);
    for (float s : out) ASSERT_EQ(s, 0.0f);
}

TEST(MixerAdvance, WithoutADeclickStopsEndInTheSameBlock) {
    const std::vector<float> clip(5000, 0.1f);
    // Voice 1 has clip left for more than six blocks, so the stop comes well before its natural
    // end. Voice 2 takes 5000 / 1.25 = 4000 output frames, five whole blocks, and so ends on a
    // block edge.
    std::vector<Step> steps = {{0, Play(1, 1, clip)}, {1, Play(2, 2, clip, 1.25f)}, {2, Stop(1)}};
    EXPECT_EQ(Ends(false, steps, 800, 12, 4, 0), Ends(true, steps, 800, 12, 4, 0));
}

}  // namespace
}  // namespace sl::audio_detail
