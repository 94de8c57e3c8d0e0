/*
 * Computes two small RGBA pictures pixel by pixel and hands each finished buffer to
 * Texture::FromPixels.
 */
#include <kit/adsdk/HouseAdArt.h>

#include <cstdint>
#include <vector>

#include <engine/render/Texture.h>

namespace sl::adsdk {

std::shared_ptr<Texture> MakeHouseAdIcon() {
    constexpr int n = 64;
    std::vector<uint8_t> px(n * n * 4);
    for (int y = 0; y < n; ++y) {
        for (int x = 0; x < n; ++x) {
            uint8_t* p = &px[(y * n + x) * 4];
            // The ramp rises from the bottom left to two thirds of the height.
            bool ramp = y > n - 1 - (x * 2) / 3 && y > n / 3;
            // In the sky red falls and green rises with y, from 255, 140, 40 at y 0 to 192, 171,
            // 40 at y 63, so neither leaves the byte range.
            p[0] = ramp ? 250 : static_cast<uint8_t>(255 - y);
            p[1] = ramp ? 250 : static_cast<uint8_t>(140 + y / 2);
            p[2] = ramp ? 250 : 40;
            p[3] = 255;
        }
    }
    return Texture::FromPixels(n, n, px.data());
}

std::shared_ptr<Texture> MakeAdChoicesLogo() {
    constexpr int n = 16;
    std::vector<uint8_t> px(n * n * 4);
    for (int y = 0; y < n; ++y) {
        for (int x = 0; x < n; ++x) {
            uint8_t* p = &px[(y * n + x) * 4];
            // Each side moves in one pixel every two rows: row 0 spans x 0 to 15, row 15 only 7
            // and 8.
            bool mark = x >= y / 2 && x <= n - 1 - y / 2;  // a triangle pointing down
            p[0] = 30;
            p[1] = mark ? 160 : 30;
            p[2] = mark ? 230 : 30;
            p[3] = mark ? 255 : 0;
        }
    }
    return Texture::FromPixels(n, n, px.data());
}

}  // namespace sl::adsdk
