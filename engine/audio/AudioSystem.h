#pragma once
// engine/audio: clips, sources, the listener's volume, the mixer and where its output goes.
// Owns: AudioClip (asset "audio clip"), AudioSource, AudioListener, EngineSound, AudioSystem.
// Rules: game code talks to sources on the main thread and never takes a lock; the mixer runs
// on SDL's audio thread for the device and synchronously once per frame for the recording
// backend, so recorded runs are deterministic. A missing clip is silence, never an error.
// No SDL type appears in a header of this module.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <engine/audio/AudioClip.h>
#include <engine/audio/AudioRecording.h>
#include <engine/core/Engine.h>
#include <engine/core/Handle.h>

namespace sl {

namespace audio_detail {
class Backend;
class SyncBackend;
struct MixCommand;
struct MixEvent;
}  // namespace audio_detail

class AudioSource;

enum class AudioBackendKind {
    Device,     // the SDL audio device; silence (one log line) when it cannot be opened
    Recording,  // keeps every play and, if asked, the mixed output; steps the voices once per frame
    Silent,     // steps the voices once per frame, keeps nothing
};

struct AudioSettings {
    AudioBackendKind backend = AudioBackendKind::Device;
    int maxVoices = 32;             // sounding at once; the least important goes first
    int deviceBufferFrames = 1024;  // SDL buffer, frames at the mix rate (about 21 ms)
    int declickFrames = 64;         // fade on stops and volume changes; 0 = instant
    bool captureOutput = false;  // Recording: mix and keep the output (otherwise nothing is mixed)
    double maxCaptureSeconds = 600.0;
};

class AudioSystem final : public EngineSystem {
  public:
    // Adds itself to the engine; there is one audio system at a time.
    explicit AudioSystem(Engine& engine, const AudioSettings& settings = {});
    ~AudioSystem() override;
    AudioSystem(const AudioSystem&) = delete;
    AudioSystem& operator=(const AudioSystem&) = delete;

    // The engine's system is `engine.Get<AudioSystem>()`; without one every source is silent.

    // What actually runs: Silent when the device could not be opened.
    AudioBackendKind backend() const { return backend_; }
    // Whether voices read their clips' samples (the device, a recording that captures its mix);
    // otherwise they keep time from the clips' lengths alone.
    bool mixesSamples() const { return mixesSamples_; }
    // The record of plays; null unless the Recording backend runs.
    AudioRecording* recording() { return recording_.get(); }
    const AudioSettings& settings() const { return settings_; }
    // Voices started and not yet ended, as the main thread sees them.
    int liveVoiceCount() const { return static_cast<int>(voices_.size()); }

    SystemPhase phase() const override { return SystemPhase::Audio; }
    void OnFrameBegin() override;
    void OnRender() override;

  private:
    friend class AudioSource;

    struct LiveVoice {
        uint32_t source = 0;
        std::shared_ptr<const AudioClip> clip;  // kept alive here until the mixer reports the end
        long record = -1;
        bool stopping = false;
        bool submitted = false;
    };
    struct SourceState {
        uint32_t id = 0;
        Handle<AudioSource> handle;
        float volume = 1.0f;
        float pitch = 1.0f;
        int priority = 128;
        bool loop = false;
    };

    // For AudioSource.
    uint32_t StartVoice(AudioSource& source, const std::shared_ptr<AudioClip>& clip, float scale,
                        bool oneShot);
    void StopVoice(uint32_t voice, AudioStopReason reason);
    void StopSource(uint32_t source, AudioStopReason reason);
    void PauseSource(uint32_t source, bool paused);
    bool VoiceSounding(uint32_t voice) const;
    bool SourceSounding(uint32_t source) const;
    void ForgetSource(uint32_t source);
    // Room in the list of sources for every source in being, made as each is created (at a
    // scene's load for its own), so that a source's first sound in play grows nothing.
    void MakeRoomForSource();

    SourceState& StateOf(AudioSource& source);
    void SyncSources();
    void Exchange();
    void EndVoice(uint32_t voice, AudioStopReason reason);
    void CancelPending(uint32_t voice, AudioStopReason reason);

    Engine& engine_;
    AudioSettings settings_;
    AudioBackendKind backend_;
    std::unique_ptr<audio_detail::Backend> output_;
    audio_detail::SyncBackend* sync_ = nullptr;
    // The device mixes, and so does a recording that captures its output; otherwise voices only
    // keep time and never read samples.
    bool mixesSamples_ = true;
    std::unique_ptr<AudioRecording> recording_;
    std::vector<audio_detail::MixCommand> commands_;
    std::vector<audio_detail::MixEvent> endedScratch_;  // filled by each exchange
    std::vector<uint32_t> endedVoices_;
    // Live voices by id, in the order they started: a flat list with room for the mixer's
    // voices, so that a sound started in play takes no node from the heap.
    struct VoiceSlot {
        uint32_t id = 0;
        LiveVoice voice;
    };
    std::vector<VoiceSlot> voices_;
    std::vector<uint32_t> stopScratch_;
    LiveVoice* FindVoice(uint32_t voice);
    const LiveVoice* FindVoice(uint32_t voice) const;
    std::vector<SourceState> sources_;
    size_t sourcesInBeing_ = 0;
    float masterVolume_ = 1.0f;
    bool masterPaused_ = false;
};

}  // namespace sl
