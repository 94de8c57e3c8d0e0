#pragma once
// engine/input: keys, mouse, touches, named axes and the gamepad, as game code reads them once per
// frame. It owns the input state and nothing else: it knows no window, no SDL and no UI. The
// window backend and the automation driver feed events in; game code only reads.
//
// The input frame. Events may be fed at any time on the main thread; they wait in a queue. At the
// start of every engine frame the InputSystem (the first system added) does, in this order:
//   1. runs the event pump, if one is set (the window backend polls its events there and feeds
//      them), so that events that arrived before the frame count for it;
//   2. clears last frame's edges (pressed / released this frame), mouse and touch deltas, scroll,
//      and drops touches that ended last frame;
//   3. applies the queued events in the order they were fed;
//   4. advances the smoothed axes by the real (unscaled) frame time.
// The state then stays the same for the whole frame: physics steps, per-frame calls, routines and
// the UI all see it. Events fed later in the frame (by a later system, a component, a test) count
// for the next frame.
//
// A press and release that both arrive between two frames are not lost: the press shows in the
// first frame (held and pressed this frame) and the release in the next one. Touches likewise:
// a touch that begins and ends between two frames is Began in one frame and Ended in the next.
//
// Screen positions are pixels of the drawable with the origin at the bottom-left corner, y up: the
// same space as a camera's screen points and the UI's layout, so a mouse position can go straight
// into Camera::ScreenPointToRay. Backends that get top-left coordinates flip them before feeding.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>

#include <engine/input/Key.h>

namespace sl {

class Engine;

enum class TouchPhase : uint8_t { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int id = 0;                     // stable while the finger is down
    glm::vec2 position{0.0f};       // pixels, bottom-left origin
    glm::vec2 deltaPosition{0.0f};  // movement since the last frame
    TouchPhase phase = TouchPhase::Began;
};

// Settings of a smoothed digital axis ("Horizontal", "Vertical"): the value moves towards the
// pressed direction at `sensitivity` units per second and back to 0 at `gravity`; with `snap` a
// press of the opposite direction starts from 0. Values below `dead` read as 0.
struct AxisSettings {
    float sensitivity = 3.0f;
    float gravity = 3.0f;
    float dead = 0.001f;
    bool snap = true;
    // Stick values below this magnitude read as 0; the rest is rescaled to 0..1.
    float stickDeadZone = 0.19f;
};

// The driving controls a player may bind a key of their own to, besides the default keys.
enum class DriveControl : uint8_t { Throttle, Brake, Left, Right, Handbrake, Count };

class Input {
  public:
    // The engine's input state, made (empty) the first time it is asked for; it goes with the
    // engine, so a new engine starts with nothing held.
    static Input& Of(Engine& engine);

    // --- Reading (game code) ---

    bool GetKey(Key key) const;      // held
    bool GetKeyDown(Key key) const;  // went down this frame
    bool GetKeyUp(Key key) const;    // went up this frame
    // By name (see KeyFromName); an unknown name reads false and logs a warning once.
    bool GetKey(std::string_view keyName) const;
    bool GetKeyDown(std::string_view keyName) const;
    bool GetKeyUp(std::string_view keyName) const;
    bool anyKey() const;
    bool anyKeyDown() const;

    // Mouse buttons 0 left, 1 right, 2 middle.
    bool GetMouseButton(int button) const;
    bool GetMouseButtonDown(int button) const;
    bool GetMouseButtonUp(int button) const;
    glm::vec2 mousePosition() const { return mousePosition_; }
    glm::vec2 mouseDelta() const { return mouseDelta_; }
    // Wheel notches this frame; y positive = away from the user.
    glm::vec2 scrollDelta() const { return scrollDelta_; }
    bool mousePresent() const { return mousePresent_; }

    int touchCount() const { return static_cast<int>(touches_.size()); }
    // Index 0..touchCount()-1, in the order the fingers went down; any other index reads as a
    // canceled touch with id -1 (no throw, no crash).
    const Touch& GetTouch(int index) const;
    const std::vector<Touch>& touches() const { return touches_; }
    // True once a touch device has been seen (or declared by the backend); then the UI takes
    // touches only and ignores the mouse, which touch screens also emulate.
    bool touchSupported() const { return touchSupported_; }

    // "Horizontal", "Vertical" (smoothed keys combined with the left stick and the d-pad),
    // "Mouse X", "Mouse Y" (mouse movement this frame in pixels × 0.1),
    // "Mouse ScrollWheel" (wheel notches × 0.1). An unknown name reads 0 and logs a warning once.
    float GetAxis(std::string_view name) const;
    // The same without smoothing: keys give -1, 0 or 1.
    float GetAxisRaw(std::string_view name) const;
    // A key of the player's that drives as well as the defaults ("Vertical" up and down,
    // "Horizontal" left and right, the handbrake); Key::None binds nothing.
    void BindDriveKey(DriveControl control, Key key);
    Key driveKey(DriveControl control) const { return driveKeys_[static_cast<size_t>(control)]; }
    bool DriveKeyHeld(DriveControl control) const {
        Key k = driveKey(control);
        return k != Key::None && GetKey(k);
    }
    AxisSettings& axisSettings() { return axisSettings_; }

    bool gamepadConnected() const { return padConnected_; }
    bool GetPadButton(PadButton button) const;
    bool GetPadButtonDown(PadButton button) const;
    bool GetPadButtonUp(PadButton button) const;
    float GetPadAxis(PadAxis axis) const;

    // --- Pointers taken by a layer above the UI (a full-screen ad card, a banner strip) ---
    // A claimer is asked at every new press (a touch beginning, the left mouse button going down)
    // with the press's position. When one answers yes, that pointer is claimed from its press
    // through its release: the UI and every other pointer reader skip it, so neither the press nor
    // the release reaches what lies beneath, even if the layer has gone by the release. The claim
    // ends with the frame after the release. Main thread only.
    static constexpr int kMousePointer = -1;  // the left mouse button, as a pointer id
    using PointerClaimer = std::function<bool(glm::vec2 position)>;
    // Returns a token for RemovePointerClaimer.
    int AddPointerClaimer(PointerClaimer claimer);
    void RemovePointerClaimer(int token);
    // A touch id, or kMousePointer.
    bool PointerClaimed(int pointerId) const;
    // Whether a claimer would take a press at this position now (a release over a layer that
    // appeared while the pointer was held must not click what lies beneath either).
    bool PositionClaimed(glm::vec2 position) const;

    // --- A screen over the game (a full-screen ad) ---
    // While covered, the keys and the gamepad do not reach the game: what is held is released as
    // the cover comes, and presses and stick moves made under it are dropped (a key held through
    // the cover must be pressed again once it has gone). Pointers are the claimers' (above).
    void SetCovered(bool covered);
    bool covered() const { return covered_; }

    // --- Feeding (window backend, automation driver, tests); main thread only ---

    void KeyDown(Key key);
    void KeyUp(Key key);
    void MouseMove(glm::vec2 position);
    void MouseButton(int button, bool down);
    void Scroll(glm::vec2 notches);
    void TouchBegin(int id, glm::vec2 position);
    void TouchMove(int id, glm::vec2 position);
    void TouchEnd(int id, glm::vec2 position, bool canceled = false);
    void GamepadConnected(bool connected);
    void GamepadButton(PadButton button, bool down);
    void GamepadAxis(PadAxis axis, float value);
    // The window lost focus: everything held is released (no key stays stuck).
    void ReleaseAll();
    // A touch screen is present even before the first touch.
    void DeclareTouchDevice() { touchSupported_ = true; }

    // Called first thing in each input frame, before the queue is applied.
    void SetEventPump(std::function<void()> pump) { pump_ = std::move(pump); }

    // --- The frame (InputSystem) ---

    // Steps 1 to 4 of the input frame above.
    void BeginFrame(float unscaledDeltaTime);
    // Back to nothing held, no queue, axes at 0 (test isolation, engine start). The pump stays.
    void Reset();
    uint64_t frame() const { return frame_; }

  private:
    enum class EventKind : uint8_t {
        Key,
        Mouse,
        Move,
        Scroll,
        TouchBegin,
        TouchMove,
        TouchEnd,
        Pad,
        PadAxis,
        Connect
    };
    struct Event {
        EventKind kind;
        bool down = false;
        int code = 0;  // key, mouse button, touch id, pad button or axis
        glm::vec2 position{0.0f};
        float value = 0.0f;
    };
    struct ButtonState {
        bool held = false;
        bool down = false;
        bool up = false;
    };
    struct DigitalAxis {
        float value = 0.0f;
    };

    void Queue(const Event& e) { queue_.push_back(e); }
    // Returns false when the event must wait for the next frame so an edge is not hidden.
    bool Apply(const Event& e);
    static bool Press(ButtonState& b, bool down);
    Touch* FindTouch(int id);
    float DigitalTarget(bool negative, bool positive) const;
    void StepAxis(DigitalAxis& axis, float target, float dt) const;
    void ReleaseKeysAndPad();
    float StickValue(PadAxis axis, bool invert) const;
    void WarnUnknown(std::string_view what, std::string_view name) const;

    std::array<ButtonState, static_cast<size_t>(Key::Count)> keys_{};
    std::array<ButtonState, kMouseButtonCount> mouse_{};
    std::array<ButtonState, static_cast<size_t>(PadButton::Count)> pad_{};
    std::array<float, static_cast<size_t>(PadAxis::Count)> padAxes_{};
    glm::vec2 mousePosition_{0.0f};
    glm::vec2 mouseDelta_{0.0f};
    glm::vec2 scrollDelta_{0.0f};
    bool mousePresent_ = false;
    std::vector<Touch> touches_;
    bool touchSupported_ = false;
    bool padConnected_ = false;

    AxisSettings axisSettings_;
    std::array<Key, static_cast<size_t>(DriveControl::Count)> driveKeys_{};
    DigitalAxis horizontal_;
    DigitalAxis vertical_;

    std::vector<std::pair<int, PointerClaimer>> claimers_;
    int nextClaimerToken_ = 1;
    std::vector<int> claimedTouches_;
    bool mouseClaimed_ = false;
    bool covered_ = false;

    std::vector<Event> queue_;
    std::vector<Event> carried_;
    std::function<void()> pump_;
    uint64_t frame_ = 0;
    mutable std::vector<std::string> warned_;
};

}  // namespace sl
