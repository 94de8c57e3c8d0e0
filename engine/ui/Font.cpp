/*
 * Parses TrueType bytes with stb_truetype, bakes one glyph atlas for each pixel size asked for,
 * and answers glyph and kerning lookups for text layout. A font comes in through FromFile or
 * FromMemory; FaceAt or BakeAhead then runs BakeFace on the parsed data and keeps the result in
 * faces_. An entry marked `baking` belongs to a worker until FaceAt has waited for it. Neither
 * faces_ nor the kerning cache has a lock, so one thread at a time may use a font. Atlas names
 * start with the font's asset path, which therefore has to be set before the first bake.
 */
#include <engine/ui/Font.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <system_error>

#include <stb_truetype.h>

#include <engine/core/Assets.h>
#include <engine/core/Engine.h>
#include <engine/core/Log.h>
#include <engine/render/Texture.h>

namespace sl {
namespace {

constexpr const char* kSystemDefault = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* kContentDefault = "fonts/DejaVuSans.ttf";

// Symbols beyond Latin-1 that game texts use.
constexpr int kExtraCodepoints[] = {
    0x2013, 0x2014, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2026, 0x20AC,
    0x2122, 0x2190, 0x2191, 0x2192, 0x2193, 0x2713, 0x2605, 0x25B6, 0xFFFD,
};

}  // namespace

// `info` keeps a pointer into `bytes`, so the bytes must not be resized or replaced once
// stbtt_InitFont has run.
struct Font::Impl {
    std::vector<uint8_t> bytes;
    stbtt_fontinfo info{};
};

namespace {
// KernUnits masks with this minus one and takes the top 13 bits of its hash (2^13 = 8192), so a
// new size needs a new shift there.
constexpr size_t kKernSlots = 8192;  // a power of two
}

Font::Font(std::unique_ptr<Impl> impl) : impl_(std::move(impl)), kernCache_(kKernSlots) {}
Font::~Font() {
    // A bake still running reads impl_: let it finish first; one not started never runs.
    for (auto& [size, entry] : faces_) {
        if (entry.baking)
            entry.job.Cancel();
    }
}

Result<std::shared_ptr<Font>> Font::FromMemory(std::vector<uint8_t> ttf) {
    auto impl = std::make_unique<Impl>();
    impl->bytes = std::move(ttf);
    // stb_truetype is not told how long the buffer is, so data shorter than the 12-byte header
    // must be turned away before it reads any.
    if (impl->bytes.size() < 12)
        return Error{"UI: font data is too short to be a TrueType file"};
    // Index 0 picks the first font of a collection. BakeFace packs with index 0 too, so metrics
    // and glyphs come from the same font.
    int offset = stbtt_GetFontOffsetForIndex(impl->bytes.data(), 0);
    if (offset < 0 || !stbtt_InitFont(&impl->info, impl->bytes.data(), offset)) {
        return Error{"UI: not a TrueType font (the file could not be read as one)"};
    }
    // The constructor is private, which std::make_shared cannot reach.
    return std::shared_ptr<Font>(new Font(std::move(impl)));
}

Result<std::shared_ptr<Font>> Font::FromFile(const std::filesystem::path& file) {
    std::vector<uint8_t> bytes;
    if (!ReadFileBytes(file, bytes))
        return Error{"UI: cannot open font file '" + file.string() + "'"};
    auto font = FromMemory(std::move(bytes));
    if (!font)
        return Error{font.error() + ": '" + file.string() + "'"};
    font.value()->SetAssetPath(file.string());
    return font;
}

namespace {
// The default font an engine has read (it looks in that engine's content folder first).
struct DefaultFont {
    std::shared_ptr<Font> font;
};
}  // namespace

// Null also after a failed Default call, which leaves the engine's record behind with an empty
// pointer.
Font* Font::LoadedDefault(const Engine& engine) {
    const DefaultFont* d = engine.Get<DefaultFont>();
    return d ? d->font.get() : nullptr;
}

Result<std::shared_ptr<Font>> Font::Default(Engine& engine) {
    // A reference into the engine's record: assigning it below fills the cache. On failure it
    // stays null, so the next call searches again.
    std::shared_ptr<Font>& cached = engine.GetOrMake<DefaultFont>().font;
    if (cached)
        return cached;
    std::vector<std::filesystem::path> places;
    // The engine's content folder first, then the system's.
    if (auto content = engine.assets().Resolve(kContentDefault))
        places.push_back(content.value());
    places.emplace_back(kSystemDefault);
    for (const auto& p : places) {
        // With an error code, exists does not throw; a place that cannot be examined counts as
        // absent and the search goes on.
        std::error_code ec;
        if (!std::filesystem::exists(p, ec))
            continue;
        auto f = FromFile(p);
        // A file that exists but cannot be loaded ends the search with its error; the next place
        // is not tried.
        if (!f)
            return Error{f.error()};
        cached = f.value();
        // Replaces the file path set by FromFile, so atlases are named like "builtin:default#24"
        // wherever the file was found.
        cached->SetAssetPath("builtin:default");
        return cached;
    }
    return Error{std::string("UI: the default font was not found in content/") + kContentDefault +
                 " or " + kSystemDefault + " (install fonts-dejavu-core)"};
}

int Font::ClampPixelSize(float size) {
    // std::lround has no defined result for NaN or infinity. For ordinary input, 17.5 gives 18,
    // 0.2 gives 1 and 300 gives 256.
    if (!std::isfinite(size))
        return 1;
    return std::clamp(static_cast<int>(std::lround(size)), 1, 256);
}

const Font::Glyph& Font::Face::Get(uint32_t codepoint) const {
    if (codepoint < latin1.size()) {
        // Positions are stored plus one: if the space is glyphs[0], latin1[32] is 1. A zero, as
        // for the control codes 127 to 159, falls through to '?'.
        if (const int16_t at = latin1[codepoint])
            return glyphs[static_cast<size_t>(at - 1)].second;
    } else {
        auto it = std::lower_bound(glyphs.begin(), glyphs.end(), codepoint,
                                   [](const auto& g, uint32_t c) { return g.first < c; });
        if (it != glyphs.end() && it->first == codepoint)
            return it->second;
    }
    // Static because a reference to it is returned. It serves a face without even a '?', such as
    // one whose glyphs fitted no atlas: nothing is drawn and the pen does not move.
    static const Glyph none{};
    const int16_t q = latin1['?'];
    return q ? glyphs[static_cast<size_t>(q - 1)].second : none;
}

void Font::Face::Index() {
    // The binary search in Get needs this order, and the extra code points are not listed in it
    // (0x2713 comes before 0x2605). Sorting also puts those below 256 in front, so the loop below
    // can stop at the first larger one.
    std::sort(glyphs.begin(), glyphs.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    latin1.fill(0);
    for (size_t i = 0; i < glyphs.size() && glyphs[i].first < latin1.size(); ++i)
        latin1[glyphs[i].first] = static_cast<int16_t>(i + 1);
}

namespace {

// One size's glyphs packed into an atlas. Touches nothing but its arguments (the font's bytes and
// info are only read), so it runs on any thread. Glyphs that fit no atlas leave the face without
// glyphs and with a 1x1 blank atlas.
std::unique_ptr<Font::Face> BakeFace(const stbtt_fontinfo& info, const uint8_t* ttf,
                                     int pixelSize) {
    auto face = std::make_unique<Font::Face>();
    face->pixelSize = pixelSize;
    // This maps the em square to pixelSize, as STBTT_POINT_SIZE asks of the packer below; the two
    // must agree or the line metrics would not match the glyphs.
    float scale = stbtt_ScaleForMappingEmToPixels(&info, static_cast<float>(pixelSize));
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(&info, &ascent, &descent, &gap);
    face->ascent = ascent * scale;
    face->descent = descent * scale;
    // Descent is negative, so subtracting it adds height. With 2048 units per em at 32 pixels the
    // scale is 1/64: ascent 1900, descent -500 and gap 0 give 2400 / 64 = 37.5 pixels.
    face->lineHeight = (ascent - descent + gap) * scale;

    std::vector<int> codepoints;
    codepoints.reserve(95 + 96 + std::size(kExtraCodepoints));
    for (int c = 32; c < 127; ++c) codepoints.push_back(c);
    for (int c = 160; c < 256; ++c) codepoints.push_back(c);
    codepoints.insert(codepoints.end(), std::begin(kExtraCodepoints), std::end(kExtraCodepoints));
    // Runs parallel to `codepoints`: packed[i] describes codepoints[i].
    std::vector<stbtt_packedchar> packed(codepoints.size());

    // Grow the atlas until every glyph fits.
    int side = 128;
    while (pixelSize * 12 > side && side < 4096) side *= 2;
    std::vector<uint8_t> coverage;
    bool ok = false;
    // The first side tried is the first doubling of 128 that reaches twelve times the pixel size:
    // 24 pixels need 288, so packing starts at 512. Each failure doubles it, up to 4096.
    for (; side <= 4096 && !ok; side *= 2) {
        coverage.assign(static_cast<size_t>(side) * side, 0);
        stbtt_pack_context pc;
        // One pixel of padding keeps neighbouring glyphs apart, so filtered sampling at a quad's
        // edge does not pick up the next glyph.
        if (!stbtt_PackBegin(&pc, coverage.data(), side, side, 0, 1, nullptr))
            break;
        stbtt_PackSetOversampling(&pc, 1, 1);
        stbtt_PackSetSkipMissingCodepoints(&pc, 1);
        stbtt_pack_range range{};
        range.font_size = STBTT_POINT_SIZE(static_cast<float>(pixelSize));
        range.array_of_unicode_codepoints = codepoints.data();
        range.num_chars = static_cast<int>(codepoints.size());
        range.chardata_for_range = packed.data();
        ok = stbtt_PackFontRanges(&pc, ttf, 0, &range, 1) != 0;
        stbtt_PackEnd(&pc);
        // Leaving here keeps `side` at the size that fitted; the loop's own step would double it
        // first.
        if (ok)
            break;
    }
    if (!ok) {
        side = 1;
        coverage.assign(1, 0);
    }

    // The packer fills rows from the top: the atlas ends one blank row below the lowest glyph
    // (the square it was packed in is sized for the worst case and mostly empty), which saves
    // converting, copying and uploading the rest.
    int rows = side;
    if (ok) {
        int used = 1;
        // y1 is one past a glyph's last row. With a side of 512 and a lowest y1 of 130, 131 rows
        // are kept: 67072 texels instead of 262144.
        for (const stbtt_packedchar& p : packed) used = std::max(used, static_cast<int>(p.y1) + 1);
        rows = std::min(side, used);
    }
    const size_t texels = static_cast<size_t>(side) * static_cast<size_t>(rows);
    std::vector<uint8_t> rgba(texels * 4);
    // Coverage is stored row by row at width `side`, so dropping rows from the end leaves index i
    // the same in both buffers.
    for (size_t i = 0; i < texels; ++i) {
        rgba[i * 4 + 0] = rgba[i * 4 + 1] = rgba[i * 4 + 2] = 255;
        rgba[i * 4 + 3] = coverage[i];
    }
    face->atlas = std::make_shared<Texture>(side, rows, std::move(rgba));

    if (ok) {
        const float inv = 1.0f / static_cast<float>(side);
        // The atlas is no longer square, so v needs its own factor: with 131 rows kept, y = 131
        // must map to 1, not to 131/512.
        const float invRows = 1.0f / static_cast<float>(rows);
        face->glyphs.reserve(codepoints.size());
        for (size_t i = 0; i < codepoints.size(); ++i) {
            const stbtt_packedchar& p = packed[i];
            // Glyph index 0 means the font lacks the character; leaving it out lets Get fall back
            // to '?'. The space is exempt, so it does not turn into a '?'.
            bool missing = stbtt_FindGlyphIndex(&info, codepoints[i]) == 0 && codepoints[i] != 32;
            if (missing)
                continue;
            Font::Glyph g;
            // stb_truetype measures y downwards from the baseline, the quad upwards, so the ends
            // swap as well as change sign: yoff -18 and yoff2 4 give min.y -4 and max.y 18.
            g.min = {p.xoff, -p.yoff2};
            g.max = {p.xoff2, -p.yoff};
            g.uvMin = {p.x0 * inv, p.y0 * invRows};
            g.uvMax = {p.x1 * inv, p.y1 * invRows};
            g.advance = p.xadvance;
            face->glyphs.emplace_back(static_cast<uint32_t>(codepoints[i]), g);
        }
        face->Index();
    }
    return face;
}

}  // namespace

// Three cases: a finished face is returned, an unknown size is baked here, and a size given to a
// worker is waited for. The reference stays good while the font lives, since entries are not
// erased and a taken face is not replaced.
const Font::Face& Font::FaceAt(int pixelSize) {
    pixelSize = std::clamp(pixelSize, 1, 256);
    auto it = faces_.find(pixelSize);
    if (it != faces_.end() && !it->second.baking)
        return *it->second.face;
    if (it == faces_.end()) {
        Entry& entry = faces_[pixelSize];
        entry.face = BakeFace(impl_->info, impl_->bytes.data(), pixelSize);
        entry.atlasPath = assetPath() + "#" + std::to_string(pixelSize);
        Finish(entry, pixelSize);
        return *entry.face;
    }
    Entry& entry = it->second;
    // The worker writes entry.face, so it may not be read before this returns. Clearing the flag
    // then sends later calls down the quick path and keeps the destructor from cancelling a
    // finished job.
    entry.job.Wait();
    entry.baking = false;
    Finish(entry, pixelSize);
    return *entry.face;
}

// Must run once for each entry, as it moves atlasPath out. It is called by the thread that takes
// the face, so workers neither log nor name textures.
void Font::Finish(Entry& entry, int pixelSize) {
    if (entry.face->glyphs.empty()) {
        LogWarning("UI: glyphs of size " + std::to_string(pixelSize) +
                   " do not fit an atlas; text will not show");
    }
    entry.face->atlas->SetAssetPath(std::move(entry.atlasPath));
}

void Font::BakeAhead(int pixelSize, WorkerPool& workers) {
    pixelSize = std::clamp(pixelSize, 1, 256);
    if (HasFace(pixelSize))
        return;
    if (workers.threadCount() == 0) {
        FaceAt(pixelSize);
        return;
    }
    const Impl* impl = impl_.get();
    Entry& entry = faces_[pixelSize];
    entry.baking = true;
    // The name is fixed now; an asset path set later does not change it.
    entry.atlasPath = assetPath() + "#" + std::to_string(pixelSize);
    // The job holds plain pointers into this font, which is why the destructor cancels open bakes
    // before the members go.
    entry.job = workers.Submit([impl, pixelSize, face = &entry.face] {
        *face = BakeFace(impl->info, impl->bytes.data(), pixelSize);
    });
}

// A one-way hash cache: the product's top bits choose the slot and the stored key tells whether it
// holds this pair. 'A' (0x41) and 'V' (0x56) make the key 0x4100000057. It writes the cache
// although const, so two threads must not call it at once.
int Font::KernUnits(uint32_t left, uint32_t right) const {
    const uint64_t key = ((static_cast<uint64_t>(left) << 32) | right) + 1;
    KernEntry& e = kernCache_[(key * 0x9E3779B97F4A7C15ull >> 51) & (kKernSlots - 1)];
    if (e.key == key)
        return e.units;
    int units = stbtt_GetCodepointKernAdvance(&impl_->info, static_cast<int>(left),
                                              static_cast<int>(right));
    // The first pair to reach a slot keeps it, so two pairs sharing one do not keep evicting each
    // other.
    if (e.key == 0)
        e = {key, units};
    return units;
}

float Font::Kerning(int pixelSize, uint32_t left, uint32_t right) const {
    const stbtt_fontinfo& info = impl_->info;
    float scale =
        stbtt_ScaleForMappingEmToPixels(&info, static_cast<float>(std::clamp(pixelSize, 1, 256)));
    // The cache holds font units, so one entry serves all sizes. At 1/64 pixel per unit, -128
    // units move the pen back 2 pixels.
    return static_cast<float>(KernUnits(left, right)) * scale;
}

std::vector<uint32_t> DecodeUtf8(std::string_view s) {
    std::vector<uint32_t> out;
    DecodeUtf8Into(s, out);
    return out;
}

void DecodeUtf8Into(std::string_view s, std::vector<uint32_t>& out) {
    out.clear();
    // Each step uses at least one byte and adds one code point, so the byte count is enough room.
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        auto b = static_cast<uint8_t>(s[i]);
        // The lead byte's top bits give the number of continuation bytes. The euro sign E2 82 AC
        // has two: its value goes from 0x2 to 0x82 to 0x20AC as six bits are added at a time.
        int extra = b < 0x80 ? 0 : (b >> 5) == 6 ? 1 : (b >> 4) == 14 ? 2 : (b >> 3) == 30 ? 3 : -1;
        // A stray continuation byte, an invalid lead byte or a sequence cut off by the end.
        if (extra < 0 || i + static_cast<size_t>(extra) >= s.size()) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        uint32_t cp = extra == 0   ? b
                      : extra == 1 ? (b & 0x1Fu)
                      : extra == 2 ? (b & 0x0Fu)
                                   : (b & 0x07u);
        bool bad = false;
        for (int k = 1; k <= extra; ++k) {
            auto c = static_cast<uint8_t>(s[i + static_cast<size_t>(k)]);
            if ((c & 0xC0) != 0x80) {
                bad = true;
                break;
            }
            cp = (cp << 6) | (c & 0x3Fu);
        }
        // Overlong forms, surrogates and values past Unicode are malformed too.
        static constexpr uint32_t kMinFor[] = {0, 0x80, 0x800, 0x10000};
        // C0 AF would decode to 0x2F, which fits in one byte; as a two-byte form must reach 0x80,
        // it is rejected.
        if (!bad && (cp < kMinFor[extra] || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF))
            bad = true;
        if (bad) {
            out.push_back(0xFFFD);
            // Skips the lead byte alone, so good characters after it survive: E2 41 42 gives
            // U+FFFD, 'A', 'B'.
            ++i;
            continue;
        }
        out.push_back(cp);
        i += static_cast<size_t>(extra) + 1;
    }
}

namespace {

Result<std::shared_ptr<Asset>> LoadFont(Engine* engine, const std::filesystem::path& file,
                                        std::string_view name) {
    // An empty path means a builtin name was asked for, and `name` says which.
    if (file.empty()) {
        if (name != "default")
            return Error{"UI: unknown builtin font '" + std::string(name) + "' (known: default)"};
        if (!engine)
            return Error{"UI: the default font is an engine's: these tables have no engine"};
        auto f = Font::Default(*engine);
        if (!f)
            return Error{f.error()};
        return std::shared_ptr<Asset>(f.value());
    }
    auto f = Font::FromFile(file);
    if (!f)
        return Error{f.error()};
    return std::shared_ptr<Asset>(f.value());
}

}  // namespace

// "builtin:default" is the default font of the engine whose tables these are.
SL_REGISTRATION(Font) {
    // May be null; LoadFont then refuses the default font but still loads files. The loader keeps
    // this pointer, so it must not be called after the engine is gone.
    Engine* engine = registry.engine();
    registry.Check(registry.assets().RegisterLoader(
        typeid(Font), "font", [engine](const std::filesystem::path& file, std::string_view name) {
            return LoadFont(engine, file, name);
        }));
}

}  // namespace sl
