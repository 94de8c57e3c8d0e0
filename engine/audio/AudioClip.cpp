#include <engine/audio/AudioClip.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include <engine/audio/AudioSystem.h>
#include <engine/audio/internal/Decode.h>
#include <engine/core/Assets.h>
#include <engine/core/Engine.h>

namespace sl {

std::shared_ptr<AudioClip> AudioClip::Make(std::vector<float> samples, int channels, int rate,
                                           std::string name, bool loop, WorkerPool* workers) {
    auto clip = std::shared_ptr<AudioClip>(new AudioClip());
    clip->channels_ = channels;
    clip->sourceRate_ = rate;
    clip->loop_ = loop;
    clip->SetAssetPath(std::move(name));
    if (rate == kMixRate) {
        clip->samples_ = std::move(samples);
        clip->frames_ = clip->samples_.size() / static_cast<size_t>(channels);
        return clip;
    }
    // The length at the mix rate is known at once; only the worker touches samples_ until the
    // job has run. The clip waits for it before any read of the samples and in its destructor
    // (which first tells it to give up: a clip let go during the load is not finished for nobody).
    clip->frames_ = audio_detail::ResampledFrames(samples.size() / static_cast<size_t>(channels),
                                                  rate, kMixRate);
    AudioClip* raw = clip.get();
    clip->StartConverting(
        [raw, in = std::move(samples), channels, rate, loop]() {
            raw->samples_ =
                audio_detail::Resample(in, channels, rate, kMixRate, loop, &raw->abandon_);
        },
        workers);
    return clip;
}

void AudioClip::StartConverting(std::function<void()> work, WorkerPool* workers) {
    // Whatever the work gives (a decode that failed after all, a resample given up), readers get
    // exactly the frames the clip said it has: silence where samples are missing.
    // A conversion that runs out of memory leaves silence too: its readers include the mixer's
    // thread, where nothing may throw.
    auto filled = [this, work = std::move(work)] {
        try {
            work();
        } catch (const std::bad_alloc&) {
            samples_.clear();
        }
        samples_.resize(frames_ * static_cast<size_t>(channels_), 0.0f);
    };
    converting_ = workers ? workers->Submit(std::move(filled)) : WorkerPool::Deferred(filled);
}

Result<std::shared_ptr<AudioClip>> AudioClip::FromBytes(std::vector<uint8_t> bytes,
                                                        std::string name, WorkerPool* workers) {
    auto header = audio_detail::ReadWavHeader(bytes);
    if (!header)
        return Error{header.error()};
    const audio_detail::WavHeader& h = header.value();
    if (h.frames == 0)
        return Error{"the file holds no samples"};
    auto clip = std::shared_ptr<AudioClip>(new AudioClip());
    clip->channels_ = h.channels;
    clip->sourceRate_ = h.sampleRate;
    clip->loop_ = h.loops;
    clip->SetAssetPath(std::move(name));
    clip->frames_ = audio_detail::ResampledFrames(h.frames, h.sampleRate, kMixRate);
    AudioClip* raw = clip.get();
    clip->StartConverting(
        [raw, file = std::move(bytes)]() {
            // The chunks were checked above: this decode gives the header's format and length.
            auto decoded = audio_detail::DecodeWav(file);
            if (!decoded)
                return;
            auto& d = decoded.value();
            raw->samples_ = d.sampleRate == kMixRate
                                ? std::move(d.samples)
                                : audio_detail::Resample(d.samples, d.channels, d.sampleRate,
                                                         kMixRate, d.loops, &raw->abandon_);
        },
        workers);
    return clip;
}

AudioClip::~AudioClip() {
    // A conversion not started is dropped; one running is told to give up and waited for.
    abandon_.store(true, std::memory_order_relaxed);
    converting_.Cancel();
}

std::shared_ptr<AudioClip> AudioClip::FromSamples(std::span<const float> interleaved, int channels,
                                                  int sampleRate, std::string name, bool isLoop,
                                                  WorkerPool* workers) {
    channels = std::clamp(channels, 1, 2);
    if (sampleRate <= 0)
        sampleRate = kMixRate;
    std::vector<float> samples(
        interleaved.begin(),
        interleaved.begin() + static_cast<long>(interleaved.size() / channels * channels));
    for (float& s : samples) s = s == s ? std::clamp(s, -1.0f, 1.0f) : 0.0f;
    return Make(std::move(samples), channels, sampleRate, std::move(name), isLoop, workers);
}

Result<std::shared_ptr<AudioClip>> AudioClip::FromMemory(std::span<const uint8_t> fileBytes,
                                                         std::string name, WorkerPool* workers) {
    if (fileBytes.size() >= 4 && std::memcmp(fileBytes.data(), "RIFF", 4) == 0)
        return FromBytes({fileBytes.begin(), fileBytes.end()}, std::move(name), workers);
    auto decoded = audio_detail::DecodeAudio(fileBytes);
    if (!decoded)
        return Error{decoded.error()};
    auto& d = decoded.value();
    if (d.samples.empty())
        return Error{"the file holds no samples"};
    return Make(std::move(d.samples), d.channels, d.sampleRate, std::move(name), d.loops, workers);
}

Result<std::shared_ptr<AudioClip>> AudioClip::FromFile(const std::filesystem::path& file,
                                                       WorkerPool* workers) {
    std::vector<uint8_t> bytes;
    if (!ReadFileBytes(file, bytes))
        return Error{"cannot open " + file.string()};
    if (bytes.size() >= 4 && std::memcmp(bytes.data(), "RIFF", 4) == 0)
        return FromBytes(std::move(bytes), file.string(), workers);
    return FromMemory(bytes, file.string(), workers);
}

float AudioClip::Sample(size_t frame, int channel) const {
    WaitForSamples();
    if (frame >= frames_)
        return 0.0f;
    channel = std::clamp(channel, 0, channels_ - 1);
    return samples_[frame * channels_ + channel];
}

float AudioClip::Peak() const {
    WaitForSamples();
    float peak = 0.0f;
    for (float s : samples_) peak = std::max(peak, std::fabs(s));
    return peak;
}

namespace {
Result<std::shared_ptr<Asset>> LoadClip(const std::filesystem::path& file, std::string_view name,
                                        WorkerPool* workers) {
    if (file.empty())
        return Error{"there are no builtin clips ('" + std::string(name) + "')"};
    auto clip = AudioClip::FromFile(file, workers);
    if (!clip)
        return Error{clip.error()};
    return std::shared_ptr<Asset>(clip.value());
}
}  // namespace

// A clip is converted ahead, on the engine's workers, only where the audio system mixes; a backend
// that keeps time without samples (headless, silent) never reads them, so they are converted only
// if something else does.
SL_REGISTRATION(AudioClip) {
    Engine* engine = registry.engine();
    registry.Check(registry.assets().RegisterLoader(
        typeid(AudioClip), "audio clip",
        [engine](const std::filesystem::path& file, std::string_view name) {
            const AudioSystem* audio = engine ? engine->Get<AudioSystem>() : nullptr;
            return LoadClip(file, name,
                            audio && audio->mixesSamples() ? &engine->workers() : nullptr);
        }));
}

}  // namespace sl
