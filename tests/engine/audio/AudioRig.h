#pragma once
// An engine with a recording audio system that keeps the mixed output, and the small clips the
// tests play: constants (so a mix is a plain sum) and ramps (so a position can be read back).
#include <memory>
#include <string>
#include <vector>

#include <engine/audio/AudioClip.h>
#include <engine/audio/AudioListener.h>
#include <engine/audio/AudioSource.h>
#include <engine/audio/AudioSystem.h>
#include <engine/core/Engine.h>
#include <engine/core/Log.h>
#include <tests/support/Registration.h>

namespace sl::test {

// Mixed frames per engine frame of 1/60 s.
constexpr size_t kBlock = AudioClip::kMixRate / 60;

inline AudioSettings RecordingSettings() {
    AudioSettings s;
    s.backend = AudioBackendKind::Recording;
    s.captureOutput = true;
    return s;
}

// Quiet before the audio system can log.
struct QuietLog {
    QuietLog() { SetLogPrinting(false); }
};

struct AudioRig : QuietLog {
    explicit AudioRig(AudioSettings settings = RecordingSettings()) : audio(engine, settings) {}

    AudioRecording& rec() { return *audio.recording(); }
    void Frames(int n) { engine.RunFrames(n); }

    AudioSource* Source(const std::string& name, int priority = 128) {
        auto* s = engine.CreateObject(name)->AddComponent<AudioSource>();
        s->playOnAwake = false;
        s->priority = priority;
        return s;
    }

    // Output frame where engine frame `frame` (1-based, counted from the rig's start) begins.
    static size_t At(int frame) { return static_cast<size_t>(frame - 1) * kBlock; }

    Engine engine{sl::test::WithModules()};
    AudioSystem audio;
};

inline std::shared_ptr<AudioClip> Constant(float value, double seconds,
                                           const std::string& name = "constant", int channels = 1) {
    auto frames = static_cast<size_t>(seconds * AudioClip::kMixRate);
    std::vector<float> s(frames * channels, value);
    return AudioClip::FromSamples(s, channels, AudioClip::kMixRate, name);
}

// Sample i is i * step, at the mix rate.
inline std::shared_ptr<AudioClip> Ramp(size_t frames, float step,
                                       const std::string& name = "ramp") {
    std::vector<float> s(frames);
    for (size_t i = 0; i < frames; ++i) s[i] = static_cast<float>(i) * step;
    return AudioClip::FromSamples(s, 1, AudioClip::kMixRate, name);
}

}  // namespace sl::test
