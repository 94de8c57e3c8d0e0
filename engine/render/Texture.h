#pragma once
// A 2D RGBA8 texture: loaded from a PNG asset or made from pixels in memory. Pixels are kept on
// the CPU so the null backend and read-back tests can use them; the GPU copy is made lazily by
// the active backend and dropped when the texture dies.
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include <engine/core/Asset.h>
#include <engine/core/Result.h>

namespace sl {

class Image;

enum class TextureFilter { Nearest, Linear };
enum class TextureWrap { Clamp, Repeat };

class Texture : public Asset {
public:
    Texture(int width, int height, std::vector<uint8_t> rgba);
    ~Texture() override;

    // Copies width * height * 4 bytes, rows top to bottom.
    static std::shared_ptr<Texture> FromPixels(int w, int h, const uint8_t* rgba);
    static std::shared_ptr<Texture> FromImage(const Image& image);
    static Result<std::shared_ptr<Texture>> FromPngFile(const std::string& path);
    // A 1x1 white texture shared by untextured draws.
    static const std::shared_ptr<Texture>& White();

    int width() const { return width_; }
    int height() const { return height_; }
    const std::vector<uint8_t>& pixels() const { return pixels_; }

    // Replaces the pixels (same or new size); the GPU copy is refreshed on next use.
    void SetPixels(int w, int h, const uint8_t* rgba);

    TextureFilter filter = TextureFilter::Linear;
    TextureWrap wrap = TextureWrap::Clamp;

    // Backend bookkeeping: a handle and the pixel version it was uploaded from.
    uint32_t gpuHandle = 0;
    uint64_t uploadedVersion = 0;
    uint64_t version() const { return version_; }

private:
    int width_ = 0;
    int height_ = 0;
    std::vector<uint8_t> pixels_;
    uint64_t version_ = 1;
};

}  // namespace sl
