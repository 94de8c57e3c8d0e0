// Real GL without a window or a display: an EGL context with no surface (Mesa's surfaceless or
// device platform; llvmpipe when there is no GPU). Frames are drawn into the render system's
// screen target and stay there for screenshots and read-back. Not in the browser build: a page
// has its canvas, and nothing to render offscreen with.
#ifndef __EMSCRIPTEN__
#include <cstring>
#include <string>

#include <epoxy/egl.h>
#include <epoxy/gl.h>

#include <engine/core/Log.h>
#include <engine/platform/PlatformBackend.h>

namespace sl {

namespace {

// Finds `name` as a whole word in a space-separated list. A plain substring search would take
// "EGL_KHR_image_base" for "EGL_KHR_image"; here that hit is followed by '_' and is passed over. A
// null list, which EGL returns when the query fails, counts as having no extensions.
bool HasExtension(const char* list, const char* name) {
    if (!list)
        return false;
    size_t n = std::strlen(name);
    for (const char* p = list; (p = std::strstr(p, name)); p += n) {
        // p[-1] is read only when p is past the start of the list, so the first word needs no
        // leading space.
        if ((p == list || p[-1] == ' ') && (p[n] == ' ' || p[n] == '\0'))
            return true;
    }
    return false;
}

class OffscreenBackend final : public PlatformBackend {
  public:
    // The fence belongs to the context, so it is deleted while that context is still current. Then
    // the context is released, and the surface and context are destroyed before their display is
    // terminated. After a failed Init the handles still have their empty values and nothing is
    // done.
    ~OffscreenBackend() override {
        if (inFlight_ && context_ != EGL_NO_CONTEXT)
            glDeleteSync(inFlight_);
        if (display_ != EGL_NO_DISPLAY) {
            eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
            if (surface_ != EGL_NO_SURFACE)
                eglDestroySurface(display_, surface_);
            if (context_ != EGL_NO_CONTEXT)
                eglDestroyContext(display_, context_);
            eglTerminate(display_);
        }
    }

    // Tries the surfaceless platform, then each device, then the default display, and stops at the
    // first that yields a current context. `tried` collects the routes that failed for the error
    // message, while why_ holds a single reason that later failures overwrite.
    Status Init(const PlatformDesc& desc) {
        size_ = {desc.width > 0 ? desc.width : 1280, desc.height > 0 ? desc.height : 720};
        // Asking without a display returns the client extensions, which tell which platforms can
        // be requested before any display exists.
        const char* client = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
        std::string tried;
        if (HasExtension(client, "EGL_MESA_platform_surfaceless")) {
            if (TryDisplay(eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA,
                                                    EGL_DEFAULT_DISPLAY, nullptr),
                           desc))
                return {};
            tried += " surfaceless";
        }
        if (HasExtension(client, "EGL_EXT_platform_device")) {
            // At most eight devices are looked at; `count` comes back as the number written to the
            // array.
            EGLDeviceEXT devices[8];
            EGLint count = 0;
            if (eglQueryDevicesEXT(8, devices, &count)) {
                for (EGLint i = 0; i < count; ++i) {
                    if (TryDisplay(
                            eglGetPlatformDisplayEXT(EGL_PLATFORM_DEVICE_EXT, devices[i], nullptr),
                            desc))
                        return {};
                }
            }
            tried += " device";
        }
        if (TryDisplay(eglGetDisplay(EGL_DEFAULT_DISPLAY), desc))
            return {};
        tried += " default";
        return Error{"PLATFORM: no EGL device for offscreen rendering (tried:" + tried + "; " +
                     why_ +
                     "). Install Mesa's EGL and DRI drivers (libegl1-mesa-dev, libgl1-mesa-dri) or "
                     "run with --headless"};
    }

    PlatformBackendKind kind() const override { return PlatformBackendKind::Offscreen; }
    const char* name() const override { return "offscreen"; }
    bool hasGpu() const override { return true; }
    bool isGles() const override { return gles_; }
    glm::ivec2 drawableSize() const override { return size_; }
    // Nothing swaps here, so nothing bounds how far the driver queues ahead: left alone it takes
    // some thirty frames and then stalls for all of them at once. A fence per frame, waited on
    // one frame later, keeps one frame in flight and the frame times even.
    void Present(uint32_t, glm::ivec2) override {
        // Marks the end of this frame's commands. The wait below is on the previous frame's fence:
        // the first Present waits for nothing, the second waits for frame one, the third for frame
        // two.
        GLsync fence = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
        if (inFlight_) {
            // The wait ends after two seconds at the latest. Its result is not examined: on a
            // timeout the old fence is dropped and the run goes on.
            glClientWaitSync(inFlight_, GL_SYNC_FLUSH_COMMANDS_BIT, kFenceWaitNanoseconds);
            glDeleteSync(inFlight_);
        }
        inFlight_ = fence;
        // Without a swap nothing else here submits the commands, so the flush sends the frame and
        // its new fence to the driver.
        glFlush();
    }
    // An ES version string already begins with "OpenGL ES", so only desktop GL gets the prefix.
    // The GL strings need the context to be current.
    std::string description() const override {
        return std::string(gles_ ? "" : "OpenGL ") +
               reinterpret_cast<const char*>(glGetString(GL_VERSION)) + " (" +
               reinterpret_cast<const char*>(glGetString(GL_RENDERER)) + ")";
    }

  private:
    // Initializes `display` and looks for a context on it, ES first unless desktop GL is forced.
    // On success the display is kept in display_ for the destructor to terminate; on failure it is
    // terminated here, so the next candidate starts fresh.
    bool TryDisplay(EGLDisplay display, const PlatformDesc& desc) {
        if (display == EGL_NO_DISPLAY)
            return false;
        EGLint major = 0, minor = 0;
        if (!eglInitialize(display, &major, &minor)) {
            why_ = "eglInitialize failed";
            return false;
        }
        const char* ext = eglQueryString(display, EGL_EXTENSIONS);
        // With this extension a context can be made current with no surface; otherwise TryContext
        // makes a small pbuffer for it.
        bool surfaceless = HasExtension(ext, "EGL_KHR_surfaceless_context");
        if ((!desc.forceDesktopGl && TryContext(display, true, surfaceless)) ||
            TryContext(display, false, surfaceless)) {
            display_ = display;
            return true;
        }
        eglTerminate(display);
        return false;
    }

    // Makes one kind of context and leaves it current. The members for context and surface are set
    // only after every step has worked, and each failure destroys what was made before it, so a
    // second call can follow a failed one.
    bool TryContext(EGLDisplay display, bool gles, bool surfaceless) {
        // eglCreateContext makes a context for the API bound at that moment, so this has to come
        // first.
        if (!eglBindAPI(gles ? EGL_OPENGL_ES_API : EGL_OPENGL_API))
            return false;
        const EGLint configAttribs[] = {EGL_RENDERABLE_TYPE,
                                        gles ? EGL_OPENGL_ES3_BIT : EGL_OPENGL_BIT,
                                        EGL_SURFACE_TYPE,
                                        surfaceless ? 0 : EGL_PBUFFER_BIT,
                                        EGL_RED_SIZE,
                                        8,
                                        EGL_GREEN_SIZE,
                                        8,
                                        EGL_BLUE_SIZE,
                                        8,
                                        EGL_ALPHA_SIZE,
                                        8,
                                        EGL_NONE};
        EGLConfig config = nullptr;
        EGLint count = 0;
        eglChooseConfig(display, configAttribs, &config, 1, &count);
        // eglChooseConfig can succeed and still match nothing, so the count is tested; it also
        // stays 0 if the call fails.
        if (count == 0) {
            why_ = gles ? "no OpenGL ES 3 config" : "no OpenGL config";
            return false;
        }
        const EGLint esAttribs[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 0,
                                    EGL_NONE};
        const EGLint glAttribs[] = {EGL_CONTEXT_MAJOR_VERSION,
                                    3,
                                    EGL_CONTEXT_MINOR_VERSION,
                                    3,
                                    EGL_CONTEXT_OPENGL_PROFILE_MASK,
                                    EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
                                    EGL_NONE};
        EGLContext context =
            eglCreateContext(display, config, EGL_NO_CONTEXT, gles ? esAttribs : glAttribs);
        if (context == EGL_NO_CONTEXT) {
            why_ = gles ? "no OpenGL ES 3.0 context" : "no OpenGL 3.3 core context";
            return false;
        }
        EGLSurface surface = EGL_NO_SURFACE;
        if (!surfaceless) {
            // The pbuffer exists only to make the context current. Its 16x16 size has no bearing
            // on drawableSize(), which reports size_.
            const EGLint pbuffer[] = {EGL_WIDTH, 16, EGL_HEIGHT, 16, EGL_NONE};
            surface = eglCreatePbufferSurface(display, config, pbuffer);
            if (surface == EGL_NO_SURFACE) {
                eglDestroyContext(display, context);
                why_ = "no pbuffer surface";
                return false;
            }
        }
        if (!eglMakeCurrent(display, surface, surface, context)) {
            if (surface != EGL_NO_SURFACE)
                eglDestroySurface(display, surface);
            eglDestroyContext(display, context);
            why_ = "eglMakeCurrent failed";
            return false;
        }
        context_ = context;
        surface_ = surface;
        gles_ = gles;
        return true;
    }

    glm::ivec2 size_{1280, 720};
    EGLDisplay display_ = EGL_NO_DISPLAY;
    EGLContext context_ = EGL_NO_CONTEXT;
    EGLSurface surface_ = EGL_NO_SURFACE;
    bool gles_ = true;
    // The reason given when no route got as far as a display.
    std::string why_ = "no display";
    static constexpr GLuint64 kFenceWaitNanoseconds =
        2'000'000'000;  // a frame that takes longer is not waited for
    // The fence of the frame presented last, or null before the first Present.
    GLsync inFlight_ = nullptr;
};

}  // namespace

Result<std::unique_ptr<PlatformBackend>> CreateOffscreenBackend(const PlatformDesc& desc) {
    auto backend = std::make_unique<OffscreenBackend>();
    // On failure the half-made backend is destroyed on return, after its error text has been
    // copied out.
    if (Status s = backend->Init(desc); !s)
        return Error{s.error()};
    return std::unique_ptr<PlatformBackend>(std::move(backend));
}

}  // namespace sl

#else  // __EMSCRIPTEN__

#include <engine/platform/PlatformBackend.h>

namespace sl {

// Defines the same function for the browser build, so CreatePlatformBackend needs no special case
// and the caller gets an ordinary error.
Result<std::unique_ptr<PlatformBackend>> CreateOffscreenBackend(const PlatformDesc&) {
    return Error{
        "PLATFORM: the browser build renders only into its page's canvas (there is no offscreen "
        "backend)"};
}

}  // namespace sl

#endif  // __EMSCRIPTEN__
