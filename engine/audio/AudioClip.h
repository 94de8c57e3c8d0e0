#pragma once
// A sound held in memory at the mix rate, ready for any number of voices at once. Loaded from WAV
// (PCM 8/16/24/32-bit or float, mono or stereo) or OGG Vorbis files under content/ through
// Assets ("audio clip" kind), or made from samples in code.
#include <atomic>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <engine/core/Asset.h>
#include <engine/core/Result.h>
#include <engine/core/WorkerPool.h>

namespace sl {

class AudioClip final : public Asset {
  public:
    // Every clip is converted to this rate when it is made, so mixing never resamples.
    static constexpr int kMixRate = 48000;

    // `interleaved` holds `channels` (1 or 2) samples per frame at `sampleRate`, in -1..1.
    // Samples that need converting (another rate; a WAV file's) are converted on `workers`, or
    // without a pool when they are first read.
    static std::shared_ptr<AudioClip> FromSamples(std::span<const float> interleaved, int channels,
                                                  int sampleRate, std::string name = "generated",
                                                  bool isLoop = false,
                                                  WorkerPool* workers = nullptr);
    static Result<std::shared_ptr<AudioClip>> FromMemory(std::span<const uint8_t> fileBytes,
                                                         std::string name = "memory",
                                                         WorkerPool* workers = nullptr);
    static Result<std::shared_ptr<AudioClip>> FromFile(const std::filesystem::path& file,
                                                       WorkerPool* workers = nullptr);

    const std::string& name() const { return assetPath(); }
    int channels() const { return channels_; }
    // Frames at the mix rate (known before the samples are).
    size_t frames() const { return frames_; }
    double length() const { return static_cast<double>(frames()) / kMixRate; }
    // The rate of the data the clip was made from.
    int sourceRate() const { return sourceRate_; }
    // Made as a loop (a WAV sampler chunk spanning the file, or FromSamples with `isLoop`): it was
    // resampled as one period of a cycle, so its end runs into its start without a seam.
    bool madeAsLoop() const { return loop_; }
    // Interleaved samples at the mix rate.
    const float* data() const {
        WaitForSamples();
        return samples_.data();
    }
    float Sample(size_t frame, int channel = 0) const;
    float Peak() const;

    ~AudioClip() override;

  private:
    AudioClip() = default;
    static std::shared_ptr<AudioClip> Make(std::vector<float> samples, int channels, int rate,
                                           std::string name, bool loop, WorkerPool* workers);
    // A WAV file's bytes, checked: its samples are converted and resampled on the worker.
    static Result<std::shared_ptr<AudioClip>> FromBytes(std::vector<uint8_t> bytes,
                                                        std::string name, WorkerPool* workers);
    // Starts `work` (which fills samples_) on `workers`, or leaves it for the first read.
    void StartConverting(std::function<void()> work, WorkerPool* workers);
    // Clips at another rate, and WAV files' samples, are brought to the mix rate on a worker
    // thread, so that loading a scene does not wait for it; the first use of the samples waits for
    // that (by then it is usually done; if no worker has started it, the reader converts).
    void WaitForSamples() const { converting_.Wait(); }

    WorkerPool::Job converting_;
    std::atomic<bool> abandon_{false};  // set by the destructor: the worker may stop
    std::vector<float> samples_;
    int channels_ = 1;
    size_t frames_ = 0;
    int sourceRate_ = kMixRate;
    bool loop_ = false;
};

}  // namespace sl
