#pragma once
// An off-screen render target: a colour buffer of a given size (8-bit RGBA, linear, no sRGB
// conversion) and optionally a depth buffer. A camera with a target renders into it; its pixels
// come back to the CPU through RenderSystem::ReadBack. It can be drawn as a texture (rows bottom
// to top, which the renderer accounts for).
#include <memory>

#include <engine/render/Texture.h>

namespace sl {

enum class RenderTargetFormat { Rgba8 };

class RenderTarget : public Texture {
  public:
    // depthBits 0 = no depth buffer; otherwise 24.
    RenderTarget(int width, int height, int depthBits = 24,
                 RenderTargetFormat format = RenderTargetFormat::Rgba8);
    ~RenderTarget() override = default;

    static std::shared_ptr<RenderTarget> Create(int width, int height, int depthBits = 24) {
        return std::make_shared<RenderTarget>(width, height, depthBits);
    }

    bool isRenderTarget() const override { return true; }
    int depthBits() const { return depthBits_; }
    RenderTargetFormat format() const { return format_; }

    // Drops the GPU buffers (contents are lost); they are made again on next use.
    void Release();
    // New size; drops the GPU buffers.
    void Resize(int width, int height);
    // Whether a live device holds its buffers.
    bool created() const { return target_.live(); }
    // The buffers on the GPU (colour texture, framebuffer, depth), if a device has drawn into it.
    const GpuResource<GpuPool::Target>& gpuTarget() const { return target_; }

  private:
    friend class gl::Device;
    mutable GpuResource<GpuPool::Target> target_;
    int depthBits_ = 24;
    RenderTargetFormat format_ = RenderTargetFormat::Rgba8;
};

}  // namespace sl
