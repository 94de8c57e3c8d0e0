/*
 * Hands the audio module's four types to the registry in one call, so their registrations run
 * together.
 */
#include <engine/audio/AudioModule.h>

#include <engine/audio/AudioClip.h>
#include <engine/audio/AudioListener.h>
#include <engine/audio/AudioSource.h>
#include <engine/audio/EngineSound.h>

namespace sl {

void RegisterAudio(Registry& registry) {
    registry.Add<sl::AudioClip, sl::AudioListener, sl::AudioSource, sl::EngineSound>();
}

}  // namespace sl
