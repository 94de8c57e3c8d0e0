#pragma once
// A CPU image of 8-bit RGBA pixels. Pixel (0, 0) is the bottom-left corner, the same corner as
// screen point (0, 0), so a point projected by a camera indexes straight into an image read back
// from that camera's target. Colours convert to and from 8 bits by rounding.
#include <cstdint>
#include <string>
#include <vector>

#include <engine/core/Color.h>
#include <engine/core/Result.h>

namespace sl {

struct Rgba8 {
    uint8_t r = 0, g = 0, b = 0, a = 0;
    friend bool operator==(const Rgba8&, const Rgba8&) = default;
};

Rgba8 ToRgba8(const Color& c);
Color ToColor(Rgba8 c);

class Image {
  public:
    Image() = default;
    // A blank (transparent black) image.
    Image(int width, int height);

    int width() const { return width_; }
    int height() const { return height_; }
    bool empty() const { return width_ <= 0 || height_ <= 0; }

    // Out-of-range coordinates read as transparent black and are ignored on writes.
    Color GetPixel(int x, int y) const;
    void SetPixel(int x, int y, const Color& c);
    Rgba8 GetPixel8(int x, int y) const;
    void SetPixel8(int x, int y, Rgba8 c);

    // New size, all pixels blank.
    void Resize(int width, int height);
    void Fill(const Color& c);

    // Rows bottom to top, 4 bytes a pixel.
    uint8_t* data() { return pixels_.data(); }
    const uint8_t* data() const { return pixels_.data(); }
    size_t byteSize() const { return pixels_.size(); }

    // PNG files store rows top to bottom; these flip them.
    Status SavePng(const std::string& path) const;
    static Result<Image> LoadPng(const std::string& path);

    // Hidden images are working buffers that are never written out with a scene.
    bool hidden = false;

  private:
    int width_ = 0;
    int height_ = 0;
    std::vector<uint8_t> pixels_;
};

}  // namespace sl
