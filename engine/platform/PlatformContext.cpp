#include <engine/platform/PlatformContext.h>

namespace sl {

Result<std::unique_ptr<PlatformContext>> PlatformContext::Create(Engine& engine,
                                                                 const RenderSystemDesc& desc) {
    auto backend = CreateRenderBackend(desc);
    if (!backend)
        return Error{backend.error()};
    std::unique_ptr<PlatformContext> platform(new PlatformContext(std::move(backend.value())));
    if (platform->backend_->kind() == RenderBackendKind::Window)
        platform->pump_ = std::make_unique<EventPump>(engine, *platform->backend_);
    return platform;
}

PlatformContext::PlatformContext(std::unique_ptr<RenderBackend> backend)
    : backend_(std::move(backend)) {}

PlatformContext::~PlatformContext() {
    pump_.reset();
    backend_.reset();
}

}  // namespace sl
