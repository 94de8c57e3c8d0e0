#pragma once
// The voice mixer. It owns no clip: a voice points at clip samples that the main thread keeps
// alive until it has seen the voice's end event. All calls come from one thread at a time (the
// audio thread for the device, the main thread for the synchronous backends), so there is no
// locking here; the command and event queues around it do that.
#include <cstddef>
#include <cstdint>
#include <vector>

#include <engine/audio/AudioRecording.h>

namespace sl::audio_detail {

using VoiceEnd = AudioStopReason;

// Samples of a clip at the mix rate, interleaved, one or two channels.
struct ClipSamples {
    const float* data = nullptr;
    size_t frames = 0;
    int channels = 1;
};

struct MixCommand {
    enum class Kind : uint8_t {
        Play,
        StopVoice,
        StopSource,
        SetSource,
        PauseSource,
        SetVoiceLoop,
        SetMaster
    };
    Kind kind = Kind::Play;
    uint32_t voice = 0;
    uint32_t source = 0;
    ClipSamples clip;
    float volume = 1.0f;  // Play, SetSource: the source's volume; SetMaster: the master gain
    float scale = 1.0f;   // Play: the voice's own factor (a one-shot's volume scale)
    float pitch = 1.0f;
    int priority = 128;
    bool loop = false;
    bool paused = false;  // PauseSource, SetMaster
    VoiceEnd reason = VoiceEnd::Stopped;
};

struct MixEvent {
    uint32_t voice = 0;
    VoiceEnd reason = VoiceEnd::Finished;
};

class Mixer {
  public:
    // `maxVoices` sounding voices at most; voices fading out after a stop take spare slots.
    // `declickFrames` is the length of the fade applied on stops and gain changes.
    explicit Mixer(int maxVoices, int declickFrames = 64);

    void Apply(const MixCommand& command);
    // Adds every voice into `out` (interleaved stereo, `frames` frames), overwriting it.
    void Render(float* out, size_t frames);
    // Moves every voice on by `frames` as Render would, without making a sample: the same ends
    // in the same order and block. For output nobody hears (headless runs without a capture).
    void Advance(size_t frames);

    // Ends reported since the last call; the caller swaps them out.
    std::vector<MixEvent>& events() { return events_; }
    int soundingVoices() const;
    int maxVoices() const { return maxVoices_; }

  private:
    struct Voice {
        uint32_t id = 0;  // 0 = free slot
        uint32_t source = 0;
        ClipSamples clip;
        double position = 0.0;  // in clip frames
        float pitch = 1.0f;
        float sourceVolume = 1.0f;
        float scale = 1.0f;
        float gain = 0.0f;  // current, ramps towards target
        float gainStep = 0.0f;
        int rampLeft = 0;
        int priority = 128;
        bool loop = false;
        bool paused = false;
        bool stopping = false;
        VoiceEnd endReason = VoiceEnd::Stopped;
    };

    Voice* Find(uint32_t id);
    void Start(const MixCommand& c);
    void BeginStop(Voice& v, VoiceEnd reason);
    void SetTarget(Voice& v, float target);
    void End(Voice& v, VoiceEnd reason);
    void MixVoice(Voice& v, float* out, size_t frames);
    void AdvanceVoice(Voice& v, size_t frames);

    int maxVoices_;
    int declick_;
    std::vector<Voice> voices_;
    std::vector<MixEvent> events_;
    float masterGain_ = 1.0f;
    float masterTarget_ = 1.0f;
    float masterStep_ = 0.0f;
    int masterRampLeft_ = 0;
    bool masterPaused_ = false;
};

}  // namespace sl::audio_detail
