#pragma once
// engine/platform: the window, the GL context and the platform's events, free of the platform
// library's types (SDL, EGL and GL stay in backend/). Render draws into the context a backend
// makes and hands the finished frame to Present; it never makes a window or polls events.
//
// The one interface every platform implements: where frames go and where events come from.
// window (an SDL window with a GL context), offscreen (an EGL context without a window or display)
// and null (no GL at all) are the three made here; a new platform is one more implementation
// and one more case in CreatePlatformBackend.
#include <functional>
#include <memory>
#include <string>

#include <glm/vec2.hpp>

#include <engine/core/Result.h>
#include <engine/platform/WindowEvent.h>

namespace sl {

enum class PlatformBackendKind { Window, Offscreen, Null };

struct PlatformDesc {
    PlatformBackendKind backend = PlatformBackendKind::Null;
    int width = 0;   // 0 = 1280
    int height = 0;  // 0 = 720
    std::string title = "Stuntline";
    bool fullscreen = false;
    bool highDpi = true;
    int targetFrameRate = -1;     // -1 = uncapped (the window waits for vsync)
    bool forceDesktopGl = false;  // skip the ES context and use GL 3.3 core (testing the fallback)
};

class PlatformBackend {
  public:
    virtual ~PlatformBackend() = default;
    virtual PlatformBackendKind kind() const = 0;
    virtual const char* name() const = 0;
    // A GL context is current on this thread.
    virtual bool hasGpu() const = 0;
    // The context is OpenGL ES (else desktop GL 3.3 core); shaders are written for both.
    virtual bool isGles() const { return true; }
    // The size frames are drawn at (pixels); on a high-DPI window larger than windowSize().
    virtual glm::ivec2 drawableSize() const = 0;
    virtual glm::ivec2 windowSize() const { return drawableSize(); }
    // Polls platform events and hands each one to `sink`.
    virtual void PumpEvents(const std::function<void(const WindowEvent&)>& sink) { (void)sink; }
    // Shows the finished frame, drawn into the framebuffer `screenFramebuffer` of `size`.
    virtual void Present(uint32_t screenFramebuffer, glm::ivec2 size) {
        (void)screenFramebuffer;
        (void)size;
    }
    virtual void SetFullscreen(bool on) { (void)on; }
    virtual bool fullscreen() const { return false; }
    virtual void SetVsync(bool on) { (void)on; }
    // Whether the frame-rate cap applies (only where a person watches the frames).
    virtual bool paced() const { return false; }
    // For logs: "OpenGL ES 3.2 Mesa ... (llvmpipe)".
    virtual std::string description() const { return name(); }
};

// The error of a window backend without a display names --offscreen and --headless.
Result<std::unique_ptr<PlatformBackend>> CreatePlatformBackend(const PlatformDesc& desc);
Result<std::unique_ptr<PlatformBackend>> CreateWindowBackend(const PlatformDesc& desc);
Result<std::unique_ptr<PlatformBackend>> CreateOffscreenBackend(const PlatformDesc& desc);
std::unique_ptr<PlatformBackend> CreateNullBackend(const PlatformDesc& desc);

}  // namespace sl
