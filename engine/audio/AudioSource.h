#pragma once
// A sound emitter on a scene object. Play() runs the source's main voice (a second Play restarts
// it); PlayOneShot() starts an extra voice that mixes with whatever already plays on the source
// and is cut by nothing but Stop(), the voice limit or the source going away. Volume, pitch and
// priority apply to every voice of the source and may change while it plays. Switching the source
// off or destroying it stops its voices. Without a clip, or without an AudioSystem, it is silent.
#include <cstdint>
#include <memory>

#include <engine/audio/AudioClip.h>
#include <engine/core/Component.h>

namespace sl {

class AudioSource : public Component {
  public:
    static constexpr int kMostImportant = 0;
    static constexpr int kLeastImportant = 256;

    std::shared_ptr<AudioClip> clip;
    bool loop = false;
    float volume = 1.0f;  // 0..1
    float pitch = 1.0f;   // playback speed, 0.05..3
    int priority = 128;   // 0 (most important) .. 256
    bool playOnAwake = true;
    bool mute = false;

    AudioSource();

    void Play();
    // Stops every voice of the source, one-shots included.
    void Stop();
    void Pause();
    void UnPause();
    void PlayOneShot(const std::shared_ptr<AudioClip>& oneShotClip, float volumeScale = 1.0f);

    // True while the main voice or a one-shot sounds (a paused source is not playing).
    bool isPlaying() const;
    bool isPaused() const { return paused_; }

    // What the mixer gets for this source's settings, clamped to their ranges.
    float effectiveVolume() const;
    float effectivePitch() const;
    int effectivePriority() const;

    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

  private:
    friend class AudioSystem;
    uint32_t sourceId_;
    uint32_t mainVoice_ = 0;
    bool paused_ = false;
};

}  // namespace sl
