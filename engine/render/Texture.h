#pragma once
// A 2D RGBA8 texture: loaded from a PNG asset or made from pixels in memory. Pixels are kept on
// the CPU (rows top to bottom, so uv v = 0 is the top row) and the active backend uploads them
// when the texture is first drawn, again after SetPixels, and frees its copy when the texture dies
// (GpuResource.h: the device owns the copy; the texture keeps a handle to it).
// A render target is a texture too (see RenderTarget.h): its pixels live only on the GPU.
// A PNG's size is read at once and its pixels are decoded on a worker thread while loading goes on;
// the first read of the pixels waits for them (or decodes them, if no worker has started).
//
// A PNG asset may have a settings file beside it, NAME.texture.toml next to NAME.png:
//   wrap = "repeat"      # or "clamp" (the default)
//   filter = "linear"    # or "nearest"
//   mipmaps = true       # default false
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <engine/core/Asset.h>
#include <engine/core/Result.h>
#include <engine/core/WorkerPool.h>
#include <engine/render/GpuResource.h>

namespace sl {

class Image;

enum class TextureFilter { Nearest, Linear };
enum class TextureWrap { Clamp, Repeat };

class Texture : public Asset {
  public:
    Texture(int width, int height, std::vector<uint8_t> rgba);
    ~Texture() override;
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    // Copies width * height * 4 bytes, rows top to bottom.
    static std::shared_ptr<Texture> FromPixels(int w, int h, const uint8_t* rgba);
    // An image's rows run bottom to top; they are flipped.
    static std::shared_ptr<Texture> FromImage(const Image& image);
    // The pixels are decoded on `workers`, or without a pool when they are first read.
    static Result<std::shared_ptr<Texture>> FromPngFile(const std::string& path,
                                                        WorkerPool* workers = nullptr);
    // A 1x1 white texture shared by untextured draws.
    static const std::shared_ptr<Texture>& White();

    int width() const { return width_; }
    int height() const { return height_; }
    const std::vector<uint8_t>& pixels() const {
        WaitForPixels();
        return pixels_;
    }
    virtual bool isRenderTarget() const { return false; }

    // Replaces the pixels (same or new size); the GPU copy is refreshed on next use.
    void SetPixels(int w, int h, const uint8_t* rgba);
    uint64_t version() const { return version_; }

    TextureFilter filter = TextureFilter::Linear;
    TextureWrap wrap = TextureWrap::Clamp;
    // Smaller copies for surfaces seen from afar or at a slant (with anisotropic filtering where
    // the device has it); only for linear filtering.
    bool mipmaps = false;
    // Whether the texture is sampled through its smaller copies: asked for, filtered linearly,
    // and with pixels of its own to make them from (a render target has none).
    bool samplesMipmaps() const {
        return mipmaps && filter == TextureFilter::Linear && !pixels().empty();
    }

    // The copy on the GPU, if a device has drawn the texture.
    const GpuResource<GpuPool::Texture>& gpu() const { return gpu_; }

  protected:
    Texture() = default;
    void SetSize(int w, int h) {
        width_ = w;
        height_ = h;
        ++version_;
    }

  private:
    void WaitForPixels() const {
        if (decoding_.valid())
            FinishDecoding();
    }
    // Waits for the worker and reports a file that could not be decoded (its pixels stay white).
    void FinishDecoding() const;

    int width_ = 0;
    int height_ = 0;
    // Only the decoding job touches pixels_ and decodeError_ until it is done.
    mutable WorkerPool::Job decoding_;
    std::string decodeError_;
    std::vector<uint8_t> pixels_;
    uint64_t version_ = 1;
    friend class gl::Device;
    mutable GpuResource<GpuPool::Texture> gpu_;
};

}  // namespace sl
