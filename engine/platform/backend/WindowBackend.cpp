// An SDL window with a GL context: OpenGL ES 3.0 when the platform offers it, else desktop GL 3.3
// core (the shaders are written for both). Frames are drawn into the render system's screen
// target and copied to the window when presented, so the last frame can always be read back.
#include <algorithm>
#include <optional>
#include <string>
#include <unordered_map>

#include <SDL.h>
// The few GL calls of a window: the blit to the window and the version for the log.
#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>
#else
#include <epoxy/gl.h>
#endif

#include <engine/core/Log.h>
#include <engine/platform/PlatformBackend.h>

namespace sl {

namespace {

// Maps by scancode, the key's physical position, so the result does not change with the keyboard
// layout. The ranges are mapped by offset and rely on Key listing its letters, digits, function
// keys and keypad digits consecutively in SDL's order: SDL_SCANCODE_C is two past A and becomes
// Key::A + 2.
Key KeyFromScancode(SDL_Scancode s) {
    if (s >= SDL_SCANCODE_A && s <= SDL_SCANCODE_Z)
        return static_cast<Key>(static_cast<int>(Key::A) + (s - SDL_SCANCODE_A));
    if (s >= SDL_SCANCODE_1 && s <= SDL_SCANCODE_9)
        return static_cast<Key>(static_cast<int>(Key::Alpha1) + (s - SDL_SCANCODE_1));
    // SDL places 0 after 9, outside the range above, so it is matched by itself. The keypad's 0 is
    // in the table for the same reason.
    if (s == SDL_SCANCODE_0)
        return Key::Alpha0;
    if (s >= SDL_SCANCODE_F1 && s <= SDL_SCANCODE_F12)
        return static_cast<Key>(static_cast<int>(Key::F1) + (s - SDL_SCANCODE_F1));
    if (s >= SDL_SCANCODE_KP_1 && s <= SDL_SCANCODE_KP_9)
        return static_cast<Key>(static_cast<int>(Key::Keypad1) + (s - SDL_SCANCODE_KP_1));
    // Built once, on the first key that none of the ranges covers.
    static const std::unordered_map<int, Key> table = {
        {SDL_SCANCODE_KP_0, Key::Keypad0},
        {SDL_SCANCODE_UP, Key::Up},
        {SDL_SCANCODE_DOWN, Key::Down},
        {SDL_SCANCODE_LEFT, Key::Left},
        {SDL_SCANCODE_RIGHT, Key::Right},
        {SDL_SCANCODE_SPACE, Key::Space},
        {SDL_SCANCODE_RETURN, Key::Enter},
        {SDL_SCANCODE_ESCAPE, Key::Escape},
        {SDL_SCANCODE_AC_BACK, Key::Back},
        {SDL_SCANCODE_TAB, Key::Tab},
        {SDL_SCANCODE_BACKSPACE, Key::Backspace},
        {SDL_SCANCODE_DELETE, Key::Delete},
        {SDL_SCANCODE_INSERT, Key::Insert},
        {SDL_SCANCODE_HOME, Key::Home},
        {SDL_SCANCODE_END, Key::End},
        {SDL_SCANCODE_PAGEUP, Key::PageUp},
        {SDL_SCANCODE_PAGEDOWN, Key::PageDown},
        {SDL_SCANCODE_LSHIFT, Key::LeftShift},
        {SDL_SCANCODE_RSHIFT, Key::RightShift},
        {SDL_SCANCODE_LCTRL, Key::LeftControl},
        {SDL_SCANCODE_RCTRL, Key::RightControl},
        {SDL_SCANCODE_LALT, Key::LeftAlt},
        {SDL_SCANCODE_RALT, Key::RightAlt},
        {SDL_SCANCODE_MINUS, Key::Minus},
        {SDL_SCANCODE_EQUALS, Key::Equals},
        {SDL_SCANCODE_LEFTBRACKET, Key::LeftBracket},
        {SDL_SCANCODE_RIGHTBRACKET, Key::RightBracket},
        {SDL_SCANCODE_SEMICOLON, Key::Semicolon},
        {SDL_SCANCODE_APOSTROPHE, Key::Quote},
        {SDL_SCANCODE_COMMA, Key::Comma},
        {SDL_SCANCODE_PERIOD, Key::Period},
        {SDL_SCANCODE_SLASH, Key::Slash},
        {SDL_SCANCODE_BACKSLASH, Key::Backslash},
        {SDL_SCANCODE_GRAVE, Key::Backquote},
        {SDL_SCANCODE_KP_ENTER, Key::KeypadEnter},
        {SDL_SCANCODE_KP_PLUS, Key::KeypadPlus},
        {SDL_SCANCODE_KP_MINUS, Key::KeypadMinus},
        {SDL_SCANCODE_KP_MULTIPLY, Key::KeypadMultiply},
        {SDL_SCANCODE_KP_DIVIDE, Key::KeypadDivide},
        {SDL_SCANCODE_KP_PERIOD, Key::KeypadPeriod},
    };
    auto it = table.find(s);
    // An unlisted key still produces an event, with Key::None, so listeners can tell that
    // something was pressed.
    return it == table.end() ? Key::None : it->second;
}

// Writes `out` only when it returns true. Buttons outside this list return false, and the caller
// then drops the event instead of reporting the field's default, PadButton::A.
bool PadButtonFromSdl(Uint8 b, PadButton& out) {
    switch (b) {
        case SDL_CONTROLLER_BUTTON_A:
            out = PadButton::A;
            return true;
        case SDL_CONTROLLER_BUTTON_B:
            out = PadButton::B;
            return true;
        case SDL_CONTROLLER_BUTTON_X:
            out = PadButton::X;
            return true;
        case SDL_CONTROLLER_BUTTON_Y:
            out = PadButton::Y;
            return true;
        case SDL_CONTROLLER_BUTTON_BACK:
            out = PadButton::Back;
            return true;
        case SDL_CONTROLLER_BUTTON_GUIDE:
            out = PadButton::Guide;
            return true;
        case SDL_CONTROLLER_BUTTON_START:
            out = PadButton::Start;
            return true;
        case SDL_CONTROLLER_BUTTON_LEFTSTICK:
            out = PadButton::LeftStick;
            return true;
        case SDL_CONTROLLER_BUTTON_RIGHTSTICK:
            out = PadButton::RightStick;
            return true;
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
            out = PadButton::LeftShoulder;
            return true;
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
            out = PadButton::RightShoulder;
            return true;
        case SDL_CONTROLLER_BUTTON_DPAD_UP:
            out = PadButton::DPadUp;
            return true;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
            out = PadButton::DPadDown;
            return true;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
            out = PadButton::DPadLeft;
            return true;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
            out = PadButton::DPadRight;
            return true;
        default:
            return false;
    }
}

// Follows the same contract as PadButtonFromSdl: on false `out` is untouched and must not be used,
// as it would still hold the default LeftX.
bool PadAxisFromSdl(Uint8 a, PadAxis& out) {
    switch (a) {
        case SDL_CONTROLLER_AXIS_LEFTX:
            out = PadAxis::LeftX;
            return true;
        case SDL_CONTROLLER_AXIS_LEFTY:
            out = PadAxis::LeftY;
            return true;
        case SDL_CONTROLLER_AXIS_RIGHTX:
            out = PadAxis::RightX;
            return true;
        case SDL_CONTROLLER_AXIS_RIGHTY:
            out = PadAxis::RightY;
            return true;
        case SDL_CONTROLLER_AXIS_TRIGGERLEFT:
            out = PadAxis::LeftTrigger;
            return true;
        case SDL_CONTROLLER_AXIS_TRIGGERRIGHT:
            out = PadAxis::RightTrigger;
            return true;
        default:
            return false;
    }
}

// Owns the SDL subsystems, the window, its GL context and the open gamepads. Init has to succeed
// before any method that touches the window or GL is called; the factory below hands out only
// backends for which it did.
class WindowBackend final : public PlatformBackend {
  public:
    // Undoes Init in reverse: pads close while the controller subsystem is still up, the context
    // goes before its window, and the subsystems go last. Each handle is tested because Init can
    // return an error at several points.
    ~WindowBackend() override {
        for (auto& [id, pad] : pads_) SDL_GameControllerClose(pad);
        if (context_)
            SDL_GL_DeleteContext(context_);
        if (window_)
            SDL_DestroyWindow(window_);
        if (videoUp_)
            SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER);
    }

    // Brings up SDL video and controllers, refuses a driver that shows nothing, then opens a
    // window with the first GL flavour that works. It may return early at any stage and leaves the
    // cleanup to the destructor.
    Status Init(const PlatformDesc& desc) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER) != 0) {
            return Error{std::string("PLATFORM: cannot open a window: no display is available (") +
                         SDL_GetError() +
                         "). Run with --offscreen to render without a window, or --headless to run "
                         "without rendering."};
        }
        // Set at once, so that each error return below still releases the subsystems through the
        // destructor.
        videoUp_ = true;
        // Without a display SDL falls back to drivers that show nothing; a window needs a real one
        // unless the user asked for such a driver by name.
        const char* driver = SDL_GetCurrentVideoDriver();
        const char* requested = SDL_getenv("SDL_VIDEODRIVER");
        // The comparison ignores case and needs the very driver SDL chose: SDL_VIDEODRIVER=Dummy
        // with the "dummy" driver passes, while an unset variable with the same driver is an
        // error.
        if (driver && (SDL_strcmp(driver, "offscreen") == 0 || SDL_strcmp(driver, "dummy") == 0) &&
            !(requested && SDL_strcasecmp(requested, driver) == 0)) {
            return Error{
                std::string("PLATFORM: cannot open a window: no display is available (SDL found "
                            "only its '") +
                driver +
                "' driver). Run with --offscreen to render without a window, or --headless to run "
                "without rendering."};
        }
        int w = desc.width > 0 ? desc.width : 1280, h = desc.height > 0 ? desc.height : 720;
        Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE;
        if (desc.highDpi)
            flags |= SDL_WINDOW_ALLOW_HIGHDPI;
        // The desktop variant covers the screen at its current resolution and does not change the
        // display mode; SetFullscreen uses the same flag.
        if (desc.fullscreen)
            flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
        std::string failures;
        // Tries ES 3.0, then desktop GL 3.3 core. The window is made anew for each try, because
        // SDL reads the GL attributes when it creates the window.
        for (bool gles : {true, false}) {
            if (gles && desc.forceDesktopGl)
                continue;
            // Clears what the previous try set, so the second starts from SDL's defaults.
            SDL_GL_ResetAttributes();
            SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK,
                                gles ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
            SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
            SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, gles ? 0 : 3);
            SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
            SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE,
                                0);  // frames are drawn into a target with its own depth
            window_ = SDL_CreateWindow(desc.title.c_str(), SDL_WINDOWPOS_CENTERED,
                                       SDL_WINDOWPOS_CENTERED, w, h, flags);
            if (!window_) {
                // Collects the reason of each failed try, so the final error can show both,
                // labelled " ES 3.0: " and " GL 3.3: ".
                failures += std::string(gles ? " ES 3.0: " : " GL 3.3: ") + SDL_GetError();
                continue;
            }
            context_ = SDL_GL_CreateContext(window_);
            if (context_) {
                gles_ = gles;
                break;
            }
            failures += std::string(gles ? " ES 3.0: " : " GL 3.3: ") + SDL_GetError();
            // This window was made for the GL flavour that just failed. It is destroyed and the
            // pointer cleared, so the next try starts without one and the destructor cannot
            // destroy it twice.
            SDL_DestroyWindow(window_);
            window_ = nullptr;
        }
        // Covers a missing window as well, since a context is only ever made for a window that
        // exists.
        if (!context_) {
            return Error{"PLATFORM: cannot open a window with OpenGL ES 3.0 or OpenGL 3.3 (" +
                         failures +
                         "). Run with --offscreen to render without a window, or --headless to run "
                         "without rendering."};
        }
        // The swap interval set next applies to the current context, so the context is made
        // current first.
        SDL_GL_MakeCurrent(window_, context_);
        SetVsync(true);
        // The window was already created with the matching flag, so this only records the state.
        fullscreen_ = desc.fullscreen;
        return {};
    }

    PlatformBackendKind kind() const override { return PlatformBackendKind::Window; }
    const char* name() const override { return "window"; }
    bool hasGpu() const override { return true; }
    bool isGles() const override { return gles_; }
#ifdef __EMSCRIPTEN__
    // The browser calls each frame from its animation-frame callback: it paces the page itself,
    // and a page must never sleep.
    bool paced() const override {
        return false;
    }
#else
    bool paced() const override {
        return true;
    }
#endif
    // Asks SDL on each call, so a resize or a move to a screen of another density shows at once.
    // The floor of 1 keeps callers from getting an empty size when SDL reports 0.
    glm::ivec2 drawableSize() const override {
        int w = 0, h = 0;
        SDL_GL_GetDrawableSize(window_, &w, &h);
        return {std::max(1, w), std::max(1, h)};
    }
    // Measured in window points, the unit of SDL's mouse positions. The floor of 1 also keeps
    // CurrentPixelSpace from dividing by zero.
    glm::ivec2 windowSize() const override {
        int w = 0, h = 0;
        SDL_GetWindowSize(window_, &w, &h);
        return {std::max(1, w), std::max(1, h)};
    }
    // ES drivers already start their version string with "OpenGL ES", so the prefix is added for
    // desktop GL only. The context must be current for the GL strings.
    std::string description() const override {
        return std::string(gles_ ? "" : "OpenGL ") +
               reinterpret_cast<const char*>(glGetString(GL_VERSION)) + " (" +
               reinterpret_cast<const char*>(glGetString(GL_RENDERER)) + ")";
    }

    // The recorded state changes only when SDL reports success, so after a failed switch
    // fullscreen() still describes the window as it is and a later toggle goes the right way.
    void SetFullscreen(bool on) override {
        if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0)
            fullscreen_ = on;
        else
            LogWarning(std::string("PLATFORM: could not switch full screen: ") + SDL_GetError());
    }
    bool fullscreen() const override {
        return fullscreen_;
    }
    void SetVsync(bool on) override {
#ifdef __EMSCRIPTEN__
        // Frames come with the display's refresh already (one per animation frame).
        (void)on;
#else
        // Adaptive vsync first, then plain; an off request is always honoured.
        if (on && SDL_GL_SetSwapInterval(-1) == 0)
            return;
        // Reached with `on` set only when the adaptive interval was refused. An interval of 1
        // waits for each refresh, and 0 swaps without waiting.
        SDL_GL_SetSwapInterval(on ? 1 : 0);
#endif
    }

    // Copies the frame from the render target to the window's own framebuffer and swaps. When the
    // two sizes differ, for instance just after a resize, the blit stretches the frame to fill the
    // window: 1280x720 drawn into 1920x1080 is scaled by 1.5.
    void Present(uint32_t screenFramebuffer, glm::ivec2 size) override {
        glm::ivec2 d = drawableSize();
        glBindFramebuffer(GL_READ_FRAMEBUFFER, screenFramebuffer);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glBlitFramebuffer(0, 0, size.x, size.y, 0, 0, d.x, d.y, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        // Binds framebuffer 0 for both reading and drawing, so whoever draws next must bind its
        // own target first.
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        SDL_GL_SwapWindow(window_);
    }

    // Drains SDL's queue and calls `sink` for each translated event before polling the next one,
    // so events arrive in SDL's order and the sink runs on the calling thread.
    void PumpEvents(const std::function<void(const WindowEvent&)>& sink) override {
        // Taken once per call, so positions within one batch are all converted with the same
        // sizes.
        const PixelSpace pixels = CurrentPixelSpace();
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            if (std::optional<WindowEvent> out = Translate(e, pixels))
                sink(*out);
        }
    }

  private:
    // Window points from the top-left to drawable pixels from the bottom-left; touches come as
    // 0..1 of the window.
    struct PixelSpace {
        // The size in pixels. Its y is also what turns a distance from the top into one from the
        // bottom.
        glm::vec2 drawable;
        glm::vec2 scale;  // drawable pixels per window point
        // Scales first, then flips y. In a 1280x720 window with a 2560x1440 drawable the scale is
        // 2, so point (100, 50) becomes (200, 1440 - 100) = (200, 1340).
        glm::vec2 FromPoint(float x, float y) const {
            return {x * scale.x, drawable.y - y * scale.y};
        }
        // Fractions need only the drawable size: on 2560x1440 a touch at (0.25, 0.25) becomes
        // (640, 1080).
        glm::vec2 FromTouch(float x, float y) const {
            return {x * drawable.x, (1.0f - y) * drawable.y};
        }
    };
    // Divides per axis, so the two scales may differ. On a window without high DPI both sizes
    // agree and the scale is 1.
    PixelSpace CurrentPixelSpace() const {
        glm::vec2 d = drawableSize();
        return {d, d / glm::vec2(windowSize())};
    }

    // The engine's event for one of SDL's, or none for what the engine does not use.
    std::optional<WindowEvent> Translate(const SDL_Event& e, const PixelSpace& pixels) {
        // Sorts by family only; each helper looks at the type again to tell down from up or begin
        // from end. A new SDL event needs a case here as well as in its helper.
        switch (e.type) {
            case SDL_QUIT:
                return Of(WindowEvent::Type::QuitRequested);
            case SDL_KEYDOWN:
            case SDL_KEYUP:
                return FromKey(e.key);
            case SDL_TEXTINPUT: {
                WindowEvent out = Of(WindowEvent::Type::TextInput);
                // Copies SDL's UTF-8 characters into the event's own string, which may hold more
                // than one character.
                out.text = e.text.text;
                return out;
            }
            case SDL_MOUSEMOTION:
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
            case SDL_MOUSEWHEEL:
                return FromMouse(e, pixels);
            case SDL_FINGERDOWN:
            case SDL_FINGERMOTION:
            case SDL_FINGERUP:
                return FromFinger(e.tfinger, pixels);
            case SDL_CONTROLLERDEVICEADDED:
            case SDL_CONTROLLERDEVICEREMOVED:
            case SDL_CONTROLLERBUTTONDOWN:
            case SDL_CONTROLLERBUTTONUP:
            case SDL_CONTROLLERAXISMOTION:
                return FromGamepad(e);
            case SDL_WINDOWEVENT:
                return FromWindow(e.window);
            default:
                return std::nullopt;
        }
    }

    // Leaves the other fields at their defaults, so a receiver should read only those that belong
    // to the type: a QuitRequested event also has button 0 and PadButton::A.
    static WindowEvent Of(WindowEvent::Type type) {
        WindowEvent out;
        out.type = type;
        return out;
    }

    static WindowEvent FromKey(const SDL_KeyboardEvent& key) {
        WindowEvent out =
            Of(key.type == SDL_KEYDOWN ? WindowEvent::Type::KeyDown : WindowEvent::Type::KeyUp);
        out.key = KeyFromScancode(key.keysym.scancode);
        // SDL sends a held key as further key-down events; this flag is what tells them from the
        // first press.
        out.repeat = key.repeat != 0;
        return out;
    }

    // Touch screens also send mouse events for their touches: those are dropped (the touch comes
    // as itself).
    static std::optional<WindowEvent> FromMouse(const SDL_Event& e, const PixelSpace& pixels) {
        if (e.type == SDL_MOUSEWHEEL) {
            WindowEvent out = Of(WindowEvent::Type::MouseWheel);
            out.delta = {static_cast<float>(e.wheel.x), static_cast<float>(e.wheel.y)};
            // With the direction flipped, as under natural scrolling, SDL reports the values with
            // opposite sign. Negating them gives the same meaning on each system.
            if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED)
                out.delta = -out.delta;
            return out;
        }
        if (e.type == SDL_MOUSEMOTION) {
            if (e.motion.which == SDL_TOUCH_MOUSEID)
                return std::nullopt;
            WindowEvent out = Of(WindowEvent::Type::MouseMove);
            out.position =
                pixels.FromPoint(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
            return out;
        }
        // Only button events get this far, so the `button` member of SDL's union is the valid one.
        if (e.button.which == SDL_TOUCH_MOUSEID)
            return std::nullopt;
        WindowEvent out = Of(e.type == SDL_MOUSEBUTTONDOWN ? WindowEvent::Type::MouseButtonDown
                                                           : WindowEvent::Type::MouseButtonUp);
        // SDL numbers left 1, middle 2 and right 3, while the engine wants right before middle, so
        // these three are matched by name. Further buttons just move down by one: SDL's 4 becomes
        // 3 and 5 becomes 4.
        out.button = e.button.button == SDL_BUTTON_LEFT     ? 0
                     : e.button.button == SDL_BUTTON_RIGHT  ? 1
                     : e.button.button == SDL_BUTTON_MIDDLE ? 2
                                                            : e.button.button - 1;
        out.position =
            pixels.FromPoint(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
        return out;
    }

    static WindowEvent FromFinger(const SDL_TouchFingerEvent& finger, const PixelSpace& pixels) {
        WindowEvent out = Of(finger.type == SDL_FINGERDOWN ? WindowEvent::Type::TouchBegin
                             : finger.type == SDL_FINGERUP ? WindowEvent::Type::TouchEnd
                                                           : WindowEvent::Type::TouchMove);
        // SDL's finger id has 64 bits. Keeping the low 31 makes it fit an int and never negative:
        // 0x100000005 becomes 5.
        out.touchId = static_cast<int>(finger.fingerId & 0x7fffffff);
        out.position = pixels.FromTouch(finger.x, finger.y);
        return out;
    }

    // Opens a pad when it arrives and closes it when it goes; "removed" only once the last goes.
    std::optional<WindowEvent> FromGamepad(const SDL_Event& e) {
        switch (e.type) {
            // On arrival `which` is a device index, which can shift as pads come and go; on
            // removal it is an instance id. The map is therefore keyed by the instance id, read
            // from the pad once it is open, so that the removal finds it.
            case SDL_CONTROLLERDEVICEADDED:
                if (SDL_GameController* pad = SDL_GameControllerOpen(e.cdevice.which))
                    pads_[SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad))] = pad;
                return Of(WindowEvent::Type::GamepadAdded);
            case SDL_CONTROLLERDEVICEREMOVED: {
                auto it = pads_.find(e.cdevice.which);
                if (it != pads_.end()) {
                    SDL_GameControllerClose(it->second);
                    pads_.erase(it);
                }
                // With two pads connected, unplugging one reports nothing and unplugging the other
                // reports GamepadRemoved.
                if (!pads_.empty())
                    return std::nullopt;
                return Of(WindowEvent::Type::GamepadRemoved);
            }
            case SDL_CONTROLLERBUTTONDOWN:
            case SDL_CONTROLLERBUTTONUP: {
                // The event carries no pad number, so buttons of all open pads arrive as if from
                // one pad. The same goes for the axes below.
                WindowEvent out =
                    Of(e.type == SDL_CONTROLLERBUTTONDOWN ? WindowEvent::Type::GamepadButtonDown
                                                          : WindowEvent::Type::GamepadButtonUp);
                if (!PadButtonFromSdl(e.cbutton.button, out.padButton))
                    return std::nullopt;
                return out;
            }
            // Translate passes on five controller event types and four are handled above, so this
            // is axis motion.
            default: {
                WindowEvent out = Of(WindowEvent::Type::GamepadAxis);
                if (!PadAxisFromSdl(e.caxis.axis, out.padAxis))
                    return std::nullopt;
                // SDL's axes run from -32768 to 32767, so the lowest value would give slightly
                // less than -1 and is clamped. Triggers start at 0 and give 0..1. The sign is kept
                // as SDL has it, with stick y positive downwards.
                out.value = std::clamp(e.caxis.value / 32767.0f, -1.0f, 1.0f);
                return out;
            }
        }
    }

    static std::optional<WindowEvent> FromWindow(const SDL_WindowEvent& window) {
        switch (window.event) {
            case SDL_WINDOWEVENT_FOCUS_LOST:
                return Of(WindowEvent::Type::FocusLost);
            case SDL_WINDOWEVENT_FOCUS_GAINED:
                return Of(WindowEvent::Type::FocusGained);
            // SDL sends this for each change of size, whether by the user or by a call such as
            // SetFullscreen. The engine's event carries no size, so a listener has to ask the
            // backend for it.
            case SDL_WINDOWEVENT_SIZE_CHANGED:
                return Of(WindowEvent::Type::Resized);
            default:
                return std::nullopt;
        }
    }

    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
    // Whether the SDL subsystems were started and must be released.
    bool videoUp_ = false;
    bool gles_ = true;
    bool fullscreen_ = false;
    // The open pads by instance id. This class closes them, and an empty map is what makes a
    // removal worth reporting.
    std::unordered_map<SDL_JoystickID, SDL_GameController*> pads_;
};

}  // namespace

Result<std::unique_ptr<PlatformBackend>> CreateWindowBackend(const PlatformDesc& desc) {
    auto backend = std::make_unique<WindowBackend>();
    // If Init fails, the backend goes out of scope on return and its destructor releases whatever
    // Init had already opened.
    if (Status s = backend->Init(desc); !s)
        return Error{s.error()};
    return std::unique_ptr<PlatformBackend>(std::move(backend));
}

}  // namespace sl
