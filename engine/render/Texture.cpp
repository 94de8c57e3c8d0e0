/*
 * Builds RGBA8 textures from memory, from an Image, from a PNG or from built-in patterns, and
 * registers the loader that picks between the last two. A PNG gets its size at once while a job,
 * held in decoding_, fills pixels_ or records decodeError_. Reading or replacing the pixels goes
 * through WaitForPixels first, and FinishDecoding then logs a failure on the calling thread.
 */
#include <engine/render/Texture.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include <filesystem>
#include <new>

#include <stb_image.h>
#include <toml++/toml.h>

#include <engine/core/Assets.h>
#include <engine/core/Engine.h>
#include <engine/core/Log.h>
#include <engine/render/Image.h>
#include <engine/render/RenderSystem.h>
#include <engine/render/detail/Defaults.h>

namespace sl {

Texture::Texture(int width, int height, std::vector<uint8_t> rgba)
    : width_(std::max(0, width)), height_(std::max(0, height)), pixels_(std::move(rgba)) {
    // Short data is padded with 255 and surplus is cut, so an empty vector gives opaque white: 2x1
    // becomes eight bytes of 255.
    pixels_.resize(static_cast<size_t>(width_) * height_ * 4, 255);
}

std::shared_ptr<Texture> Texture::FromPixels(int w, int h, const uint8_t* rgba) {
    // Clamped before the size_t cast below, where a negative size would turn into a huge byte
    // count.
    w = std::max(0, w);
    h = std::max(0, h);
    const size_t bytes = static_cast<size_t>(w) * h * 4;
    std::vector<uint8_t> pixels;
    // A null pointer leaves the vector empty, and the constructor fills it with white.
    if (rgba)
        pixels.assign(rgba, rgba + bytes);
    return std::make_shared<Texture>(w, h, std::move(pixels));
}

std::shared_ptr<Texture> Texture::FromImage(const Image& image) {
    std::vector<uint8_t> pixels(image.byteSize());
    size_t row = static_cast<size_t>(image.width()) * 4;
    for (int y = 0; y < image.height(); ++y) {
        // With a height of 3, source row 0 lands in row 2.
        std::memcpy(&pixels[static_cast<size_t>(image.height() - 1 - y) * row],
                    image.data() + y * row, row);
    }
    return std::make_shared<Texture>(image.width(), image.height(), std::move(pixels));
}

Result<std::shared_ptr<Texture>> Texture::FromPngFile(const std::string& path,
                                                      WorkerPool* workers) {
    // The header (a PNG at all, its size) is read here, so a file that is not an image fails the
    // load; the pixels are decoded on a worker.
    int w = 0, h = 0, n = 0;
    if (!stbi_info(path.c_str(), &w, &h, &n)) {
        const char* why = stbi_failure_reason();
        return Error{"RENDER: could not read texture '" + path +
                     "': " + (why ? why : "unknown error")};
    }
    // The size now; the pixels, and their storage, from the worker.
    auto texture = std::make_shared<Texture>(0, 0, std::vector<uint8_t>{});
    // Set apart from the constructor, which would allocate and whiten storage that the decode
    // replaces. It must also come before the job is submitted, since the job reads width_ and
    // height_.
    texture->SetSize(w, h);
    Texture* raw = texture.get();
    // The path is copied because the job can outlive this call. The raw pointer stays valid
    // because the destructor cancels or waits for the job.
    auto decode = [raw, path] {
        int dw = 0, dh = 0, dn = 0;
        // The final 4 asks for RGBA whatever channels the file has, so the result is width *
        // height * 4 bytes.
        stbi_uc* data = stbi_load(path.c_str(), &dw, &dh, &dn, 4);
        const size_t bytes = static_cast<size_t>(raw->width_) * raw->height_ * 4;
        // The file may have been replaced since its header was read; copying `bytes` from a
        // smaller image would then read past its end.
        const char* why = !data ? (stbi_failure_reason() ? stbi_failure_reason() : "unknown error")
                          : dw != raw->width_ || dh != raw->height_ ? "its size changed"
                                                                    : nullptr;
        try {
            if (data && !why)
                raw->pixels_.assign(data, data + bytes);
            else
                raw->pixels_.assign(bytes, 255);
        } catch (const std::bad_alloc&) {
            // Empty pixels also leave "(drawn white)" out of the message below.
            why = "out of memory";
            raw->pixels_.clear();  // drawn with no pixels given
        }
        if (why) {
            raw->decodeError_ = "RENDER: could not read texture '" + path + "': " + why +
                                (raw->pixels_.empty() ? "" : " (drawn white)");
        }
        // Reached after a failed allocation too, since the catch does not leave the job; freeing
        // null does nothing.
        stbi_image_free(data);
    };
    texture->decoding_ = workers ? workers->Submit(decode) : WorkerPool::Deferred(decode);
    return texture;
}

// The job writes through a raw pointer to this texture, so it must be over before the members are
// destroyed.
Texture::~Texture() {
    decoding_.Cancel();  // not started: never decoded; running: waited for
}

void Texture::FinishDecoding() const {
    decoding_.Wait();
    // Dropping the finished job lets later reads skip the wait, so a failure is logged once.
    decoding_ = {};
    if (!decodeError_.empty())
        LogError(decodeError_);
}

const std::shared_ptr<Texture>& Texture::White() {
    static const std::shared_ptr<Texture> white = [] {
        const uint8_t px[4] = {255, 255, 255, 255};
        auto t = FromPixels(1, 1, px);
        t->SetAssetPath("builtin:white");
        return t;
    }();
    return white;
}

void Texture::SetPixels(int w, int h, const uint8_t* rgba) {
    // The decoding job compares against width_ and height_ and writes pixels_, so it must end
    // before any of them changes.
    WaitForPixels();
    width_ = std::max(0, w);
    height_ = std::max(0, h);
    pixels_.assign(static_cast<size_t>(width_) * height_ * 4, 255);
    if (rgba)
        std::memcpy(pixels_.data(), rgba, pixels_.size());
    // Tells holders of an older version number that their copy is stale.
    ++version_;
}

namespace {

// A soft round dot for particles: white, alpha falling off to the edge.
std::shared_ptr<Texture> MakeParticleDot() {
    const int n = 64;
    std::vector<uint8_t> px(n * n * 4, 255);
    for (int y = 0; y < n; ++y) {
        for (int x = 0; x < n; ++x) {
            // Pixel centres mapped to -1..1: x = 0 gives about -0.984 and x = 63 about 0.984.
            float dx = (x + 0.5f) / n * 2.0f - 1.0f, dy = (y + 0.5f) / n * 2.0f - 1.0f;
            float d = std::sqrt(dx * dx + dy * dy);
            // The corners lie farther than 1 from the centre and would go negative without the
            // clamp.
            float a = std::clamp(1.0f - d, 0.0f, 1.0f);
            // Only alpha is written, through a smoothstep curve: halfway out, a = 0.5 gives 127.5,
            // stored as 128. Colour stays white even where alpha is 0, so filtering does not
            // darken the rim.
            px[(y * n + x) * 4 + 3] =
                static_cast<uint8_t>(std::lround(a * a * (3 - 2 * a) * 255.0f));
        }
    }
    return Texture::FromPixels(n, n, px.data());
}

std::shared_ptr<Texture> MakeChecker() {
    const int n = 8;
    std::vector<uint8_t> px(n * n * 4, 255);
    for (int y = 0; y < n; ++y) {
        for (int x = 0; x < n; ++x) {
            // Pixel (0, 0) is 160 and (1, 0) is 255. The even side keeps the pattern unbroken when
            // it repeats: column 7 of row 0 is 255, next to 160 again.
            uint8_t v = ((x + y) & 1) ? 255 : 160;
            for (int c = 0; c < 3; ++c) px[(y * n + x) * 4 + c] = v;
        }
    }
    auto t = Texture::FromPixels(n, n, px.data());
    t->filter = TextureFilter::Nearest;
    t->wrap = TextureWrap::Repeat;
    return t;
}

std::string Where(const std::filesystem::path& file, const toml::source_region& r) {
    return file.string() + ":" + std::to_string(r.begin.line) + ":" +
           std::to_string(r.begin.column);
}

// Stops at the first unknown key or bad value; settings applied before it stay on `t`, which the
// caller then drops.
Status ReadTextureSettings(const std::filesystem::path& file, Texture& t) {
    toml::table doc;
    try {
        doc = toml::parse_file(file.string());
    } catch (const toml::parse_error& e) {
        return Error{"RENDER: " + Where(file, e.source()) + ": " + std::string(e.description())};
    }
    for (auto&& [key, node] : doc) {
        std::string_view k = key.str();
        // Empty for a value that is not a string, so `wrap = 1` falls through to the error.
        auto text = node.value<std::string>();
        if (k == "wrap" && text && (*text == "repeat" || *text == "clamp")) {
            t.wrap = *text == "repeat" ? TextureWrap::Repeat : TextureWrap::Clamp;
        } else if (k == "filter" && text && (*text == "linear" || *text == "nearest")) {
            t.filter = *text == "linear" ? TextureFilter::Linear : TextureFilter::Nearest;
        } else if (k == "mipmaps" && node.is_boolean()) {
            t.mipmaps = node.value<bool>().value_or(false);
        } else {
            return Error{"RENDER: " + Where(file, node.source()) +
                         ": expected wrap = \"repeat\"/\"clamp\", filter = "
                         "\"linear\"/\"nearest\" or mipmaps = true/false"};
        }
    }
    return {};
}

Result<std::shared_ptr<Asset>> LoadTexture(const std::filesystem::path& file, std::string_view name,
                                           WorkerPool* workers) {
    // No file means `name` is a builtin. Only "white" is shared; the other two are made anew for
    // each load.
    if (file.empty()) {
        std::shared_ptr<Texture> t;
        if (name == "white")
            t = Texture::White();
        else if (name == "particle")
            t = MakeParticleDot();
        else if (name == "checker")
            t = MakeChecker();
        else
            return Error{"RENDER: unknown builtin texture '" + std::string(name) +
                         "' (known: white, particle, checker)"};
        return std::shared_ptr<Asset>(t);
    }
    auto t = Texture::FromPngFile(file.string(), workers);
    if (!t)
        return Error{t.error()};
    std::filesystem::path settings = file;
    // Replaces just the last extension: rock.png gives rock.texture.toml.
    settings.replace_extension(".texture.toml");
    // With an error code, a missing settings file reads as false instead of throwing, and the
    // defaults stay.
    std::error_code ec;
    if (std::filesystem::is_regular_file(settings, ec)) {
        // Can run while a worker decodes, because the job does not touch wrap, filter or mipmaps.
        if (Status s = ReadTextureSettings(settings, *t.value()); !s)
            return Error{s.error()};
    }
    return std::shared_ptr<Asset>(t.value());
}

}  // namespace

// Made here, where the dot is drawn, once for the process like the white texture: the default
// particle material is shared by every engine.
const std::shared_ptr<Texture>& detail::ParticleDotTexture() {
    static const std::shared_ptr<Texture> dot = MakeParticleDot();
    return dot;
}

// A PNG is decoded ahead, on the engine's workers, only where a device will draw it; without one
// (headless runs) its pixels are decoded when something first reads them, which is usually never.
SL_REGISTRATION(Texture) {
    Engine* engine = registry.engine();
    registry.Check(registry.assets().RegisterLoader(
        typeid(Texture), "texture",
        [engine](const std::filesystem::path& file, std::string_view name) {
            // Looked up at each load, not at registration, so the choice follows the render
            // system's state at that moment.
            const RenderSystem* render = engine ? engine->Get<RenderSystem>() : nullptr;
            return LoadTexture(file, name,
                               render && render->hasGpu() ? &engine->workers() : nullptr);
        }));
}

}  // namespace sl
