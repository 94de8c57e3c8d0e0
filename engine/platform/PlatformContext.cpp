/*
 * Makes a run's backend and, for a window, the pump that polls it, then takes them down in the
 * opposite order.
 */
#include <engine/platform/PlatformContext.h>

namespace sl {

Result<std::unique_ptr<PlatformContext>> PlatformContext::Create(Engine& engine,
                                                                 const PlatformDesc& desc) {
    auto backend = CreatePlatformBackend(desc);
    if (!backend)
        return Error{backend.error()};
    std::unique_ptr<PlatformContext> platform(new PlatformContext(std::move(backend.value())));
    // The pump keeps a reference to the backend, so it is made once the context owns that backend.
    if (platform->backend_->kind() == PlatformBackendKind::Window)
        platform->pump_ = std::make_unique<EventPump>(engine, *platform->backend_);
    return platform;
}

PlatformContext::PlatformContext(std::unique_ptr<PlatformBackend> backend)
    : backend_(std::move(backend)) {}

PlatformContext::~PlatformContext() {
    pump_.reset();
    backend_.reset();
}

}  // namespace sl
