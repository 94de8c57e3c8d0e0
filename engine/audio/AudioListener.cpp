#include <engine/audio/AudioListener.h>

#include <algorithm>

#include <engine/core/TypeRegistry.h>

namespace sl {

namespace {
float gVolume = 1.0f;
bool gPaused = false;
}  // namespace

void AudioListener::SetVolume(float volume) {
    gVolume = volume == volume ? std::clamp(volume, 0.0f, 1.0f) : 0.0f;
}
float AudioListener::volume() {
    return gVolume;
}
void AudioListener::SetPause(bool paused) {
    gPaused = paused;
}
bool AudioListener::paused() {
    return gPaused;
}

SL_REGISTER_COMPONENT(AudioListener, "AudioListener") {}

}  // namespace sl
