/*
 * Plays mixed voices through an SDL audio device, with the mixer running inside SDL's callback.
 * Exchange, called from the other side, appends commands to one queue and collects ended voices
 * from another. The callback takes the commands, applies them, renders a block and hands back the
 * ends. One mutex guards both queues, while the mixer and its applying list belong to the callback
 * alone and need no lock.
 */
#include <engine/audio/internal/Backend.h>

#include <mutex>

#include <SDL.h>

namespace sl::audio_detail {

struct DeviceBackend::Shared {
    Shared(int maxVoices, int declickFrames) : mixer(maxVoices, declickFrames) {}

    // Touched only by the audio thread.
    Mixer mixer;
    std::vector<MixCommand> applying;

    // The two queues; each lock is held only for a swap or an append.
    std::mutex lock;
    std::vector<MixCommand> pending;
    std::vector<MixEvent> ended;

    SDL_AudioDeviceID device = 0;
    bool subsystem = false;
};

namespace {
void Callback(void* user, Uint8* stream, int length) {
    auto& s = *static_cast<DeviceBackend::Shared*>(user);
    {
        std::lock_guard<std::mutex> guard(s.lock);
        // The swap leaves pending with the list cleared after the previous callback, so its
        // storage is reused and the commands are applied without holding the lock.
        s.applying.swap(s.pending);
    }
    for (const MixCommand& c : s.applying) s.mixer.Apply(c);
    s.applying.clear();
    // SDL gives the length in bytes and a stereo float frame takes 8, so 4096 bytes are 512
    // frames.
    s.mixer.Render(reinterpret_cast<float*>(stream),
                   static_cast<size_t>(length) / (2 * sizeof(float)));
    auto& ended = s.mixer.events();
    if (!ended.empty()) {
        std::lock_guard<std::mutex> guard(s.lock);
        s.ended.insert(s.ended.end(), ended.begin(), ended.end());
        ended.clear();
    }
}
}  // namespace

std::unique_ptr<DeviceBackend> DeviceBackend::Open(int maxVoices, int declickFrames, int sampleRate,
                                                   int bufferFrames, std::string& error) {
    auto shared = std::make_unique<Shared>(maxVoices, declickFrames);
    shared->applying.reserve(256);
    shared->pending.reserve(256);
    shared->ended.reserve(256);
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = SDL_GetError();
        return nullptr;
    }
    shared->subsystem = true;
    SDL_AudioSpec want{};
    want.freq = sampleRate;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = static_cast<Uint16>(bufferFrames);
    want.callback = Callback;
    want.userdata = shared.get();
    SDL_AudioSpec have{};
    // No changes allowed: SDL converts to whatever the hardware wants.
    shared->device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (shared->device == 0) {
        error = SDL_GetError();
        // Shared has no destructor that undoes the init, and no DeviceBackend exists yet to do it,
        // so this path must.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    // SDL opens a device paused; callbacks start from here, when the queues and the mixer are
    // already built.
    SDL_PauseAudioDevice(shared->device, 0);
    return std::unique_ptr<DeviceBackend>(new DeviceBackend(std::move(shared)));
}

DeviceBackend::DeviceBackend(std::unique_ptr<Shared> shared) : shared_(std::move(shared)) {}

DeviceBackend::~DeviceBackend() {
    // Closing waits for a running callback, so the mixer's clip pointers are not used afterwards.
    if (shared_->device != 0)
        SDL_CloseAudioDevice(shared_->device);
    if (shared_->subsystem)
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void DeviceBackend::Exchange(std::vector<MixCommand>& commands, double,
                             std::vector<MixEvent>& events) {
    std::lock_guard<std::mutex> guard(shared_->lock);
    if (!commands.empty()) {
        if (shared_->pending.empty()) {
            shared_->pending.swap(commands);
        } else {
            shared_->pending.insert(shared_->pending.end(), commands.begin(), commands.end());
        }
        commands.clear();
    }
    // Ends are appended, so events the caller still holds are kept.
    events.insert(events.end(), shared_->ended.begin(), shared_->ended.end());
    shared_->ended.clear();
}

}  // namespace sl::audio_detail
