#pragma once
// What a run draws on and hears from: the backend (a window with its GL context, an offscreen GL
// context, or nothing) and, for a window, its event pump. The app makes it before the render
// system and lends it to it; it goes after the render system (the GL device needs the context
// until it is gone):
//   auto platform = sl::PlatformContext::Create(engine, desc);   // Result
//   auto render = sl::RenderSystem::Create(engine, *platform.value(), desc);
#include <memory>

#include <engine/core/Engine.h>
#include <engine/core/Result.h>
#include <engine/platform/EventPump.h>
#include <engine/platform/PlatformBackend.h>

namespace sl {

class PlatformContext {
  public:
    // The backend `desc` names; a window also gets its event pump (added to `engine`). A window
    // without a display fails with one message naming --offscreen and --headless.
    static Result<std::unique_ptr<PlatformContext>> Create(Engine& engine,
                                                           const PlatformDesc& desc);
    PlatformContext(const PlatformContext&) = delete;
    PlatformContext& operator=(const PlatformContext&) = delete;
    ~PlatformContext();

    PlatformBackend& backend() { return *backend_; }
    const PlatformBackend& backend() const { return *backend_; }
    // Null unless the backend is a window.
    EventPump* eventPump() { return pump_.get(); }

  private:
    explicit PlatformContext(std::unique_ptr<PlatformBackend> backend);

    std::unique_ptr<PlatformBackend> backend_;
    std::unique_ptr<EventPump> pump_;  // polls backend_: goes first
};

}  // namespace sl
