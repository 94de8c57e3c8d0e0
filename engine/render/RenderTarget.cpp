/*
 * Keeps a render target's size at least 1 x 1 and its depth at 0 or 24 bits, and drops its GPU
 * buffers when the size really changes.
 */
#include <engine/render/RenderTarget.h>

#include <algorithm>

namespace sl {

RenderTarget::RenderTarget(int width, int height, int depthBits, RenderTargetFormat format)
    : depthBits_(depthBits > 0 ? 24 : 0), format_(format) {
    SetSize(std::max(1, width), std::max(1, height));
}

void RenderTarget::Release() {
    target_.Release();
}

void RenderTarget::Resize(int width, int height) {
    width = std::max(1, width);
    height = std::max(1, height);
    if (width == this->width() && height == this->height())
        return;
    Release();
    SetSize(width, height);
}

}  // namespace sl
