#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "AudioRig.h"

namespace sl::test {
namespace {

// Sets an environment variable for one test and puts the old value back.
struct ScopedEnv {
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name))
            old_ = old;
        setenv(name, value, 1);
    }
    ~ScopedEnv() {
        if (old_.empty()) {
            unsetenv(name_);
        } else {
            setenv(name_, old_.c_str(), 1);
        }
    }
    const char* name_;
    std::string old_;
};

AudioSettings DeviceSettings() {
    AudioSettings s;
    s.backend = AudioBackendKind::Device;
    return s;
}

TEST(AudioDevice, ADeviceThatCannotOpenFallsBackToSilenceWithOneLogLine) {
    ScopedEnv driver("SDL_AUDIODRIVER", "no-such-driver");
    LogCapture log;
    AudioRig rig(DeviceSettings());
    EXPECT_EQ(rig.audio.backend(), AudioBackendKind::Silent);
    EXPECT_EQ(rig.audio.recording(), nullptr);
    int lines = 0;
    for (const std::string& m : log.Messages()) lines += m.rfind("AUDIO: ", 0) == 0 ? 1 : 0;
    EXPECT_EQ(lines, 1);

    // Sources still behave: a clip plays for its length and ends.
    AudioSource* s = rig.Source("src");
    s->clip = Constant(0.5f, 0.1);
    s->Play();
    rig.Frames(5);
    EXPECT_TRUE(s->isPlaying());
    rig.Frames(1);
    EXPECT_FALSE(s->isPlaying());
    EXPECT_EQ(log.Lines().size(), 1u);
}

// The real threaded path on SDL's dummy driver, which pulls sound through the callback in real
// time. The wait is for the audio thread, so it is bounded generously rather than exact.
TEST(AudioDevice, TheAudioThreadMixesAndReportsEndsBackToTheGame) {
    ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
    AudioSettings settings = DeviceSettings();
    settings.deviceBufferFrames = 256;
    AudioRig rig(settings);
    if (rig.audio.backend() != AudioBackendKind::Device)
        GTEST_SKIP() << "SDL has no dummy audio driver here";

    AudioSource* s = rig.Source("src");
    s->clip = Constant(0.5f, 0.05);
    s->PlayOneShot(s->clip);
    s->PlayOneShot(s->clip);
    rig.Frames(1);
    EXPECT_TRUE(s->isPlaying());
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (s->isPlaying() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        rig.Frames(1);
    }
    EXPECT_FALSE(s->isPlaying());
    EXPECT_EQ(rig.audio.liveVoiceCount(), 0)
        << "the clips are let go once the mixer is done with them";

    // A looping source keeps playing until stopped, and the stop reaches the audio thread.
    s->clip = Constant(0.2f, 0.01);
    s->loop = true;
    s->Play();
    for (int i = 0; i < 10; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        rig.Frames(1);
    }
    EXPECT_TRUE(s->isPlaying());
    s->Stop();
    deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (rig.audio.liveVoiceCount() > 0 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        rig.Frames(1);
    }
    EXPECT_EQ(rig.audio.liveVoiceCount(), 0);
}

}  // namespace
}  // namespace sl::test
