// No GL at all: frames go nowhere, read-back is blank, and everything else still runs.
#include <engine/platform/RenderBackend.h>

namespace sl {

namespace {
class NullBackend final : public RenderBackend {
  public:
    explicit NullBackend(glm::ivec2 size) : size_(size) {}
    RenderBackendKind kind() const override { return RenderBackendKind::Null; }
    const char* name() const override { return "null"; }
    bool hasGpu() const override { return false; }
    glm::ivec2 drawableSize() const override { return size_; }

  private:
    glm::ivec2 size_;
};
}  // namespace

std::unique_ptr<RenderBackend> CreateNullBackend(const RenderSystemDesc& desc) {
    return std::make_unique<NullBackend>(
        glm::ivec2(desc.width > 0 ? desc.width : 1280, desc.height > 0 ? desc.height : 720));
}

Result<std::unique_ptr<RenderBackend>> CreateRenderBackend(const RenderSystemDesc& desc) {
    switch (desc.backend) {
        case RenderBackendKind::Window:
            return CreateWindowBackend(desc);
        case RenderBackendKind::Offscreen:
            return CreateOffscreenBackend(desc);
        case RenderBackendKind::Null:
            break;
    }
    return CreateNullBackend(desc);
}

}  // namespace sl
