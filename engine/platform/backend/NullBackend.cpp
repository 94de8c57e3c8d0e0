// No GL at all: frames go nowhere, read-back is blank, and everything else still runs.
#include <engine/platform/PlatformBackend.h>

namespace sl {

namespace {
// Overrides only the size and identity queries. The rest is the base class's defaults: pumping
// yields no events, Present does nothing and no frame-rate cap applies.
class NullBackend final : public PlatformBackend {
  public:
    explicit NullBackend(glm::ivec2 size) : size_(size) {}
    PlatformBackendKind kind() const override { return PlatformBackendKind::Null; }
    const char* name() const override { return "null"; }
    bool hasGpu() const override { return false; }
    glm::ivec2 drawableSize() const override { return size_; }

  private:
    glm::ivec2 size_;
};
}  // namespace

std::unique_ptr<PlatformBackend> CreateNullBackend(const PlatformDesc& desc) {
    // Each side falls back on its own, so width 0 with height 600 gives 1280x600.
    return std::make_unique<NullBackend>(
        glm::ivec2(desc.width > 0 ? desc.width : 1280, desc.height > 0 ? desc.height : 720));
}

Result<std::unique_ptr<PlatformBackend>> CreatePlatformBackend(const PlatformDesc& desc) {
    switch (desc.backend) {
        case PlatformBackendKind::Window:
            return CreateWindowBackend(desc);
        case PlatformBackendKind::Offscreen:
            return CreateOffscreenBackend(desc);
        case PlatformBackendKind::Null:
            // Leaves the switch for the shared return below, which also catches a value outside
            // the enum.
            break;
    }
    return CreateNullBackend(desc);
}

}  // namespace sl
