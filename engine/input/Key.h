#pragma once
// Keyboard keys, gamepad buttons and axes, with the names content and scripts use for them.
#include <cstdint>
#include <string>
#include <string_view>

namespace sl {

enum class Key : uint16_t {
    None = 0,
    A,
    B,
    C,
    D,
    E,
    F,
    G,
    H,
    I,
    J,
    K,
    L,
    M,
    N,
    O,
    P,
    Q,
    R,
    S,
    T,
    U,
    V,
    W,
    X,
    Y,
    Z,
    Alpha0,
    Alpha1,
    Alpha2,
    Alpha3,
    Alpha4,
    Alpha5,
    Alpha6,
    Alpha7,
    Alpha8,
    Alpha9,
    F1,
    F2,
    F3,
    F4,
    F5,
    F6,
    F7,
    F8,
    F9,
    F10,
    F11,
    F12,
    Up,
    Down,
    Left,
    Right,
    Space,
    Enter,
    Escape,
    Tab,
    Backspace,
    Delete,
    Insert,
    Home,
    End,
    PageUp,
    PageDown,
    LeftShift,
    RightShift,
    LeftControl,
    RightControl,
    LeftAlt,
    RightAlt,
    Minus,
    Equals,
    LeftBracket,
    RightBracket,
    Semicolon,
    Quote,
    Comma,
    Period,
    Slash,
    Backslash,
    Backquote,
    Keypad0,
    Keypad1,
    Keypad2,
    Keypad3,
    Keypad4,
    Keypad5,
    Keypad6,
    Keypad7,
    Keypad8,
    Keypad9,
    KeypadEnter,
    KeypadPlus,
    KeypadMinus,
    KeypadMultiply,
    KeypadDivide,
    KeypadPeriod,
    Count,
    // The phone's back key arrives as Escape.
    Back = Escape,
};

// Mouse buttons are plain indices.
constexpr int kMouseLeft = 0;
constexpr int kMouseRight = 1;
constexpr int kMouseMiddle = 2;
constexpr int kMouseButtonCount = 5;

enum class PadButton : uint8_t {
    A,
    B,
    X,
    Y,
    Back,
    Guide,
    Start,
    LeftStick,
    RightStick,
    LeftShoulder,
    RightShoulder,
    DPadUp,
    DPadDown,
    DPadLeft,
    DPadRight,
    Count,
};

// Sticks run -1..1 with y positive when pushed down (as the controller reports it); triggers 0..1.
enum class PadAxis : uint8_t { LeftX, LeftY, RightX, RightY, LeftTrigger, RightTrigger, Count };

// Lower-case names: "a", "1", "f5", "space", "enter" (also "return"), "escape" (also "back"),
// "up", "left shift", "[", "keypad 3". Unknown names give Key::None.
Key KeyFromName(std::string_view name);
// The canonical name of a key ("" for None).
std::string_view KeyName(Key key);

// A key named by a setting that game code may change at any time, read every frame: the name is
// looked up again only when it differs from the one looked up last (a lookup folds the case into
// a new string and walks the name table).
class NamedKey {
  public:
    Key Of(std::string_view name) {
        if (name != name_) {
            name_.assign(name);
            key_ = KeyFromName(name);
        }
        return key_;
    }

  private:
    std::string name_;  // "" reads as Key::None, as KeyFromName("") does
    Key key_ = Key::None;
};

}  // namespace sl
