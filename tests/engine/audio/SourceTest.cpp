/*
 * Drives audio sources through a recording rig and checks both what was heard and what was noted
 * about each play. A test sets up a source, plays it, runs engine frames and then reads the
 * samples and the play records. One engine frame makes one block of 800 sample frames at 48 kHz,
 * and At(n) is the first sample frame of engine frame n, counted from 1. Most clips hold one
 * constant level, so the mean of a stretch tells which voices were sounding in it.
 */
#include <gtest/gtest.h>

#include <engine/core/Object.h>
#include <engine/core/TypeRegistry.h>

#include <tests/support/Registration.h>
#include "AudioRig.h"

namespace sl::test {
namespace {

// Room for the fade that stops and volume changes get.
constexpr size_t kDeclick = 64;

// The first click fills sample frames 0 to 4800. The second starts one block later and fills 800
// to 5600, so the output steps through 0.2, 0.4, 0.2 and silence.
TEST(AudioSource, TwoOneShotsInQuickSuccessionBothSoundAndTheirMixIsTheSum) {
    AudioRig rig;
    auto click = Constant(0.2f, 0.1, "click");  // 4800 frames = 6 engine frames
    AudioSource* sound = rig.Source("Sound", 1);
    sound->PlayOneShot(click);
    rig.Frames(1);
    sound->PlayOneShot(click);
    EXPECT_TRUE(sound->isPlaying());
    rig.Frames(10);

    auto plays = rig.rec().PlaysOf("click");
    ASSERT_EQ(plays.size(), 2u);
    for (const AudioPlay* p : plays) {
        EXPECT_TRUE(p->oneShot);
        EXPECT_EQ(p->sourceName, "Sound");
        EXPECT_EQ(p->priority, 1);
        EXPECT_EQ(p->stopReason, AudioStopReason::Finished)
            << "the second play must not cut the first";
    }
    // A start is stamped with the time at which its first block begins, so the play made after one
    // frame reads 1/60.
    EXPECT_DOUBLE_EQ(plays[0]->startRealTime, 0.0);
    EXPECT_DOUBLE_EQ(plays[1]->startRealTime, 1.0 / 60);

    const auto& r = rig.rec();
    EXPECT_NEAR(r.Mean(0, kBlock), 0.2f, 1e-6);              // the first alone
    EXPECT_NEAR(r.Mean(kBlock, 4800 - kBlock), 0.4f, 1e-6);  // both together
    EXPECT_NEAR(r.Peak(kBlock, 4800 - kBlock), 0.4f, 1e-6);
    EXPECT_NEAR(r.Mean(4800, kBlock), 0.2f, 1e-6);       // the second's last frame
    EXPECT_EQ(r.Peak(4800 + kBlock, 2 * kBlock), 0.0f);  // then nothing
    EXPECT_FALSE(sound->isPlaying());
}

// Loop and shot are both 2400 frames long. The shot starts with the third block, so 0.1 + 0.25 =
// 0.35 is heard for 2400 frames and then the loop's 0.1 alone.
TEST(AudioSource, OneShotMixesWithTheMainVoiceWithoutCuttingIt) {
    AudioRig rig;
    AudioSource* s = rig.Source("music");
    s->clip = Constant(0.1f, 0.05, "loop");
    s->loop = true;
    s->Play();
    rig.Frames(2);
    s->PlayOneShot(Constant(0.25f, 0.05, "shot"));
    rig.Frames(10);

    ASSERT_EQ(rig.rec().PlaysOf("loop").size(), 1u);
    EXPECT_FALSE(rig.rec().PlaysOf("loop")[0]->stopped());
    ASSERT_EQ(rig.rec().PlaysOf("shot").size(), 1u);
    EXPECT_EQ(rig.rec().PlaysOf("shot")[0]->stopReason, AudioStopReason::Finished);
    EXPECT_NEAR(rig.rec().Mean(AudioRig::At(3), 2400), 0.35f, 1e-6);
    EXPECT_NEAR(rig.rec().Mean(AudioRig::At(3) + 2400, 4000), 0.1f, 1e-6);
    EXPECT_TRUE(s->isPlaying());
}

TEST(AudioSource, StoppedLoopingSourceIsSilentAfterwards) {
    AudioRig rig;
    AudioSource* s = rig.Source("loop");
    s->clip = Constant(0.3f, 0.03, "loop");  // shorter than the frames, so it wraps many times
    s->loop = true;
    s->Play();
    // Far longer than the test, so that only the stop can end it: Stop must silence one-shots as
    // well as the main voice.
    s->PlayOneShot(Constant(0.1f, 1.0, "long shot"));
    rig.Frames(5);
    EXPECT_NEAR(rig.rec().Mean(0, 5 * kBlock), 0.4f, 1e-6);
    EXPECT_TRUE(s->isPlaying());

    s->Stop();
    EXPECT_FALSE(s->isPlaying()) << "a stop reads as stopped at once";
    rig.Frames(5);
    // The sixth block opens with the fade, so the silence is measured from kDeclick frames into it
    // up to the end of the tenth.
    EXPECT_EQ(rig.rec().Peak(AudioRig::At(6) + kDeclick, 5 * kBlock - kDeclick), 0.0f);
    for (const AudioPlay& p : rig.rec().plays()) {
        EXPECT_EQ(p.stopReason, AudioStopReason::Stopped) << p.clipName;
        // Stop was called after five frames, but the end is stamped when the sixth is done, the
        // one that holds the fade.
        EXPECT_DOUBLE_EQ(p.stopRealTime, 6.0 / 60);
    }
    EXPECT_EQ(rig.audio.liveVoiceCount(), 0);
}

// Sample k of the ramp has the value k * step, so a single output sample tells how far into the
// clip the voice is.
TEST(AudioSource, PlayRestartsTheMainVoiceFromTheBeginning) {
    AudioRig rig;
    const float step = 0.5f / 48000;
    AudioSource* s = rig.Source("src");
    s->clip = Ramp(48000, step, "ramp");
    s->Play();
    rig.Frames(30);
    // The output holds two samples per frame, hence the factor 2. This is the last frame made so
    // far, number 23999, halfway through the clip.
    EXPECT_NEAR(rig.rec().output()[2 * (AudioRig::At(31) - 1)], (AudioRig::At(31) - 1) * step,
                1e-6);

    s->Play();
    rig.Frames(2);
    // After the old voice's fade the output is the clip from its first sample again.
    for (size_t k : {kDeclick, size_t{100}, size_t{1000}}) {
        EXPECT_NEAR(rig.rec().output()[2 * (AudioRig::At(31) + k)], static_cast<float>(k) * step,
                    1e-6)
            << k;
    }
    // The old voice had reached about 0.25 when it was cut, so any of it left after the fade would
    // have spoiled the values above.
    auto plays = rig.rec().PlaysOf("ramp");
    ASSERT_EQ(plays.size(), 2u);
    EXPECT_EQ(plays[0]->stopReason, AudioStopReason::Stopped);
    EXPECT_FALSE(plays[1]->stopped());
    EXPECT_TRUE(s->isPlaying());
}

// The tone's 0.4 is multiplied by the source volume, the one-shot scale and the listener volume:
// with both of the first two at 0.5 it comes to 0.4 * 0.5 * 0.5 = 0.1.
TEST(AudioSource, VolumeScalesTheOutput) {
    struct Case {
        float sourceVolume, oneShotScale, listener;
        bool mute;
        float expected;
        const char* what;
    };
    const Case cases[] = {
        {1.0f, 1.0f, 1.0f, false, 0.4f, "full volume"},
        {0.5f, 1.0f, 1.0f, false, 0.2f, "source volume"},
        {1.0f, 0.25f, 1.0f, false, 0.1f, "one-shot volume scale"},
        {0.5f, 0.5f, 1.0f, false, 0.1f, "both multiply"},
        {1.0f, 1.0f, 0.5f, false, 0.2f, "listener volume"},
        {1.0f, 1.0f, 0.0f, false, 0.0f, "listener volume 0 silences"},
        {0.0f, 1.0f, 1.0f, false, 0.0f, "source volume 0"},
        {1.0f, 1.0f, 1.0f, true, 0.0f, "mute"},
        {7.0f, 1.0f, 1.0f, false, 0.4f, "volume above 1 is clamped"},
    };
    for (const Case& c : cases) {
        // A new rig for each case, since the listener volume belongs to the engine and would carry
        // over to the next one.
        AudioRig rig;
        AudioListener::SetVolume(rig.engine, c.listener);
        AudioSource* s = rig.Source("src");
        s->volume = c.sourceVolume;
        s->mute = c.mute;
        s->PlayOneShot(Constant(0.4f, 0.5, "tone"), c.oneShotScale);
        rig.Frames(4);
        EXPECT_NEAR(rig.rec().Mean(kBlock, 2 * kBlock), c.expected, 1e-6) << c.what;
        EXPECT_EQ(rig.rec().plays().size(), 1u) << c.what << ": silent plays are still plays";
    }
}

// A change of volume is ramped over the start of the next block, so each check begins kDeclick
// frames after the change.
TEST(AudioSource, VolumeAndListenerChangesApplyWhilePlaying) {
    AudioRig rig;
    AudioSource* s = rig.Source("src");
    s->clip = Constant(0.4f, 0.1, "loop");
    s->loop = true;
    s->Play();
    rig.Frames(2);
    s->volume = 0.5f;
    rig.Frames(2);
    EXPECT_NEAR(rig.rec().Mean(AudioRig::At(3) + kDeclick, kBlock), 0.2f, 1e-6);
    AudioListener::SetVolume(rig.engine, 0.0f);
    rig.Frames(2);
    EXPECT_EQ(rig.rec().Peak(AudioRig::At(5) + kDeclick, 2 * kBlock - kDeclick), 0.0f);
    EXPECT_TRUE(s->isPlaying()) << "a silent listener does not stop anything";
    AudioListener::SetVolume(rig.engine, 1.0f);
    rig.Frames(2);
    // The loop ran on unheard, so it is back at 0.4 * 0.5 = 0.2 without another Play.
    EXPECT_NEAR(rig.rec().Mean(AudioRig::At(7) + kDeclick, kBlock), 0.2f, 1e-6);
}

TEST(AudioSource, MissingClipPlaysNothingAndLogsNoError) {
    // Set up before the rig, so that messages logged while the rig is built are caught too.
    LogCapture log;
    AudioRig rig;
    AudioSource* s = rig.Source("src");
    s->Play();
    s->PlayOneShot(nullptr);
    s->PlayOneShot(nullptr, 0.5f);
    // Added to an active object, so it tries to play before a clip could be given to it.
    auto* awake =
        rig.engine.CreateObject("awake")->AddComponent<AudioSource>();  // plays on awake, no clip
    rig.Frames(3);
    EXPECT_TRUE(rig.rec().plays().empty());
    EXPECT_EQ(rig.rec().Peak(0, rig.rec().outputFrames()), 0.0f);
    EXPECT_FALSE(s->isPlaying());
    EXPECT_FALSE(awake->isPlaying());
    for (const LogLine& line : log.Lines()) {
        // Lower levels are allowed: a missing clip may be mentioned, but not as a warning or an
        // error.
        EXPECT_LT(line.level, LogLevel::Warning) << line.message;
    }
}

TEST(AudioSource, WithoutAnAudioSystemEverythingIsSilentAndSafe) {
    // A bare engine with the modules registered but no audio system, unlike the rig used
    // elsewhere.
    Engine engine{sl::test::WithModules()};
    auto* s = engine.CreateObject("src")->AddComponent<AudioSource>();
    s->clip = Constant(0.5f, 0.1);
    s->Play();
    s->PlayOneShot(s->clip);
    s->Pause();
    s->UnPause();
    engine.RunFrames(2);
    // Play was called with a clip set, yet nothing is there to play it, so the source must not
    // claim to be playing.
    EXPECT_FALSE(s->isPlaying());
    s->Stop();
}

// The clip's 4800 frames are used up at the rate of the pitch: 4800 / 2 = 2400 output frames make
// 3 blocks, 4800 / 0.5 = 9600 make 12.
TEST(AudioSource, ClipEndsOnItsOwnAfterItsLengthAndPitchChangesTheSpeed) {
    struct Case {
        float pitch;
        int framesUntilEnd;  // engine frames of 1/60 s
    };
    // A 0.1 s clip: 6 frames at normal speed, 3 at double speed, 12 at half speed.
    for (Case c : {Case{1.0f, 6}, Case{2.0f, 3}, Case{0.5f, 12}}) {
        AudioRig rig;
        AudioSource* s = rig.Source("src");
        s->clip = Constant(0.2f, 0.1, "clip");
        s->pitch = c.pitch;
        s->Play();
        // One frame short of the end, so that the pair of checks pins the end to a single frame.
        rig.Frames(c.framesUntilEnd - 1);
        EXPECT_TRUE(s->isPlaying()) << c.pitch;
        rig.Frames(1);
        EXPECT_FALSE(s->isPlaying()) << c.pitch;
        ASSERT_EQ(rig.rec().plays().size(), 1u);
        EXPECT_EQ(rig.rec().plays()[0].stopReason, AudioStopReason::Finished);
        // An end is stamped with the close of the block in which the clip ran out, so 6 frames
        // give 6/60.
        EXPECT_DOUBLE_EQ(rig.rec().plays()[0].stopRealTime, c.framesUntilEnd / 60.0);
        EXPECT_NEAR(rig.rec().Mean(0, AudioRig::At(c.framesUntilEnd)), 0.2f, 1e-6) << c.pitch;
    }
}

// The ramp gives the position away: after three frames the voice stands at sample 2400, which has
// the value 2400 / 48000 = 0.05.
TEST(AudioSource, PauseHoldsThePositionAndUnPauseGoesOn) {
    AudioRig rig;
    const float step = 1.0f / 48000;
    AudioSource* s = rig.Source("src");
    s->clip = Ramp(24000, step, "ramp");
    s->Play();
    rig.Frames(3);  // 2400 frames played
    s->Pause();
    // A paused source counts as not playing; isPaused is what tells it from a stopped one.
    EXPECT_FALSE(s->isPlaying());
    EXPECT_TRUE(s->isPaused());
    rig.Frames(60);
    // Silence is expected from the first sample of the fourth block: a pause holds the voice at
    // once, without the fade that a stop gets.
    EXPECT_EQ(rig.rec().Peak(AudioRig::At(4), 60 * kBlock), 0.0f);
    s->UnPause();
    rig.Frames(1);
    // Frames 4 to 63 were paused, so block 64 is the first one after them and must open with
    // sample 2400, neither skipped nor repeated.
    EXPECT_NEAR(rig.rec().output()[2 * AudioRig::At(64)], 2400 * step, 1e-6);
    EXPECT_TRUE(s->isPlaying());
    EXPECT_FALSE(rig.rec().plays()[0].stopped());
}

// The clip lasts 6 frames: 2 are played, 30 are held and the last 4 follow, so the end falls at
// 36/60. Real time runs on during the pause while the clip's own time does not.
TEST(AudioSource, ListenerPauseHoldsEveryVoice) {
    AudioRig rig;
    AudioSource* s = rig.Source("src");
    s->clip = Constant(0.2f, 0.1, "clip");
    s->Play();
    rig.Frames(2);
    AudioListener::SetPause(rig.engine, true);
    rig.Frames(30);
    EXPECT_EQ(rig.rec().Peak(AudioRig::At(3), 30 * kBlock), 0.0f);
    EXPECT_FALSE(rig.rec().plays()[0].stopped()) << "held, not finished";
    AudioListener::SetPause(rig.engine, false);
    rig.Frames(4);
    EXPECT_EQ(rig.rec().plays()[0].stopReason, AudioStopReason::Finished);
    EXPECT_DOUBLE_EQ(rig.rec().plays()[0].stopRealTime, 36.0 / 60);
}

// Destroying leaves the reason SourceGone, switching off leaves Stopped. The main voice loops and
// the shot lasts 2 seconds, so within these five frames neither can end by itself and hide the
// reason.
TEST(AudioSource, DestroyingTheObjectOrSwitchingOffStopsItsVoices) {
    struct Case {
        const char* what;
        void (*act)(Engine&, AudioSource&);
        AudioStopReason reason;
    };
    const Case cases[] = {
        {"object destroyed", [](Engine& e, AudioSource& s) { e.Destroy(&s.object()); },
         AudioStopReason::SourceGone},
        {"component destroyed", [](Engine& e, AudioSource& s) { e.Destroy(&s); },
         AudioStopReason::SourceGone},
        {"object switched off", [](Engine&, AudioSource& s) { s.object().SetActive(false); },
         AudioStopReason::Stopped},
        {"component disabled", [](Engine&, AudioSource& s) { s.SetEnabled(false); },
         AudioStopReason::Stopped},
    };
    for (const Case& c : cases) {
        AudioRig rig;
        AudioSource* s = rig.Source("Sound");
        s->clip = Constant(0.2f, 0.05, "loop");
        s->loop = true;
        s->Play();
        s->PlayOneShot(Constant(0.1f, 2.0, "shot"));
        rig.Frames(2);
        // After the next frame s may point to a destroyed component, so the checks below use only
        // the records and the voice count.
        c.act(rig.engine, *s);
        rig.Frames(3);
        // A destroy takes effect at the end of the frame, so allow that frame and the fade.
        EXPECT_EQ(rig.rec().Peak(AudioRig::At(5), kBlock), 0.0f) << c.what;
        ASSERT_EQ(rig.rec().plays().size(), 2u);
        for (const AudioPlay& p : rig.rec().plays())
            EXPECT_EQ(p.stopReason, c.reason) << c.what << " " << p.clipName;
        EXPECT_EQ(rig.audio.liveVoiceCount(), 0) << c.what;
    }
}

TEST(AudioSource, PlaysOnAwakeWhenEnabledAndAgainAfterReenabling) {
    AudioRig rig;
    Object* o = rig.engine.CreateObject("music");
    // Switched off first; on an active object the source would play on awake before its clip was
    // set.
    o->SetActive(false);
    auto* s = o->AddComponent<AudioSource>();
    s->clip = Constant(0.1f, 0.05, "music");
    s->loop = true;
    rig.Frames(2);
    EXPECT_TRUE(rig.rec().plays().empty()) << "nothing plays on an inactive object";
    o->SetActive(true);
    // No frame has run since the activation: the play begins within SetActive itself.
    EXPECT_TRUE(s->isPlaying());
    rig.Frames(2);
    // Off and on again without a frame between them still makes two plays, the first of them
    // stopped.
    s->SetEnabled(false);
    s->SetEnabled(true);
    rig.Frames(1);
    ASSERT_EQ(rig.rec().plays().size(), 2u);
    EXPECT_EQ(rig.rec().plays()[0].stopReason, AudioStopReason::Stopped);
    EXPECT_FALSE(rig.rec().plays()[1].stopped());
}

// Both calls come before the first block is made, so the voice has no sound to fade from. The play
// is still recorded, with a length of zero.
TEST(AudioSource, StopInTheFrameOfPlayLetsNothingThrough) {
    AudioRig rig;
    AudioSource* s = rig.Source("music");
    s->clip = Constant(0.5f, 1.0, "music");
    s->Play();
    s->Stop();
    rig.Frames(2);
    EXPECT_EQ(rig.rec().Peak(0, 2 * kBlock), 0.0f) << "not even a fade of it";
    ASSERT_EQ(rig.rec().plays().size(), 1u);
    EXPECT_EQ(rig.rec().plays()[0].stopReason, AudioStopReason::Stopped);
    EXPECT_EQ(rig.rec().plays()[0].stopRealTime, rig.rec().plays()[0].startRealTime);
}

// After 8 frames the voice is 2 frames into its second pass. Switching the loop off lets that pass
// run out, so it still plays after frame 11 and ends with frame 12.
TEST(AudioSource, TurningLoopOffLetsTheCurrentPassFinish) {
    AudioRig rig;
    AudioSource* s = rig.Source("src");
    s->clip = Constant(0.2f, 0.1, "clip");  // 6 frames a pass
    s->loop = true;
    s->Play();
    rig.Frames(8);  // into the second pass
    s->loop = false;
    rig.Frames(3);
    EXPECT_TRUE(s->isPlaying());
    rig.Frames(2);
    EXPECT_FALSE(s->isPlaying());
    EXPECT_EQ(rig.rec().plays()[0].stopReason, AudioStopReason::Finished);
    EXPECT_DOUBLE_EQ(rig.rec().plays()[0].stopRealTime, 12.0 / 60);
}

TEST(AudioSource, RecordingRunsAreDeterministic) {
    // The lambda returns by value, so the output is a copy that outlives the rig it came from.
    auto run = [] {
        AudioRig rig;
        AudioSource* a = rig.Source("a");
        a->clip = Ramp(3000, 1e-5f, "ramp");
        a->loop = true;
        a->pitch = 1.37f;
        a->Play();
        // Shots of 3360 frames start every 2400, so they overlap each other and the loop while the
        // volume falls a little each frame. That brings resampling, mixing and ramps together in
        // one output.
        for (int i = 0; i < 20; ++i) {
            if (i % 3 == 0)
                a->PlayOneShot(Constant(0.05f, 0.07, "shot"), 0.5f + 0.02f * i);
            a->volume = 1.0f - 0.03f * i;
            rig.Frames(1);
        }
        return rig.rec().output();
    };
    // Compared sample for sample with no tolerance, since the same calls must give identical
    // output.
    EXPECT_EQ(run(), run());
}

}  // namespace
}  // namespace sl::test

namespace sl::test {
namespace {

// Scenes set a source up through the type registry by field name, and buttons call its handlers.
TEST(AudioSource, ContentSetsItUpByFieldNameAndCallsItsHandlers) {
    // Stands in for the content loader: each asset reference becomes a short clip named after the
    // reference, which lets the play record show that the clip field was read.
    struct Clips final : FieldContext {
        Result<Object*> ResolveObject(const Value&) override { return Error{"no objects here"}; }
        Result<std::shared_ptr<Asset>> LoadAsset(std::type_index kind, const Value& ref) override {
            EXPECT_TRUE(kind == typeid(AudioClip));
            return std::shared_ptr<Asset>(Constant(0.2f, 0.05, ref.asString()));
        }
    } ctx;
    AudioRig rig;
    const ComponentType* type = rig.engine.types().Find("AudioSource");
    ASSERT_NE(type, nullptr);
    Object* o = rig.engine.CreateObject("music");
    // Kept off until the fields are read, since playOnAwake has to be false before the object
    // wakes.
    o->SetActive(false);
    Component* c = rig.engine.types().AddTo(*o, "AudioSource");
    ASSERT_NE(c, nullptr);
    const std::pair<const char*, Value> fields[] = {
        {"clip", Value("sounds/music_loop.wav")},
        {"loop", Value(true)},
        {"volume", Value(0.5)},
        {"pitch", Value(1.0)},
        {"priority", Value(3)},
        {"playOnAwake", Value(false)},
        {"mute", Value(false)},
    };
    for (const auto& [name, value] : fields) {
        const FieldInfo* f = type->FindField(name);
        // Asserted before use: a renamed field would otherwise be a null pointer in the next line.
        ASSERT_NE(f, nullptr) << name;
        ASSERT_TRUE(f->read(*c, value, ctx)) << name;
    }
    o->SetActive(true);
    rig.Frames(1);
    EXPECT_TRUE(rig.rec().plays().empty()) << "playOnAwake was switched off";
    ASSERT_TRUE(type->FindHandler("Play")->call(*c, Value(), nullptr));
    // The clip lasts 3 frames, so a play still running after 10 shows that the loop field took
    // effect.
    rig.Frames(10);
    ASSERT_EQ(rig.rec().plays().size(), 1u);
    const AudioPlay& p = rig.rec().plays()[0];
    EXPECT_EQ(p.clipName, "sounds/music_loop.wav");
    EXPECT_TRUE(p.loop);
    EXPECT_FLOAT_EQ(p.volume, 0.5f);
    EXPECT_EQ(p.priority, 3);
    EXPECT_FALSE(p.stopped());
    ASSERT_TRUE(type->FindHandler("Stop")->call(*c, Value(), nullptr));
    // The cast holds because the registry made this component under the name AudioSource. No frame
    // is run first: a stop through the handler shows at once, as a direct call does.
    EXPECT_FALSE(static_cast<AudioSource*>(c)->isPlaying());
}

}  // namespace
}  // namespace sl::test
