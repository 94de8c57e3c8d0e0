#include <engine/audio/internal/Decode.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace sl::audio_detail {
namespace {

constexpr int kHalfWidth = 16;        // zero crossings of the sinc on each side
constexpr int kTableResolution = 512;  // kernel table entries per zero crossing

// Blackman-windowed sinc, tabulated once: K(u) for u in [0, kHalfWidth].
const std::vector<float>& KernelTable() {
    static const std::vector<float> table = [] {
        std::vector<float> t(kHalfWidth * kTableResolution + 2, 0.0f);
        for (size_t i = 0; i + 1 < t.size(); ++i) {
            double u = static_cast<double>(i) / kTableResolution;
            double z = u / kHalfWidth;
            if (z > 1.0) break;
            double sinc = u == 0.0 ? 1.0 : std::sin(std::numbers::pi * u) / (std::numbers::pi * u);
            double window = 0.42 + 0.5 * std::cos(std::numbers::pi * z) + 0.08 * std::cos(2 * std::numbers::pi * z);
            t[i] = static_cast<float>(sinc * window);
        }
        return t;
    }();
    return table;
}

float Kernel(double u) {
    u = std::fabs(u);
    if (u >= kHalfWidth) return 0.0f;
    const auto& t = KernelTable();
    double x = u * kTableResolution;
    size_t i = static_cast<size_t>(x);
    float frac = static_cast<float>(x - static_cast<double>(i));
    return t[i] + (t[i + 1] - t[i]) * frac;
}

}  // namespace

std::vector<float> Resample(const std::vector<float>& in, int channels, int inRate, int outRate) {
    if (inRate == outRate || in.empty() || channels <= 0) return in;
    const size_t inFrames = in.size() / static_cast<size_t>(channels);
    const double ratio = static_cast<double>(outRate) / inRate;
    const size_t outFrames = static_cast<size_t>(std::llround(static_cast<double>(inFrames) * ratio));
    // Below the lower of the two Nyquist limits, with a little room for the filter's slope.
    const double cutoff = std::min(1.0, ratio) * 0.94;
    const double support = kHalfWidth / cutoff;  // in input frames

    std::vector<float> out(outFrames * channels, 0.0f);
    std::vector<float> weights;
    for (size_t n = 0; n < outFrames; ++n) {
        double t = static_cast<double>(n) / ratio;
        long first = static_cast<long>(std::ceil(t - support));
        long last = static_cast<long>(std::floor(t + support));
        weights.clear();
        double sum = 0.0;
        for (long k = first; k <= last; ++k) {
            float w = Kernel((t - static_cast<double>(k)) * cutoff);
            weights.push_back(w);
            sum += w;
        }
        // Normalising by the whole kernel keeps a constant signal exactly constant.
        const float norm = sum != 0.0 ? static_cast<float>(1.0 / sum) : 0.0f;
        for (int c = 0; c < channels; ++c) {
            double acc = 0.0;
            for (long k = first; k <= last; ++k) {
                if (k < 0 || k >= static_cast<long>(inFrames)) continue;
                acc += static_cast<double>(weights[static_cast<size_t>(k - first)]) *
                       in[static_cast<size_t>(k) * channels + c];
            }
            out[n * channels + c] = std::clamp(static_cast<float>(acc) * norm, -1.0f, 1.0f);
        }
    }
    return out;
}

}  // namespace sl::audio_detail
