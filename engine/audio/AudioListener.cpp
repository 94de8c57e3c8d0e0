/*
 * Keeps one master volume and one pause flag per engine, in a record that the first setter call
 * makes on the engine. The getters make nothing and fall back to the record's own defaults.
 * AudioSystem::OnRender reads both each frame and passes changes to the mixer.
 */
#include <engine/audio/AudioListener.h>

#include <algorithm>

#include <engine/core/Engine.h>
#include <engine/core/TypeRegistry.h>

namespace sl {

namespace {
// Made when an engine first sets either.
struct ListenerMaster {
    float volume = 1.0f;
    bool paused = false;
};
}  // namespace

void AudioListener::SetVolume(Engine& engine, float volume) {
    // NaN is the one value unequal to itself; it becomes 0, since clamp would let it through.
    engine.GetOrMake<ListenerMaster>().volume =
        volume == volume ? std::clamp(volume, 0.0f, 1.0f) : 0.0f;
}
float AudioListener::volume(const Engine& engine) {
    const ListenerMaster* m = engine.Get<ListenerMaster>();
    return m ? m->volume : ListenerMaster{}.volume;
}
void AudioListener::SetPause(Engine& engine, bool paused) {
    engine.GetOrMake<ListenerMaster>().paused = paused;
}
bool AudioListener::paused(const Engine& engine) {
    const ListenerMaster* m = engine.Get<ListenerMaster>();
    return m ? m->paused : ListenerMaster{}.paused;
}

SL_REGISTER_COMPONENT(AudioListener, "AudioListener") {}

}  // namespace sl
