#pragma once
// engine/render: meshes, materials and shaders, textures and sprites, cameras, lights and the sky,
// render targets and read-back into images, particles and trails, the 2D overlay. It draws into
// the GL context of a platform backend (engine/platform: window, offscreen, null).
//
// Rules: nothing above this module sees GL types (they stay in the .cpp files and the private gl/
// folder; SDL and EGL stay in engine/platform); everything here runs on the main thread; every
// component works in the null backend (no GL): particles simulate, cameras project, render targets
// and read-back give blank images of the right size. Game code never calls GL.
//
// One frame (OnRender): particles and trails step; every enabled camera renders in depth order
// (cameras with a target first); the overlay is drawn over the screen; the frame is presented and,
// in a window, paced to the target frame rate.
#include <chrono>
#include <memory>
#include <string>

#include <glm/vec2.hpp>

#include <engine/core/Engine.h>
#include <engine/core/Result.h>
#include <engine/platform/EventPump.h>
#include <engine/platform/PlatformBackend.h>
#include <engine/platform/PlatformContext.h>
#include <engine/platform/WindowEvent.h>
#include <engine/render/Camera.h>
#include <engine/render/Image.h>
#include <engine/render/RenderStats.h>
#include <engine/render/RenderTarget.h>

namespace sl {

namespace gl {
class Device;
}
class SceneRenderer;
class ParticleSystem;
class Renderer;

class RenderSystem : public EngineSystem, private WindowEventListener {
  public:
    // Draws on `platform`, which must outlive the system (the app's way), and adds the system to
    // `engine`; of `desc` it takes the target frame rate.
    static Result<std::unique_ptr<RenderSystem>> Create(Engine& engine, PlatformContext& platform,
                                                        const PlatformDesc& desc);
    // Makes the platform `desc` names and owns it (tests, tools). A window without a display
    // fails with one message naming --offscreen and --headless.
    static Result<std::unique_ptr<RenderSystem>> Create(Engine& engine, const PlatformDesc& desc);
    ~RenderSystem() override;
    RenderSystem(const RenderSystem&) = delete;
    RenderSystem& operator=(const RenderSystem&) = delete;

    // The engine's system (`engine.Get<RenderSystem>()`) screen size, or 1280 x 720 without one.
    static glm::ivec2 ScreenSize(const Engine& engine);

    PlatformBackendKind backendKind() const;
    const PlatformBackend& backend() const { return *backend_; }
    bool hasGpu() const;
    // The copies of textures, meshes and targets the GPU holds now (none without a GPU).
    LiveGpuResources gpuResources() const;

    // Drawable pixels of the screen (the window's, or the offscreen/null size).
    glm::ivec2 screenSize() const;

    // Frames a second the window is held to; -1 = uncapped (vsync). Offscreen and null runs are
    // never held back.
    void SetTargetFrameRate(int framesPerSecond);
    int targetFrameRate() const { return targetFrameRate_; }
    void SetFullscreen(bool on);
    bool fullscreen() const;

    // Writes the last drawn frame as a PNG (blank in the null backend).
    Status SaveScreenshot(const std::string& path);
    // Folder for F12 screenshots in the window (default: the current folder).
    std::string screenshotFolder = ".";

    // Copies `rect` (pixels from the bottom-left, clipped to the source) of a render target (null
    // = the screen) into `into` at (destX, destY). The image keeps its size; what falls outside it
    // is dropped. Blank pixels in the null backend.
    void ReadBack(const RenderTarget* source, const PixelRect& rect, Image& into, int destX = 0,
                  int destY = 0);
    // The whole source as a new image.
    Image ReadBack(const RenderTarget* source);

    // The window's event pump (null for offscreen and null runs): its events go to sl::Input and
    // then to the pump's listeners. The render system listens for F12 and saves a screenshot.
    EventPump* eventPump() { return pump_; }

    // The last finished frame's figures, and those of the frame being drawn.
    const RenderStats& stats() const { return lastStats_; }
    const RenderStats& frameStats() const { return frameStats_; }
    uint64_t framesDrawn() const { return framesDrawn_; }
    // Fills RenderStats::steps with the wall time of each step of the drawing (off by default).
    void SetStepTiming(bool on);
    bool stepTiming() const { return stepTiming_; }
    // The next frame draws its shadow maps whole, as the first frame does (for measuring what
    // keeping them between frames saves).
    void ForgetShadowMaps();

    // Draws one camera now (Camera::Render).
    void RenderCamera(Camera& camera);
    // Steps particles and trails by `seconds` (part of every frame).
    void StepEffects(float seconds);
    // One whole frame: effects, cameras, overlay, present. OnRender calls it.
    void DrawFrame();

    // EngineSystem
    SystemPhase phase() const override { return SystemPhase::Render; }
    void OnRender() override;

  private:
    RenderSystem(Engine& engine, PlatformContext& platform, const PlatformDesc& desc);
    void OnWindowEvent(const WindowEvent& event) override;
    void EnsureScreen();
    void Pace();

    Engine& engine_;
    std::unique_ptr<PlatformContext> ownedPlatform_;  // made by Create(engine, desc); goes last
    PlatformBackend* backend_;
    EventPump* pump_;  // null without a window
    std::unique_ptr<gl::Device> device_;
    std::unique_ptr<SceneRenderer> scene_;
    std::shared_ptr<RenderTarget> screen_;  // what frames are drawn into before presenting
    int targetFrameRate_ = -1;
    RenderStats frameStats_;
    RenderStats lastStats_;
    uint64_t framesDrawn_ = 0;
    bool stepTiming_ = false;
    std::chrono::steady_clock::time_point nextFrameTime_{};
    int screenshotCounter_ = 0;
    // Kept from frame to frame so that drawing a frame allocates nothing once warm.
    std::vector<ParticleSystem*> effectsScratch_;
    std::vector<Renderer*> renderersScratch_;
    std::vector<Camera*> camerasScratch_;
};

}  // namespace sl
