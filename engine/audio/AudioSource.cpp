/*
 * Checks playback requests and passes them to the engine's AudioSystem, which is looked up on each
 * call and may be absent. sourceId_ ties all voices of the source together there, while mainVoice_
 * names the one started by Play, so a restart cuts that voice and leaves one-shots alone. The
 * settings are plain fields; the effective getters bring them into range whenever the system reads
 * them.
 */
#include <engine/audio/AudioSource.h>

#include <algorithm>
#include <atomic>

#include <engine/audio/AudioSystem.h>
#include <engine/core/Engine.h>
#include <engine/core/Object.h>
#include <engine/core/TypeRegistry.h>

namespace sl {

namespace {
// Ids stay unique across audio systems, so a source never mistakes another system's voice.
std::atomic<uint32_t> gNextSourceId{1};
}  // namespace

AudioSource::AudioSource() : sourceId_(gNextSourceId.fetch_add(1)) {}

float AudioSource::effectiveVolume() const {
    // Mute is sent as volume 0 and stops no voice. NaN also gives 0, because clamp would let it
    // through.
    if (mute || !(volume == volume))
        return 0.0f;
    return std::clamp(volume, 0.0f, 1.0f);
}

float AudioSource::effectivePitch() const {
    if (!(pitch == pitch))
        return 1.0f;
    // Zero and negative pitches end up at 0.05, so a voice always moves forward.
    return std::clamp(pitch, 0.05f, 3.0f);
}

int AudioSource::effectivePriority() const {
    return std::clamp(priority, kMostImportant, kLeastImportant);
}

void AudioSource::Play() {
    AudioSystem* system = engine().Get<AudioSystem>();
    if (!system || !enabled() || !object().activeInHierarchy() || destroyPending())
        return;
    // The old voice is stopped before the clip is checked, so Play on a source whose clip was
    // taken away still silences it.
    if (mainVoice_ != 0)
        system->StopVoice(mainVoice_, AudioStopReason::Stopped);
    mainVoice_ = 0;
    if (paused_) {
        // A restart also lifts a pause, for the one-shots as well.
        paused_ = false;
        system->PauseSource(sourceId_, false);
    }
    if (!clip)
        return;
    mainVoice_ = system->StartVoice(*this, clip, 1.0f, false);
}

void AudioSource::PlayOneShot(const std::shared_ptr<AudioClip>& oneShotClip, float volumeScale) {
    AudioSystem* system = engine().Get<AudioSystem>();
    if (!system || !oneShotClip || !enabled() || !object().activeInHierarchy() || destroyPending())
        return;
    if (!(volumeScale == volumeScale))
        volumeScale = 0.0f;
    // The id is not kept: a later Play does not cut this voice, and changes to loop do not reach
    // it.
    system->StartVoice(*this, oneShotClip, std::max(0.0f, volumeScale), true);
}

void AudioSource::Stop() {
    mainVoice_ = 0;
    paused_ = false;
    if (AudioSystem* system = engine().Get<AudioSystem>())
        system->StopSource(sourceId_, AudioStopReason::Stopped);
}

void AudioSource::Pause() {
    if (paused_)
        return;
    paused_ = true;
    if (AudioSystem* system = engine().Get<AudioSystem>())
        system->PauseSource(sourceId_, true);
}

void AudioSource::UnPause() {
    if (!paused_)
        return;
    paused_ = false;
    if (AudioSystem* system = engine().Get<AudioSystem>())
        system->PauseSource(sourceId_, false);
}

bool AudioSource::isPlaying() const {
    if (paused_)
        return false;
    AudioSystem* system = engine().Get<AudioSystem>();
    // A voice counts until it is told to stop or its end has been collected from the mixer, so a
    // clip that ran out can count a little longer.
    return system && system->SourceSounding(sourceId_);
}

void AudioSource::OnCreate() {
    if (AudioSystem* system = engine().Get<AudioSystem>())
        system->MakeRoomForSource();
}

void AudioSource::OnEnable() {
    if (playOnAwake)
        Play();
}

void AudioSource::OnDisable() {
    mainVoice_ = 0;
    paused_ = false;
    if (AudioSystem* system = engine().Get<AudioSystem>()) {
        // Voices already stopping are skipped, so when OnDestroy stops the source again the reason
        // given here stands.
        system->StopSource(
            sourceId_, destroyPending() ? AudioStopReason::SourceGone : AudioStopReason::Stopped);
    }
}

void AudioSource::OnDestroy() {
    if (AudioSystem* system = engine().Get<AudioSystem>())
        system->ForgetSource(sourceId_);
}

SL_REGISTER_COMPONENT(AudioSource, "AudioSource") {
    SL_FIELD(clip);
    SL_FIELD(loop);
    SL_FIELD(volume);
    SL_FIELD(pitch);
    SL_FIELD(priority);
    SL_FIELD(playOnAwake);
    SL_FIELD(mute);
    type.Handler("Play", &AudioSource::Play);
    type.Handler("Stop", &AudioSource::Stop);
    type.Handler("Pause", &AudioSource::Pause);
    type.Handler("UnPause", &AudioSource::UnPause);
}

}  // namespace sl
