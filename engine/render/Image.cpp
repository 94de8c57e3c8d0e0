/*
 * Stores pixels in one tightly packed byte array, bottom row first, and moves them to and from PNG
 * files through stb. Colour access goes through the 8-bit accessors, which hold the bounds checks,
 * so a colour read back may differ slightly from the one set.
 */
#include <engine/render/Image.h>

#include <algorithm>
#include <cmath>

#include <stb_image.h>
#include <stb_image_write.h>

namespace sl {

namespace {
uint8_t To8(float v) {
    // Clamping first keeps the cast from wrapping for values outside 0..1; 0.5 scales to 127.5 and
    // rounds to 128.
    v = std::clamp(v, 0.0f, 1.0f);
    return static_cast<uint8_t>(std::lround(v * 255.0f));
}
}  // namespace

Rgba8 ToRgba8(const Color& c) {
    return {To8(c.r), To8(c.g), To8(c.b), To8(c.a)};
}

Color ToColor(Rgba8 c) {
    return {c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f};
}

Image::Image(int width, int height) {
    Resize(width, height);
}

void Image::Resize(int width, int height) {
    // Negative sizes become 0, giving an empty image. Pointers taken from data() must be fetched
    // again after a resize.
    width_ = std::max(0, width);
    height_ = std::max(0, height);
    // Widening before multiplying keeps the byte count from overflowing int.
    pixels_.assign(static_cast<size_t>(width_) * height_ * 4, 0);
}

Rgba8 Image::GetPixel8(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_)
        return {};
    // In an image 4 wide, pixel (1, 2) starts at byte (2 * 4 + 1) * 4 = 36.
    const uint8_t* p = &pixels_[(static_cast<size_t>(y) * width_ + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

void Image::SetPixel8(int x, int y, Rgba8 c) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_)
        return;
    uint8_t* p = &pixels_[(static_cast<size_t>(y) * width_ + x) * 4];
    p[0] = c.r;
    p[1] = c.g;
    p[2] = c.b;
    p[3] = c.a;
}

Color Image::GetPixel(int x, int y) const {
    return ToColor(GetPixel8(x, y));
}

void Image::SetPixel(int x, int y, const Color& c) {
    SetPixel8(x, y, ToRgba8(c));
}

void Image::Fill(const Color& c) {
    Rgba8 v = ToRgba8(c);
    for (size_t i = 0; i < pixels_.size(); i += 4) {
        pixels_[i] = v.r;
        pixels_[i + 1] = v.g;
        pixels_[i + 2] = v.b;
        pixels_[i + 3] = v.a;
    }
}

Status Image::SavePng(const std::string& path) const {
    if (empty())
        return Error{"RENDER: cannot save an empty image to '" + path + "'"};
    // Rows are stored bottom up; PNG wants them top down.
    std::vector<uint8_t> flipped(pixels_.size());
    size_t row = static_cast<size_t>(width_) * 4;
    // With 3 rows, row 0 lands in row 2 and row 1 stays put.
    for (int y = 0; y < height_; ++y) {
        std::copy_n(&pixels_[static_cast<size_t>(y) * row], row,
                    &flipped[static_cast<size_t>(height_ - 1 - y) * row]);
    }
    if (!stbi_write_png(path.c_str(), width_, height_, 4, flipped.data(), static_cast<int>(row))) {
        return Error{"RENDER: could not write '" + path +
                     "' (check that the folder exists and is writable)"};
    }
    return {};
}

Result<Image> Image::LoadPng(const std::string& path) {
    int w = 0, h = 0, n = 0;
    // Asking for 4 channels makes stb expand every file to RGBA, so rows are w * 4 bytes whatever
    // `n` reports.
    stbi_uc* data = stbi_load(path.c_str(), &w, &h, &n, 4);
    if (!data) {
        return Error{"RENDER: could not read image '" + path +
                     "': " + (stbi_failure_reason() ? stbi_failure_reason() : "unknown error")};
    }
    Image image(w, h);
    size_t row = static_cast<size_t>(w) * 4;
    for (int y = 0; y < h; ++y) {
        std::copy_n(data + static_cast<size_t>(h - 1 - y) * row, row,
                    image.data() + static_cast<size_t>(y) * row);
    }
    // The buffer belongs to stb and can go only after the rows are copied.
    stbi_image_free(data);
    return image;
}

}  // namespace sl
