/*
 * Runs the engine's render step: effects advance, cameras and then the overlay are drawn into an
 * off-screen target the size of the drawable, that target is presented, and the thread sleeps to
 * hold the frame rate. Create does the work that can fail and registers the system last, while the
 * destructor takes things down in the order the GL context needs. Drawing and read-back call
 * EnsureScreen before using the screen target, so it follows changes of window size. Figures
 * gather in frameStats_ and move to lastStats_ as a frame ends.
 */
#include <engine/render/RenderSystem.h>

#include <algorithm>
#include <cstring>
#include <thread>

#include <engine/core/Log.h>
#include <engine/render/Overlay.h>
#include <engine/render/ParticleSystem.h>
#include <engine/render/TrailRenderer.h>
#include <engine/render/detail/Registry.h>
#include <engine/render/detail/SceneRenderer.h>
#include <engine/render/gl/Device.h>

namespace sl {

Result<std::unique_ptr<RenderSystem>> RenderSystem::Create(Engine& engine,
                                                           const PlatformDesc& desc) {
    auto platform = PlatformContext::Create(engine, desc);
    if (!platform)
        return Error{platform.error()};
    std::unique_ptr<PlatformContext> owned = std::move(platform.value());
    auto rs = Create(engine, *owned, desc);
    // The system holds a raw pointer to the platform's backend, so on success it must take the
    // platform over. On failure the platform is freed here, after the half-made system has already
    // gone.
    if (rs)
        rs.value()->ownedPlatform_ = std::move(owned);
    return rs;
}

Result<std::unique_ptr<RenderSystem>> RenderSystem::Create(Engine& engine,
                                                           PlatformContext& platform,
                                                           const PlatformDesc& desc) {
    std::unique_ptr<RenderSystem> rs(new RenderSystem(engine, platform, desc));
    // An early return here destroys rs, so the destructor also runs for a system that was never
    // added to the engine or the pump. Without a GPU device_ stays null, which the rest of the
    // class tests for.
    if (rs->backend_->hasGpu()) {
        auto device = gl::Device::Create(rs->backend_->isGles());
        if (!device)
            return Error{device.error()};
        rs->device_ = std::move(device.value());
        LogInfo("RENDER: " + std::string(rs->backend_->name()) + " backend, " +
                rs->backend_->description());
    }
    rs->scene_ = std::make_unique<SceneRenderer>(engine, rs->device_.get());
    rs->EnsureScreen();
    if (rs->pump_)
        rs->pump_->AddListener(rs.get());
    engine.AddSystem(rs.get());
    engine.Provide<RenderSystem>(rs.get());
    return rs;
}

RenderSystem::RenderSystem(Engine& engine, PlatformContext& platform, const PlatformDesc& desc)
    : engine_(engine),
      backend_(&platform.backend()),
      pump_(platform.eventPump()),
      targetFrameRate_(desc.targetFrameRate) {}

RenderSystem::~RenderSystem() {
    engine_.RemoveSystem(this);
    if (pump_)
        pump_->RemoveListener(this);
    Overlay::Of(engine_).Clear();
    // Target, scene and device go in this order while the platform still exists; an owned platform
    // goes only after them.
    screen_.reset();
    scene_.reset();
    device_.reset();  // before the context goes
    ownedPlatform_.reset();
    // Clears the engine's slot only while it still names this system, so a system provided later
    // is left in place.
    if (engine_.Get<RenderSystem>() == this)
        engine_.Provide<RenderSystem>(nullptr);
}

glm::ivec2 RenderSystem::ScreenSize(const Engine& engine) {
    const RenderSystem* rs = engine.Get<RenderSystem>();
    return rs ? rs->screenSize() : glm::ivec2(1280, 720);
}

PlatformBackendKind RenderSystem::backendKind() const {
    return backend_->kind();
}

bool RenderSystem::hasGpu() const {
    return device_ != nullptr;
}

LiveGpuResources RenderSystem::gpuResources() const {
    return device_ ? device_->liveResources() : LiveGpuResources{};
}

glm::ivec2 RenderSystem::screenSize() const {
    // Once made, the screen target is what counts: after a window resize this gives the old size
    // until the next EnsureScreen.
    return screen_ ? glm::ivec2(screen_->width(), screen_->height()) : backend_->drawableSize();
}

void RenderSystem::SetTargetFrameRate(int framesPerSecond) {
    // Zero and negative rates are all stored as -1. Clearing nextFrameTime_ makes Pace start a new
    // schedule instead of measuring against one laid out for the old rate.
    targetFrameRate_ = framesPerSecond > 0 ? framesPerSecond : -1;
    nextFrameTime_ = {};
}

void RenderSystem::SetFullscreen(bool on) {
    backend_->SetFullscreen(on);
}

bool RenderSystem::fullscreen() const {
    return backend_->fullscreen();
}

void RenderSystem::EnsureScreen() {
    glm::ivec2 size = backend_->drawableSize();
    // Resizing drops the GPU buffers, so it happens only when the size differs. A 0 x 0 drawable
    // gives a 1 x 1 target; the sizes then differ on each call, but Resize clamps to 1 x 1 again
    // and returns early.
    if (!screen_)
        screen_ = RenderTarget::Create(size.x, size.y, 24);
    else if (screen_->width() != size.x || screen_->height() != size.y)
        screen_->Resize(size.x, size.y);
}

void RenderSystem::OnWindowEvent(const WindowEvent& e) {
    // Key repeats are ignored, so holding F12 saves one picture. The counter rises before saving,
    // so the first name ends in -1 and a failed save still uses up its number.
    if (e.type != WindowEvent::Type::KeyDown || e.repeat || e.key != Key::F12)
        return;
    std::string path =
        screenshotFolder + "/stuntline-" + std::to_string(++screenshotCounter_) + ".png";
    if (Status s = SaveScreenshot(path); s)
        LogInfo("RENDER: screenshot " + path);
    else
        LogWarning(s.error());
}

void RenderSystem::OnRender() {
    DrawFrame();
}

void RenderSystem::StepEffects(float seconds) {
    // Copies: a step never enables or disables components, but stay safe against it.
    detail::RenderLists& lists = detail::Lists(engine_);
    effectsScratch_.assign(lists.particleSystems.items().begin(),
                           lists.particleSystems.items().end());
    for (ParticleSystem* ps : effectsScratch_) ps->Simulate(seconds);
    // Trails have no list of their own; they are picked out of the renderers by kind, which is
    // what makes the static_cast valid. assign reuses the vector's storage from frame to frame.
    renderersScratch_.assign(lists.renderers.items().begin(), lists.renderers.items().end());
    for (Renderer* r : renderersScratch_) {
        if (r->kind() == RendererKind::Trail)
            static_cast<TrailRenderer*>(r)->Simulate(seconds);
    }
}

void RenderSystem::RenderCamera(Camera& camera) {
    EnsureScreen();
    // The figures go to the frame in progress, so a camera rendered between two frames is counted
    // in the later one.
    frameStats_.Add(scene_->RenderCamera(camera, *screen_));
}

void RenderSystem::SetStepTiming(bool on) {
    stepTiming_ = on;
    scene_->SetStepTiming(on);
}

void RenderSystem::ForgetShadowMaps() {
    scene_->ForgetShadowMap();
}

void RenderSystem::DrawFrame() {
    StepEffects(engine_.time().deltaTime());
    EnsureScreen();
    Camera::AllCameras(engine_, camerasScratch_);
    for (Camera* camera : camerasScratch_) frameStats_.Add(scene_->RenderCamera(*camera, *screen_));
    frameStats_.Add(scene_->DrawOverlay(*screen_));
    // Cleared only after DrawOverlay has used it, so overlay content lasts one frame and must be
    // queued again for the next.
    Overlay::Of(engine_).Clear();
    if (device_) {
        auto started = std::chrono::steady_clock::now();
        backend_->Present(device_->FramebufferOf(*screen_), {screen_->width(), screen_->height()});
        if (stepTiming_) {
            frameStats_.steps.present +=
                std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        }
    }
    // Taken after presenting, so the present time belongs to this frame, and before Pace, so the
    // sleep is not counted.
    lastStats_ = frameStats_;
    frameStats_ = {};
    ++framesDrawn_;
    Pace();
}

void RenderSystem::Pace() {
    if (!backend_->paced() || targetFrameRate_ <= 0)
        return;
    using Clock = std::chrono::steady_clock;
    auto period = std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double>(1.0 / targetFrameRate_));
    auto now = Clock::now();
    // A frame up to one period late keeps the schedule and sleeps less; a later one restarts it
    // from now, or a long stall would be followed by a burst of unpaced frames. At 60 frames a
    // second the period is about 16.7 ms: due at 100 and now 110, the next is due at 116.7, a
    // sleep of 6.7; now 120, the next is due at 136.7.
    if (nextFrameTime_ == Clock::time_point{} || now - nextFrameTime_ > period)
        nextFrameTime_ = now;
    nextFrameTime_ += period;
    if (nextFrameTime_ > now)
        std::this_thread::sleep_until(nextFrameTime_);
}

void RenderSystem::ReadBack(const RenderTarget* source, const PixelRect& rect, Image& into,
                            int destX, int destY) {
    EnsureScreen();
    const RenderTarget& src = source ? *source : *screen_;
    // Clips to the source. With rect.x = -10, width 50 and destX 0, x0 becomes 0, x1 at most 40
    // and destX 10, so the columns that exist keep their place in the image.
    int x0 = std::max(0, static_cast<int>(rect.x)), y0 = std::max(0, static_cast<int>(rect.y));
    int x1 = std::min(src.width(), static_cast<int>(rect.x + rect.width));
    int y1 = std::min(src.height(), static_cast<int>(rect.y + rect.height));
    // Shift by what the clip removed, then clip again to the image.
    destX += x0 - static_cast<int>(rect.x);
    destY += y0 - static_cast<int>(rect.y);
    // A negative destination skips that many source columns: destX = -5 moves x0 right by 5 and
    // writes from column 0.
    if (destX < 0) {
        x0 -= destX;
        destX = 0;
    }
    if (destY < 0) {
        y0 -= destY;
        destY = 0;
    }
    x1 = std::min(x1, x0 + into.width() - destX);
    y1 = std::min(y1, y0 + into.height() - destY);
    int w = x1 - x0, h = y1 - y0;
    if (w <= 0 || h <= 0)
        return;
    // Starts as zeros, so without a device the clipped area of the image is overwritten with blank
    // pixels.
    std::vector<uint8_t> pixels(static_cast<size_t>(w) * h * 4, 0);
    if (device_)
        device_->ReadPixels(src, x0, y0, w, h, pixels.data());
    for (int row = 0; row < h; ++row) {
        // Copied row by row because the image's rows may be longer than the w pixels read.
        std::memcpy(into.data() + (static_cast<size_t>(destY + row) * into.width() + destX) * 4,
                    pixels.data() + static_cast<size_t>(row) * w * 4, static_cast<size_t>(w) * 4);
    }
}

Image RenderSystem::ReadBack(const RenderTarget* source) {
    EnsureScreen();
    const RenderTarget& src = source ? *source : *screen_;
    Image image(src.width(), src.height());
    ReadBack(source, {0, 0, static_cast<float>(src.width()), static_cast<float>(src.height())},
             image);
    return image;
}

Status RenderSystem::SaveScreenshot(const std::string& path) {
    return ReadBack(nullptr).SavePng(path);
}

}  // namespace sl
