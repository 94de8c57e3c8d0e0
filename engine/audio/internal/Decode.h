#pragma once
// Decoding of audio files held in memory, and the resampler that brings them to the mix rate.
// Every length and offset read from a file is checked against the bytes that are really there.
#include <atomic>
#include <cstdint>
#include <span>
#include <vector>

#include <engine/core/Result.h>

namespace sl::audio_detail {

struct DecodedAudio {
    std::vector<float> samples;  // interleaved, -1..1
    int channels = 1;            // 1 or 2 (more are folded to two)
    int sampleRate = 0;
    bool loops = false;  // a WAV sampler chunk marks the whole file as one loop
    size_t frames() const {
        return channels > 0 ? samples.size() / static_cast<size_t>(channels) : 0;
    }
};

// WAV (PCM 8/16/24/32-bit, float 32/64, plain or extensible header) or OGG Vorbis, by content.
// A WAV "smpl" chunk whose first loop spans the whole file marks the sound as a loop.
Result<DecodedAudio> DecodeAudio(std::span<const uint8_t> bytes);
Result<DecodedAudio> DecodeWav(std::span<const uint8_t> bytes);
// What DecodeWav would give, but the samples, from the file's chunks alone (its errors are
// DecodeWav's): a clip checks the file and knows its length before the samples are converted.
struct WavHeader {
    int channels = 1;  // as DecodedAudio's
    int sampleRate = 0;
    size_t frames = 0;
    bool loops = false;
};
Result<WavHeader> ReadWavHeader(std::span<const uint8_t> bytes);
Result<DecodedAudio> DecodeOgg(std::span<const uint8_t> bytes);

// Band-limited (windowed sinc) conversion of interleaved samples from one rate to another.
// `circular` treats the samples as one period of a loop, so the seam stays continuous. When
// `stop` is given and becomes true the conversion gives up early (its result is then unusable).
std::vector<float> Resample(const std::vector<float>& in, int channels, int inRate, int outRate,
                            bool circular = false, const std::atomic<bool>* stop = nullptr);
// The number of frames Resample makes of `inFrames` frames.
size_t ResampledFrames(size_t inFrames, int inRate, int outRate);

}  // namespace sl::audio_detail
