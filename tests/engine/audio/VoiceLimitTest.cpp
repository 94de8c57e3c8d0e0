#include <gtest/gtest.h>

#include "AudioRig.h"

namespace sl::test {
namespace {

AudioSettings TwoVoices() {
    AudioSettings s = RecordingSettings();
    s.maxVoices = 2;
    return s;
}

AudioStopReason ReasonOf(AudioRig& rig, const char* clip) {
    auto plays = rig.rec().PlaysOf(clip);
    EXPECT_EQ(plays.size(), 1u) << clip;
    return plays.empty() ? AudioStopReason::None : plays[0]->stopReason;
}

TEST(AudioVoices, WhenVoicesRunOutTheLeastImportantIsDropped) {
    AudioRig rig(TwoVoices());
    auto start = [&](const char* name, int priority, float level) {
        AudioSource* s = rig.Source(name, priority);
        s->clip = Constant(level, 0.05, name);
        s->loop = true;
        s->Play();
        rig.Frames(1);
        return s;
    };
    AudioSource* music = start("music", 128, 0.01f);
    AudioSource* engine = start("engine", 10, 0.02f);

    // More important than the music: the music goes.
    AudioSource* fanfare = start("fanfare", 5, 0.04f);
    EXPECT_EQ(ReasonOf(rig, "music"), AudioStopReason::Stolen);
    EXPECT_FALSE(music->isPlaying());
    EXPECT_TRUE(engine->isPlaying());
    EXPECT_TRUE(fanfare->isPlaying());

    // Less important than everything playing: the newcomer is refused, nothing is cut.
    start("ambience", 200, 0.08f);
    EXPECT_EQ(ReasonOf(rig, "ambience"), AudioStopReason::Refused);

    // As important as the least important one: equals never cut each other.
    start("horn", 10, 0.16f);
    EXPECT_EQ(ReasonOf(rig, "horn"), AudioStopReason::Refused);
    EXPECT_EQ(ReasonOf(rig, "engine"), AudioStopReason::None);

    rig.Frames(2);
    // Only the engine and the fanfare are heard.
    EXPECT_NEAR(rig.rec().Mean(AudioRig::At(6), kBlock), 0.06f, 1e-6);
    EXPECT_EQ(rig.audio.liveVoiceCount(), 2);
}

TEST(AudioVoices, AmongEquallyUnimportantVoicesTheOldestGoes) {
    AudioRig rig(TwoVoices());
    AudioSource* s = rig.Source("Sound", 100);
    s->PlayOneShot(Constant(0.1f, 1.0, "first"));
    rig.Frames(1);
    s->PlayOneShot(Constant(0.1f, 1.0, "second"));
    rig.Frames(1);
    AudioSource* important = rig.Source("ui", 1);
    important->PlayOneShot(Constant(0.1f, 1.0, "click"));
    rig.Frames(1);
    EXPECT_EQ(ReasonOf(rig, "first"), AudioStopReason::Stolen);
    EXPECT_EQ(ReasonOf(rig, "second"), AudioStopReason::None);
    EXPECT_EQ(ReasonOf(rig, "click"), AudioStopReason::None);
}

TEST(AudioVoices, AFreedVoiceIsUsedAgainAndFadingVoicesDoNotCount) {
    AudioRig rig(TwoVoices());
    AudioSource* a = rig.Source("a");
    AudioSource* b = rig.Source("b");
    a->clip = Constant(0.1f, 1.0, "a1");
    b->clip = Constant(0.1f, 1.0, "b1");
    a->Play();
    b->Play();
    rig.Frames(1);
    // A restart frees the old voice's place in the same frame, though it still fades out.
    a->clip = Constant(0.1f, 1.0, "a2");
    a->Play();
    rig.Frames(1);
    EXPECT_EQ(ReasonOf(rig, "a1"), AudioStopReason::Stopped);
    EXPECT_EQ(ReasonOf(rig, "a2"), AudioStopReason::None);
    EXPECT_EQ(ReasonOf(rig, "b1"), AudioStopReason::None);

    // Many restarts in a row never run the mixer out of places.
    for (int i = 0; i < 20; ++i) {
        a->Play();
        b->Play();
        rig.Frames(1);
    }
    EXPECT_EQ(rig.rec().playingCount(), 2);
    for (const AudioPlay& p : rig.rec().plays()) {
        EXPECT_NE(p.stopReason, AudioStopReason::Refused);
        EXPECT_NE(p.stopReason, AudioStopReason::Stolen);
    }
}

TEST(AudioVoices, PriorityIsClampedToItsRange) {
    struct Case {
        int priority, expected;
    };
    for (Case c : {Case{-5, 0}, Case{0, 0}, Case{256, 256}, Case{1000, 256}}) {
        AudioRig rig;
        AudioSource* s = rig.Source("s", c.priority);
        s->PlayOneShot(Constant(0.1f, 0.1, "x"));
        rig.Frames(1);
        EXPECT_EQ(rig.rec().plays()[0].priority, c.expected) << c.priority;
    }
}

}  // namespace
}  // namespace sl::test
