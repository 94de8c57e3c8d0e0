#pragma once
// Platform events the window backend hands on (keys, mouse, touch, gamepad, focus, size), free of
// the platform library's types. The event pump (EventPump.h) feeds them to sl::Input and then to
// its listeners. Positions are drawable pixels from the bottom-left corner, like camera screen
// points.
#include <cstdint>
#include <string>

#include <glm/vec2.hpp>

#include <engine/input/Key.h>

namespace sl {

struct WindowEvent {
    enum class Type {
        KeyDown,
        KeyUp,
        TextInput,
        MouseMove,
        MouseButtonDown,
        MouseButtonUp,
        MouseWheel,
        TouchBegin,
        TouchMove,
        TouchEnd,
        GamepadAdded,
        GamepadRemoved,
        GamepadButtonDown,
        GamepadButtonUp,
        GamepadAxis,
        FocusLost,
        FocusGained,
        Resized,
        QuitRequested,
    };
    Type type = Type::KeyDown;
    Key key = Key::None;       // KeyDown / KeyUp (Key::None for keys the engine does not know)
    bool repeat = false;       // a key held down
    std::string text;          // TextInput
    glm::vec2 position{0.0f};  // mouse, touch
    glm::vec2 delta{0.0f};     // mouse wheel notches, y positive away from the user
    int button = 0;            // mouse: 0 left, 1 right, 2 middle (as sl::Input counts them)
    int touchId = 0;
    PadButton padButton = PadButton::A;
    PadAxis padAxis = PadAxis::LeftX;
    float value = 0.0f;  // axis, -1..1 (triggers 0..1)
};

class WindowEventListener {
  public:
    virtual ~WindowEventListener() = default;
    virtual void OnWindowEvent(const WindowEvent& event) = 0;
};

}  // namespace sl
