#include <engine/audio/internal/Decode.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <numeric>

namespace sl::audio_detail {
namespace {

constexpr int kHalfWidth = 16;         // zero crossings of the sinc on each side
constexpr int kTableResolution = 512;  // kernel table entries per zero crossing

// Blackman-windowed sinc, tabulated once: K(u) for u in [0, kHalfWidth].
const std::vector<float>& KernelTable() {
    static const std::vector<float> table = [] {
        std::vector<float> t(kHalfWidth * kTableResolution + 2, 0.0f);
        for (size_t i = 0; i + 1 < t.size(); ++i) {
            double u = static_cast<double>(i) / kTableResolution;
            double z = u / kHalfWidth;
            if (z > 1.0)
                break;
            double sinc = u == 0.0 ? 1.0 : std::sin(std::numbers::pi * u) / (std::numbers::pi * u);
            double window = 0.42 + 0.5 * std::cos(std::numbers::pi * z) +
                            0.08 * std::cos(2 * std::numbers::pi * z);
            t[i] = static_cast<float>(sinc * window);
        }
        return t;
    }();
    return table;
}

float Kernel(double u) {
    u = std::fabs(u);
    if (u >= kHalfWidth)
        return 0.0f;
    const auto& t = KernelTable();
    double x = u * kTableResolution;
    size_t i = static_cast<size_t>(x);
    float frac = static_cast<float>(x - static_cast<double>(i));
    return t[i] + (t[i + 1] - t[i]) * frac;
}

}  // namespace

namespace {

// Rates in a small whole ratio (22050 -> 48000 is 147 : 320) repeat the same kernel phases, so
// the weights are computed once per phase and every output frame is a short dot product.
// Whether a conversion was told to give up; looked at once every few thousand frames.
bool Stopped(const std::atomic<bool>* stop, size_t frame) {
    return stop && (frame & 4095) == 0 && stop->load(std::memory_order_relaxed);
}

std::vector<float> ResamplePolyphase(const std::vector<float>& in, int channels, size_t inFrames,
                                     size_t outFrames, long up, long down, double cutoff,
                                     bool circular, const std::atomic<bool>* stop) {
    const long half = static_cast<long>(std::ceil(kHalfWidth / cutoff));
    // Each phase's weights padded with zeros to whole groups of eight, so that the inner product
    // runs in eight independent float sums the compiler turns into vector arithmetic.
    constexpr long kLanes = 8;
    const long taps = (2 * half + kLanes - 1) / kLanes * kLanes;
    std::vector<float> bank(static_cast<size_t>(up * taps), 0.0f);
    std::vector<float> norm(static_cast<size_t>(up));
    for (long phase = 0; phase < up; ++phase) {
        double sum = 0.0;
        for (long j = 0; j < 2 * half; ++j) {
            double distance = static_cast<double>(phase) / static_cast<double>(up) +
                              static_cast<double>(half - 1 - j);
            float w = Kernel(distance * cutoff);
            bank[static_cast<size_t>(phase * taps + j)] = w;
            sum += w;
        }
        norm[static_cast<size_t>(phase)] = sum != 0.0 ? static_cast<float>(1.0 / sum) : 0.0f;
    }
    // Each channel's samples side by side for the inner product (a mono clip is that already).
    std::vector<std::vector<float>> planes;
    if (channels > 1) {
        planes.assign(static_cast<size_t>(channels), std::vector<float>(inFrames));
        for (size_t i = 0; i < inFrames; ++i) {
            for (int c = 0; c < channels; ++c)
                planes[static_cast<size_t>(c)][i] = in[i * channels + c];
        }
    }
    const long length = static_cast<long>(inFrames);
    std::vector<float> out(outFrames * channels, 0.0f);
    for (size_t n = 0; n < outFrames; ++n) {
        if (Stopped(stop, n))
            return out;
        const uint64_t pos = static_cast<uint64_t>(n) * static_cast<uint64_t>(down);
        const long base = static_cast<long>(pos / static_cast<uint64_t>(up));
        const long phase = static_cast<long>(pos % static_cast<uint64_t>(up));
        const long first = base - half + 1;
        const float* w = &bank[static_cast<size_t>(phase * taps)];
        for (int c = 0; c < channels; ++c) {
            double acc = 0.0;
            float scale = norm[static_cast<size_t>(phase)];
            if (first >= 0 && first + taps <= length) {
                const float* x = channels == 1
                                     ? &in[static_cast<size_t>(first)]
                                     : &planes[static_cast<size_t>(c)][static_cast<size_t>(first)];
                float lanes[kLanes] = {};
                for (long j = 0; j < taps; j += kLanes) {
                    for (long l = 0; l < kLanes; ++l) lanes[l] += w[j + l] * x[j + l];
                }
                acc = ((lanes[0] + lanes[4]) + (lanes[1] + lanes[5])) +
                      ((lanes[2] + lanes[6]) + (lanes[3] + lanes[7]));
            } else {
                // Near the ends: a loop wraps round; anything else uses only the taps inside the
                // clip, renormalised, rather than reading silence that would fade the ends.
                double sum = 0.0;
                for (long j = 0; j < taps; ++j) {
                    long k = first + j;
                    if (circular) {
                        k = ((k % length) + length) % length;
                    } else if (k < 0 || k >= length) {
                        continue;
                    }
                    acc += static_cast<double>(w[j]) * in[static_cast<size_t>(k) * channels + c];
                    sum += w[j];
                }
                scale = sum > 1e-6 ? static_cast<float>(1.0 / sum) : 0.0f;
            }
            out[n * channels + c] = std::clamp(static_cast<float>(acc) * scale, -1.0f, 1.0f);
        }
    }
    return out;
}

}  // namespace

size_t ResampledFrames(size_t inFrames, int inRate, int outRate) {
    if (inRate == outRate || inFrames == 0)
        return inFrames;
    const double ratio = static_cast<double>(outRate) / inRate;
    return std::max<size_t>(
        1, static_cast<size_t>(std::llround(static_cast<double>(inFrames) * ratio)));
}

std::vector<float> Resample(const std::vector<float>& in, int channels, int inRate, int outRate,
                            bool circular, const std::atomic<bool>* stop) {
    if (inRate == outRate || in.empty() || channels <= 0)
        return in;
    const size_t inFrames = in.size() / static_cast<size_t>(channels);
    const double ratio = static_cast<double>(outRate) / inRate;
    const size_t outFrames = ResampledFrames(inFrames, inRate, outRate);
    // A loop is stretched by under a frame so that it holds a whole number of output frames:
    // then the step across the seam is the same as every other step.
    const double step =
        circular ? static_cast<double>(inFrames) / static_cast<double>(outFrames) : 1.0 / ratio;
    // Below the lower of the two Nyquist limits, with a little room for the filter's slope.
    const double cutoff = std::min(1.0, ratio) * 0.94;
    const long divisor = std::gcd(inRate, outRate);
    const long up = outRate / divisor, down = inRate / divisor;
    // A stretched loop no longer steps by the plain ratio; only an exact fit may use the bank.
    const bool exactSteps =
        !circular || static_cast<uint64_t>(outFrames) * static_cast<uint64_t>(down) ==
                         static_cast<uint64_t>(inFrames) * static_cast<uint64_t>(up);
    if (up <= 4096 && exactSteps) {
        return ResamplePolyphase(in, channels, inFrames, outFrames, up, down, cutoff, circular,
                                 stop);
    }
    const double support = kHalfWidth / cutoff;  // in input frames

    std::vector<float> out(outFrames * channels, 0.0f);
    std::vector<float> weights;
    for (size_t n = 0; n < outFrames; ++n) {
        if (Stopped(stop, n))
            return out;
        double t = static_cast<double>(n) * step;
        long first = static_cast<long>(std::ceil(t - support));
        long last = static_cast<long>(std::floor(t + support));
        weights.clear();
        double sum = 0.0;
        for (long k = first; k <= last; ++k) {
            float w = Kernel((t - static_cast<double>(k)) * cutoff);
            weights.push_back(w);
            // Only taps inside the clip count: at the ends the kernel is renormalised instead of
            // reading silence beyond them, which would fade a loop out and in at its seam.
            if (circular || (k >= 0 && k < static_cast<long>(inFrames)))
                sum += w;
        }
        const float norm = sum > 1e-6 ? static_cast<float>(1.0 / sum) : 0.0f;
        for (int c = 0; c < channels; ++c) {
            double acc = 0.0;
            if (circular) {
                const long length = static_cast<long>(inFrames);
                for (long k = first; k <= last; ++k) {
                    long wrapped = ((k % length) + length) % length;
                    acc += static_cast<double>(weights[static_cast<size_t>(k - first)]) *
                           in[static_cast<size_t>(wrapped) * channels + c];
                }
            } else {
                for (long k = std::max(first, 0L);
                     k <= std::min(last, static_cast<long>(inFrames) - 1); ++k) {
                    acc += static_cast<double>(weights[static_cast<size_t>(k - first)]) *
                           in[static_cast<size_t>(k) * channels + c];
                }
            }
            out[n * channels + c] = std::clamp(static_cast<float>(acc) * norm, -1.0f, 1.0f);
        }
    }
    return out;
}

}  // namespace sl::audio_detail
