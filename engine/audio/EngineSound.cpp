/*
 * Turns an engine speed from 0 to 1 into the pitch and volume of a looping sound on the object's
 * AudioSource. SetRpm01 only stores a target; OnFrame moves the eased value towards it and Apply
 * writes the result to the source. The source is looked up anew at each use, so its absence is
 * tolerated after OnEnable.
 */
#include <engine/audio/EngineSound.h>

#include <algorithm>
#include <cmath>

#include <engine/audio/AudioSource.h>
#include <engine/core/Engine.h>
#include <engine/core/TypeRegistry.h>

namespace sl {

void EngineSound::SetRpm01(float rpm01) {
    // NaN fails the self-comparison and becomes 0; std::clamp would let it through, and easing
    // could never bring current_ back from NaN.
    target_ = rpm01 == rpm01 ? std::clamp(rpm01, 0.0f, 1.0f) : 0.0f;
}

float EngineSound::currentPitch() const {
    return idlePitch + (maxPitch - idlePitch) * current_;
}

float EngineSound::currentVolume() const {
    const float scale = volumeScale == volumeScale ? std::clamp(volumeScale, 0.0f, 1.0f) : 0.0f;
    return (idleVolume + (maxVolume - idleVolume) * current_) * scale;
}

AudioSource* EngineSound::source() const {
    return object().GetComponent<AudioSource>();
}

void EngineSound::Apply() {
    if (AudioSource* s = source()) {
        s->pitch = currentPitch();
        s->volume = currentVolume();
    }
}

void EngineSound::OnEnable() {
    AudioSource* s = source();
    if (!s) {
        s = object().AddComponent<AudioSource>();
        s->playOnAwake = false;
    }
    // Clip, loop and priority are copied only here, while pitch and volume are rewritten each
    // frame.
    s->clip = clip;
    s->loop = true;
    s->priority = priority;
    // Starting at the target avoids an audible sweep from an old speed, and Apply before Play
    // gives the first sound its right pitch.
    current_ = target_;
    Apply();
    s->Play();
}

void EngineSound::OnFrame() {
    float dt = engine().time().unscaledDeltaTime();
    // Exponential easing closes the same share of the gap per second at any frame rate: with
    // response 0.08, a dt of 0.016 closes about 18% and 0.08 about 63%. A response of zero or less
    // jumps straight to the target.
    float follow = response > 0.0f ? 1.0f - std::exp(-dt / response) : 1.0f;
    current_ += (target_ - current_) * follow;
    Apply();
}

void EngineSound::OnDisable() {
    if (AudioSource* s = source())
        s->Stop();
}

SL_REGISTER_COMPONENT(EngineSound, "EngineSound") {
    SL_FIELD(clip);
    SL_FIELD(idlePitch);
    SL_FIELD(maxPitch);
    SL_FIELD(idleVolume);
    SL_FIELD(maxVolume);
    SL_FIELD(response);
    SL_FIELD(priority);
    SL_FIELD(volumeScale);
    type.Handler("SetRpm01", &EngineSound::SetRpm01);
}

}  // namespace sl
