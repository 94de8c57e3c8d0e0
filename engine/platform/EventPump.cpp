/*
 * Polls the platform backend for window events at most once per engine frame and takes each event
 * through three stages: input state, the pump's own reactions, then the registered listeners.
 * Polling starts from the callback given to Input or from the frame-begin hook, whichever runs
 * first, and the stored frame number stops the other. Listeners may be added or removed while an
 * event is being delivered.
 */
#include <engine/platform/EventPump.h>

#include <algorithm>

#include <engine/input/Input.h>

namespace sl {

// The callback captures this, so the destructor has to clear it; the engine and backend must
// outlive the pump.
EventPump::EventPump(Engine& engine, PlatformBackend& backend)
    : engine_(engine), backend_(backend) {
    Input::Of(engine_).SetEventPump([this] { PumpOncePerFrame(); });
    engine_.AddSystem(this);
}

EventPump::~EventPump() {
    engine_.RemoveSystem(this);
    Input::Of(engine_).SetEventPump(nullptr);
}

void EventPump::OnFrameBegin() {
    // Without an InputSystem (or with the pump before it in the phase) the frame polls here.
    PumpOncePerFrame();
}

void EventPump::PumpOncePerFrame() {
    const uint64_t frame = engine_.time().frameCount();
    if (polledFrame_ == frame)
        return;
    // Recorded before polling, so a handler that ends up here again in the same frame returns at
    // once.
    polledFrame_ = frame;
    backend_.PumpEvents([this](const WindowEvent& e) { Handle(e); });
}

// Input comes first, so a listener that queries it already sees this event's effect.
void EventPump::Handle(const WindowEvent& event) {
    FeedInput(event);
    ActOnPlatformEvent(event);
    TellListeners(event);
}

void EventPump::FeedInput(const WindowEvent& e) {
    Input& in = Input::Of(engine_);
    using T = WindowEvent::Type;
    switch (e.type) {
        case T::KeyDown:
            // Auto-repeat is dropped: a held key counts as one press.
            if (!e.repeat && e.key != Key::None)
                in.KeyDown(e.key);
            break;
        case T::KeyUp:
            if (e.key != Key::None)
                in.KeyUp(e.key);
            break;
        case T::MouseMove:
            in.MouseMove(e.position);
            break;
        case T::MouseButtonDown:
        case T::MouseButtonUp:
            // The position goes in first, so the click is registered where it happened.
            in.MouseMove(e.position);
            in.MouseButton(e.button, e.type == T::MouseButtonDown);
            break;
        case T::MouseWheel:
            in.Scroll(e.delta);
            break;
        case T::TouchBegin:
            in.TouchBegin(e.touchId, e.position);
            break;
        case T::TouchMove:
            in.TouchMove(e.touchId, e.position);
            break;
        case T::TouchEnd:
            in.TouchEnd(e.touchId, e.position);
            break;
        case T::GamepadAdded:
            in.GamepadConnected(true);
            break;
        case T::GamepadRemoved:
            in.GamepadConnected(false);
            break;
        case T::GamepadButtonDown:
        case T::GamepadButtonUp:
            in.GamepadButton(e.padButton, e.type == T::GamepadButtonDown);
            break;
        case T::GamepadAxis:
            in.GamepadAxis(e.padAxis, e.value);
            break;
        // Releases that happen while another window has focus may not arrive here, which would
        // leave keys stuck down.
        case T::FocusLost:
            in.ReleaseAll();
            break;
        case T::TextInput:
        case T::FocusGained:
        case T::Resized:
        case T::QuitRequested:
            break;
    }
}

void EventPump::ActOnPlatformEvent(const WindowEvent& e) {
    // Ignoring repeats keeps a held F11 from flipping the mode back and forth.
    if (e.type == WindowEvent::Type::KeyDown && !e.repeat && e.key == Key::F11)
        backend_.SetFullscreen(!backend_.fullscreen());
    if (e.type == WindowEvent::Type::QuitRequested)
        engine_.Quit();
}

void EventPump::TellListeners(const WindowEvent& event) {
    // By index: a listener may add another (it hears this event too) or remove one (it is
    // nulled here and dropped afterwards, so none is skipped or called after its removal).
    bool outermost = !tellingListeners_;
    tellingListeners_ = true;
    for (size_t i = 0; i < listeners_.size(); ++i) {
        if (WindowEventListener* listener = listeners_[i])
            listener->OnWindowEvent(event);
    }
    // Handling an event can trigger another delivery inside this one. Only the outermost drops the
    // nulls, since erasing in an inner one would shift the indices the outer loop still uses.
    if (outermost) {
        tellingListeners_ = false;
        std::erase(listeners_, nullptr);
    }
}

// Null is refused because it marks a removed slot; a duplicate would be told twice.
void EventPump::AddListener(WindowEventListener* listener) {
    if (listener && std::find(listeners_.begin(), listeners_.end(), listener) == listeners_.end())
        listeners_.push_back(listener);
}

void EventPump::RemoveListener(WindowEventListener* listener) {
    auto it = std::find(listeners_.begin(), listeners_.end(), listener);
    if (it == listeners_.end())
        return;
    if (tellingListeners_)
        *it = nullptr;
    else
        listeners_.erase(it);
}

}  // namespace sl
