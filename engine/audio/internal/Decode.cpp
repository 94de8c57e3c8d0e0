/*
 * Turns a WAV or OGG Vorbis file held in memory into interleaved float samples of one or two
 * channels at the file's own rate. DecodeAudio picks the decoder from the first four bytes. For
 * WAV, the chunks are first gathered into a WavLayout and checked, and ReadWavHeader and DecodeWav
 * share that step, so they accept the same files and agree on length. OGG data goes through
 * stb_vorbis block by block. Failures come back as an Error with a readable message.
 */
#include <engine/audio/internal/Decode.h>

#include <algorithm>
#include <cstring>
#include <string>

#define STB_VORBIS_HEADER_ONLY
#include <stb_vorbis.h>

namespace sl::audio_detail {
namespace {

// Upper limit for both formats; it also guarantees that the unsigned rate from the file fits in an
// int.
constexpr int kMaxRate = 384000;

// Values are built byte by byte in little-endian order, so neither the pointer's alignment nor the
// host's byte order matters. The caller must have checked that the bytes exist.
uint16_t U16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
uint32_t U32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// Takes the first two of several channels (front left and right in every common layout).
void FoldChannels(std::vector<float>& samples, int fileChannels, int outChannels) {
    if (fileChannels == outChannels)
        return;
    size_t frames = samples.size() / static_cast<size_t>(fileChannels);
    // Works in place going forward, since the write position never passes the read position: with
    // 6 channels folded to 2, frame 1 moves from 6 and 7 to 2 and 3. This needs outChannels to be
    // no larger than fileChannels.
    for (size_t f = 0; f < frames; ++f) {
        for (int c = 0; c < outChannels; ++c) {
            samples[f * outChannels + c] = samples[f * fileChannels + c];
        }
    }
    samples.resize(frames * outChannels);
}

// What the chunks of a WAV file say: its format, where its samples are, its loop.
struct WavLayout {
    bool haveFormat = false;
    uint16_t format = 0, channels = 0, bits = 0, blockAlign = 0;
    uint32_t rate = 0;
    // Points into the caller's bytes, which must outlive the layout; null means that no data chunk
    // was found.
    const uint8_t* data = nullptr;
    size_t dataSize = 0;
    bool haveLoop = false;
    // Counted in frames, with loopEnd naming the last frame played, not the one after it.
    uint32_t loopStart = 0, loopEnd = 0;
};

// Walks the chunks after the RIFF header: the format, the sampler's loop, the first data chunk.
Result<WavLayout> ReadChunks(std::span<const uint8_t> bytes) {
    const uint8_t* p = bytes.data();
    const size_t size = bytes.size();
    if (size < 12 || std::memcmp(p, "RIFF", 4) != 0 || std::memcmp(p + 8, "WAVE", 4) != 0) {
        return Error{"not a RIFF/WAVE file"};
    }
    WavLayout w;
    size_t at = 12;
    // Room for the 8-byte chunk header is required first, so the subtraction for available cannot
    // wrap below zero.
    while (at + 8 <= size) {
        const uint8_t* chunk = p + at;
        size_t chunkSize = U32(chunk + 4);
        size_t body = at + 8;
        size_t available = size - body;
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            // Both sizes are tested: the declared one, so that fields are not read from the next
            // chunk, and the real one, so that reads stay inside the buffer.
            if (chunkSize < 16 || available < 16)
                return Error{"the WAV format chunk is too short"};
            w.format = U16(p + body);
            w.channels = U16(p + body + 2);
            w.rate = U32(p + body + 4);
            w.blockAlign = U16(p + body + 12);
            w.bits = U16(p + body + 14);
            if (w.format == 0xFFFE) {
                // Extensible: the real format is the first two bytes of the sub-format id.
                if (chunkSize < 40 || available < 40)
                    return Error{"the WAV extensible format chunk is too short"};
                w.format = U16(p + body + 24);
            }
            w.haveFormat = true;
        } else if (std::memcmp(chunk, "smpl", 4) == 0) {
            // Sampler chunk: 36 bytes of header, the loop count at 28, then 24 bytes per loop.
            if (chunkSize >= 60 && available >= 60 && U32(p + body + 28) > 0) {
                w.haveLoop = true;
                w.loopStart = U32(p + body + 36 + 8);
                w.loopEnd = U32(p + body + 36 + 12);
            }
        } else if (std::memcmp(chunk, "data", 4) == 0 && !w.data) {
            w.data = p + body;
            // Writers that stream often leave the size too large or unset: keep what is there.
            w.dataSize = std::min(chunkSize, available);
        }
        // A chunk that claims more than is left must be the last, and stopping here also keeps its
        // size out of the next offset.
        if (chunkSize > available)
            break;
        // Chunks are padded to an even length, so a 5-byte body takes 6 bytes. Each pass advances
        // by at least 8, so the walk ends even on empty chunks.
        at = body + chunkSize + (chunkSize & 1);
    }
    return w;
}

// The file has both chunks, and samples the decoder reads in blocks that match their format.
Status CheckLayout(const WavLayout& w) {
    if (!w.haveFormat)
        return Error{"the WAV file has no format chunk"};
    if (!w.data)
        return Error{"the WAV file has no data chunk"};
    if (w.channels == 0 || w.channels > 32)
        return Error{"the WAV file has " + std::to_string(w.channels) + " channels"};
    if (w.rate == 0 || w.rate > static_cast<uint32_t>(kMaxRate)) {
        return Error{"the WAV sample rate " + std::to_string(w.rate) + " is out of range"};
    }
    bool pcm = w.format == 1 && (w.bits == 8 || w.bits == 16 || w.bits == 24 || w.bits == 32);
    bool floating = w.format == 3 && (w.bits == 32 || w.bits == 64);
    if (!pcm && !floating) {
        return Error{"unsupported WAV encoding (format " + std::to_string(w.format) + ", " +
                     std::to_string(w.bits) + " bits); use PCM 8/16/24/32-bit or float"};
    }
    // For 24-bit stereo this demands 3 * 2 = 6 bytes. With the checks above it also makes
    // blockAlign nonzero, which the frame count divides by, and keeps frames * channels samples
    // within dataSize.
    if (w.blockAlign != w.bits / 8u * w.channels)
        return Error{"the WAV block size does not match its format"};
    return {};
}

// One sample as -1..1; NaN and out-of-range floats from a damaged file must not reach the mixer.
float ReadSample(const uint8_t* s, uint16_t bits, bool floating) {
    float v = 0.0f;
    if (floating && bits == 32) {
        uint32_t u = U32(s);
        std::memcpy(&v, &u, 4);
    } else if (floating) {
        uint64_t u = static_cast<uint64_t>(U32(s)) | (static_cast<uint64_t>(U32(s + 4)) << 32);
        double d;
        std::memcpy(&d, &u, 8);
        v = static_cast<float>(d);
    } else if (bits == 8) {
        // 8-bit WAV samples are unsigned with silence at 128: 0 gives -1, 128 gives 0 and 255
        // gives about 0.992.
        v = (static_cast<float>(s[0]) - 128.0f) / 128.0f;
    } else if (bits == 16) {
        v = static_cast<float>(static_cast<int16_t>(U16(s))) / 32768.0f;
    } else if (bits == 24) {
        // The three bytes fill the top of a 32-bit word so that the shift back down copies the
        // sign: FF FF FF becomes FFFFFF00, then -1.
        int32_t x = static_cast<int32_t>((s[0] << 8) | (s[1] << 16) |
                                         (static_cast<uint32_t>(s[2]) << 24)) >>
                    8;
        v = static_cast<float>(x) / 8388608.0f;
    } else {
        v = static_cast<float>(static_cast<double>(static_cast<int32_t>(U32(s))) / 2147483648.0);
    }
    return v == v ? std::clamp(v, -1.0f, 1.0f) : 0.0f;
}

// The chunks read and their layout checked: what the header and the full decode both start from.
Result<WavLayout> ReadCheckedLayout(std::span<const uint8_t> bytes) {
    auto layout = ReadChunks(bytes);
    if (!layout)
        return Error{layout.error()};
    if (Status s = CheckLayout(layout.value()); !s)
        return Error{s.error()};
    return layout;
}

}  // namespace

Result<WavHeader> ReadWavHeader(std::span<const uint8_t> bytes) {
    auto layout = ReadCheckedLayout(bytes);
    if (!layout)
        return Error{layout.error()};
    const WavLayout& w = layout.value();
    WavHeader h;
    h.channels = std::min<int>(w.channels, 2);
    h.sampleRate = static_cast<int>(w.rate);
    // Whole blocks only: 10 bytes in blocks of 4 make 2 frames and the rest is dropped.
    h.frames = w.dataSize / w.blockAlign;
    // A sound counts as a loop only if the first loop covers all of it: for 1000 frames, start 0
    // and end 999 or later. DecodeWav repeats this test, so change both together.
    h.loops = w.haveLoop && h.frames > 0 && w.loopStart == 0 && w.loopEnd + 1 >= h.frames;
    return h;
}

Result<DecodedAudio> DecodeWav(std::span<const uint8_t> bytes) {
    auto layout = ReadCheckedLayout(bytes);
    if (!layout)
        return Error{layout.error()};
    const WavLayout& w = layout.value();

    const bool floating = w.format == 3;
    const size_t bytesPerSample = w.bits / 8u;
    const size_t frames = w.dataSize / w.blockAlign;
    DecodedAudio out;
    out.sampleRate = static_cast<int>(w.rate);
    out.channels = std::min<int>(w.channels, 2);
    // Sized for all of the file's channels; the extra ones are dropped by FoldChannels once
    // everything is converted.
    out.samples.resize(frames * w.channels);
    if (!floating && w.bits == 16) {
        // The usual format, in a loop the compiler vectorises: every 16-bit value / 32768 is
        // inside -1..1 already.
        float* to = out.samples.data();
        const uint8_t* from = w.data;
        for (size_t i = 0, n = frames * w.channels; i < n; ++i) {
            const auto v = static_cast<int16_t>(static_cast<uint16_t>(from[2 * i]) |
                                                static_cast<uint16_t>(from[2 * i + 1] << 8));
            to[i] = static_cast<float>(v) * (1.0f / 32768.0f);
        }
    } else {
        for (size_t i = 0; i < frames * w.channels; ++i)
            out.samples[i] = ReadSample(w.data + i * bytesPerSample, w.bits, floating);
    }
    FoldChannels(out.samples, w.channels, out.channels);
    out.loops = w.haveLoop && frames > 0 && w.loopStart == 0 && w.loopEnd + 1 >= frames;
    return out;
}

Result<DecodedAudio> DecodeOgg(std::span<const uint8_t> bytes) {
    // stb_vorbis takes the length as an int, so a larger size would not survive the cast below.
    if (bytes.size() > static_cast<size_t>(INT32_MAX))
        return Error{"the OGG file is too large"};
    int error = 0;
    stb_vorbis* v =
        stb_vorbis_open_memory(bytes.data(), static_cast<int>(bytes.size()), &error, nullptr);
    if (!v)
        return Error{"not a readable OGG Vorbis stream (decoder error " + std::to_string(error) +
                     ")"};
    stb_vorbis_info info = stb_vorbis_get_info(v);
    if (info.channels <= 0 || info.sample_rate == 0 ||
        info.sample_rate > static_cast<unsigned>(kMaxRate)) {
        // From here on the decoder is open, so each way out has to close it.
        stb_vorbis_close(v);
        return Error{"the OGG stream has an unusable channel count or sample rate"};
    }
    DecodedAudio out;
    out.sampleRate = static_cast<int>(info.sample_rate);
    out.channels = std::min(info.channels, 2);
    // The declared length is only a hint; decode until the stream ends.
    size_t hint = stb_vorbis_stream_length_in_samples(v);
    // Reserves for declared lengths under 28.8 million frames, ten minutes at 48 kHz, so that a
    // damaged header cannot demand a huge allocation up front. Longer streams still decode and the
    // vector grows as needed.
    if (hint > 0 && hint < 48000u * 600u)
        out.samples.reserve(hint * out.channels);
    std::vector<float> block(4096 * static_cast<size_t>(out.channels));
    for (;;) {
        // The size passed in counts floats, but the result counts frames per channel, hence the
        // multiplication below: 4096 stereo frames fill 8192 floats.
        int got = stb_vorbis_get_samples_float_interleaved(v, out.channels, block.data(),
                                                           static_cast<int>(block.size()));
        if (got <= 0)
            break;
        out.samples.insert(out.samples.end(), block.begin(),
                           block.begin() + static_cast<long>(got) * out.channels);
    }
    stb_vorbis_close(v);
    // Lossy decoding can overshoot full scale, so samples are brought back to the range promised
    // for DecodedAudio, with NaN turned to silence.
    for (float& s : out.samples) s = s == s ? std::clamp(s, -1.0f, 1.0f) : 0.0f;
    return out;
}

Result<DecodedAudio> DecodeAudio(std::span<const uint8_t> bytes) {
    // The size is tested before memcmp so that short input falls through to the error. Only the
    // outer tag is looked at here; ReadChunks still rejects a RIFF file that is not WAVE.
    if (bytes.size() >= 4 && std::memcmp(bytes.data(), "RIFF", 4) == 0)
        return DecodeWav(bytes);
    if (bytes.size() >= 4 && std::memcmp(bytes.data(), "OggS", 4) == 0)
        return DecodeOgg(bytes);
    return Error{"not a WAV or OGG Vorbis file"};
}

}  // namespace sl::audio_detail
