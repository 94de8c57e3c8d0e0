/*
 * Turns a stream of input events into state that stays the same for a whole frame. The feeding
 * methods check an event and queue it; BeginFrame then clears the last frame's edges and deltas,
 * runs the queue through Apply and steps the smoothed axes. The reading methods look only at the
 * result, so what is fed after BeginFrame shows in the next frame. An event that would hide an
 * earlier one, such as a release in the frame of its press, waits in carried_ for the next
 * BeginFrame.
 */
#include <engine/input/Input.h>

#include <engine/core/Engine.h>

#include <algorithm>
#include <cmath>

#include <engine/core/Log.h>

namespace sl {
namespace {

// A mouse delta of 30 reads as 3.0 on the axis; the result is not limited to the range -1 to 1.
constexpr float kMouseAxisScale = 0.1f;
constexpr float kScrollAxisScale = 0.1f;

// Lands exactly on the target once it is within one step, so it never overshoots: from 0.9 towards
// 1 with a step of 0.3 gives 1, not 1.2.
float MoveTowards(float value, float target, float maxStep) {
    if (std::fabs(target - value) <= maxStep)
        return target;
    return value + (target > value ? maxStep : -maxStep);
}

// The value with the larger magnitude wins, so a stick and keys do not add up past 1.
float Stronger(float a, float b) {
    // On a tie the first argument wins: keys at -1 against a stick at 1 give -1, as callers pass
    // the keys first.
    return std::fabs(a) >= std::fabs(b) ? a : b;
}

// A value outside the enum can give an index past the array, so callers compare it with the
// array's size before use.
size_t Index(Key k) {
    return static_cast<size_t>(k);
}
size_t Index(PadButton b) {
    return static_cast<size_t>(b);
}

}  // namespace

Input& Input::Of(Engine& engine) {
    return engine.GetOrMake<Input>();
}

// ---------------------------------------------------------------------------------------------
// Reading

bool Input::GetKey(Key key) const {
    return Index(key) < keys_.size() && keys_[Index(key)].held;
}
bool Input::GetKeyDown(Key key) const {
    return Index(key) < keys_.size() && keys_[Index(key)].down;
}
bool Input::GetKeyUp(Key key) const {
    return Index(key) < keys_.size() && keys_[Index(key)].up;
}

// A control holds one key, so binding again replaces the earlier one; values from Count up are
// ignored.
void Input::BindDriveKey(DriveControl control, Key key) {
    if (control < DriveControl::Count)
        driveKeys_[static_cast<size_t>(control)] = key;
}

// A name that is not known becomes Key::None, whose slot KeyDown never lets be pressed, so after
// the warning the read is simply false. The two overloads below work the same way.
bool Input::GetKey(std::string_view keyName) const {
    Key k = KeyFromName(keyName);
    if (k == Key::None)
        WarnUnknown("key", keyName);
    return GetKey(k);
}
bool Input::GetKeyDown(std::string_view keyName) const {
    Key k = KeyFromName(keyName);
    if (k == Key::None)
        WarnUnknown("key", keyName);
    return GetKeyDown(k);
}
bool Input::GetKeyUp(std::string_view keyName) const {
    Key k = KeyFromName(keyName);
    if (k == Key::None)
        WarnUnknown("key", keyName);
    return GetKeyUp(k);
}

bool Input::anyKey() const {
    // Slot 0 is skipped. Mouse buttons count as keys here, pad buttons and touches do not.
    for (size_t i = 1; i < keys_.size(); ++i) {
        if (keys_[i].held)
            return true;
    }
    for (auto& m : mouse_) {
        if (m.held)
            return true;
    }
    return false;
}

bool Input::anyKeyDown() const {
    for (size_t i = 1; i < keys_.size(); ++i) {
        if (keys_[i].down)
            return true;
    }
    for (auto& m : mouse_) {
        if (m.down)
            return true;
    }
    return false;
}

bool Input::GetMouseButton(int button) const {
    return button >= 0 && button < kMouseButtonCount && mouse_[static_cast<size_t>(button)].held;
}
bool Input::GetMouseButtonDown(int button) const {
    return button >= 0 && button < kMouseButtonCount && mouse_[static_cast<size_t>(button)].down;
}
bool Input::GetMouseButtonUp(int button) const {
    return button >= 0 && button < kMouseButtonCount && mouse_[static_cast<size_t>(button)].up;
}

const Touch& Input::GetTouch(int index) const {
    // Static, so the returned reference outlives the call. Id -1 and phase Canceled mark it as no
    // touch.
    static const Touch none{-1, {0.0f, 0.0f}, {0.0f, 0.0f}, TouchPhase::Canceled};
    if (index < 0 || static_cast<size_t>(index) >= touches_.size())
        return none;
    // The reference leads into touches_, which BeginFrame changes; copy the touch to keep it
    // longer than the frame.
    return touches_[static_cast<size_t>(index)];
}

bool Input::GetPadButton(PadButton b) const {
    return Index(b) < pad_.size() && pad_[Index(b)].held;
}
bool Input::GetPadButtonDown(PadButton b) const {
    return Index(b) < pad_.size() && pad_[Index(b)].down;
}
bool Input::GetPadButtonUp(PadButton b) const {
    return Index(b) < pad_.size() && pad_[Index(b)].up;
}
float Input::GetPadAxis(PadAxis axis) const {
    auto i = static_cast<size_t>(axis);
    return i < padAxes_.size() ? padAxes_[i] : 0.0f;
}

float Input::StickValue(PadAxis axis, bool invert) const {
    float v = GetPadAxis(axis);
    // The limit of 0.99 keeps the divisor 1 - dead above zero.
    float dead = std::clamp(axisSettings_.stickDeadZone, 0.0f, 0.99f);
    float mag = std::fabs(v);
    if (mag < dead)
        return 0.0f;
    float scaled = std::min(1.0f, (mag - dead) / (1.0f - dead));
    float out = v < 0 ? -scaled : scaled;
    return invert ? -out : out;
}

float Input::DigitalTarget(bool negative, bool positive) const {
    // Opposite directions held together cancel out to 0.
    return (positive ? 1.0f : 0.0f) - (negative ? 1.0f : 0.0f);
}

// Sets the key value smoothed by BeginFrame against the current stick value, which is not
// smoothed. The small-value cut-off applies to these two axes only; mouse and wheel deltas pass
// through whole, so slow movement is kept.
float Input::GetAxis(std::string_view name) const {
    auto dead = [&](float v) { return std::fabs(v) < axisSettings_.dead ? 0.0f : v; };
    if (name == "Horizontal")
        return dead(Stronger(horizontal_.value, StickValue(PadAxis::LeftX, false)));
    if (name == "Vertical")
        return dead(Stronger(vertical_.value, StickValue(PadAxis::LeftY, true)));
    if (name == "Mouse X")
        return mouseDelta_.x * kMouseAxisScale;
    if (name == "Mouse Y")
        return mouseDelta_.y * kMouseAxisScale;
    if (name == "Mouse ScrollWheel")
        return scrollDelta_.y * kScrollAxisScale;
    WarnUnknown("axis", name);
    return 0.0f;
}

// Reads the keys directly, so the digital part jumps between -1, 0 and 1 with no smoothing and no
// small-value cut-off. The stick still passes its dead zone. The key lists match those at the end
// of BeginFrame; change both together or GetAxis and GetAxisRaw will disagree.
float Input::GetAxisRaw(std::string_view name) const {
    if (name == "Horizontal") {
        float keys = DigitalTarget(
            GetKey(Key::Left) || GetKey(Key::A) || DriveKeyHeld(DriveControl::Left) ||
                GetPadButton(PadButton::DPadLeft),
            GetKey(Key::Right) || GetKey(Key::D) || DriveKeyHeld(DriveControl::Right) ||
                GetPadButton(PadButton::DPadRight));
        return Stronger(keys, StickValue(PadAxis::LeftX, false));
    }
    if (name == "Vertical") {
        float keys = DigitalTarget(
            GetKey(Key::Down) || GetKey(Key::S) || DriveKeyHeld(DriveControl::Brake) ||
                GetPadButton(PadButton::DPadDown),
            GetKey(Key::Up) || GetKey(Key::W) || DriveKeyHeld(DriveControl::Throttle) ||
                GetPadButton(PadButton::DPadUp));
        return Stronger(keys, StickValue(PadAxis::LeftY, true));
    }
    if (name == "Mouse X" || name == "Mouse Y" || name == "Mouse ScrollWheel")
        return GetAxis(name);
    WarnUnknown("axis", name);
    return 0.0f;
}

void Input::WarnUnknown(std::string_view what, std::string_view name) const {
    // The kind is part of the entry, so a key and an axis of the same name each get their own
    // warning. Each pair is logged once until Reset, which keeps a read repeated every frame from
    // flooding the log.
    std::string key = std::string(what) + ":" + std::string(name);
    if (std::find(warned_.begin(), warned_.end(), key) != warned_.end())
        return;
    warned_.push_back(key);
    LogWarning("INPUT: unknown " + std::string(what) + " '" + std::string(name) +
               "'; it reads as nothing");
}

// ---------------------------------------------------------------------------------------------
// Feeding

void Input::KeyDown(Key key) {
    // Presses are dropped while covered, but KeyUp lets releases through. A press queued just
    // before the cover is not held yet, so SetCovered queues no release for it; the real one must
    // still arrive.
    if (covered_ || key == Key::None || Index(key) >= keys_.size())
        return;
    Queue({EventKind::Key, true, static_cast<int>(key)});
}
void Input::KeyUp(Key key) {
    if (key == Key::None || Index(key) >= keys_.size())
        return;
    Queue({EventKind::Key, false, static_cast<int>(key)});
}
void Input::MouseMove(glm::vec2 position) {
    Queue({EventKind::Move, false, 0, position});
}
void Input::MouseButton(int button, bool down) {
    if (button < 0 || button >= kMouseButtonCount)
        return;
    Queue({EventKind::Mouse, down, button});
}
// The notches travel in the event's position field, and Apply adds them to scrollDelta_.
void Input::Scroll(glm::vec2 notches) {
    Queue({EventKind::Scroll, false, 0, notches});
}
void Input::TouchBegin(int id, glm::vec2 position) {
    Queue({EventKind::TouchBegin, true, id, position});
}
void Input::TouchMove(int id, glm::vec2 position) {
    Queue({EventKind::TouchMove, false, id, position});
}
void Input::TouchEnd(int id, glm::vec2 position, bool canceled) {
    // The value field carries the cancel flag: 1 ends the touch as Canceled, 0 as Ended.
    Queue({EventKind::TouchEnd, false, id, position, canceled ? 1.0f : 0.0f});
}
void Input::GamepadConnected(bool connected) {
    // For this kind the event's down field means connected.
    Queue({EventKind::Connect, connected, 0});
}
void Input::GamepadButton(PadButton button, bool down) {
    // As with keys, only presses are stopped by the cover; releases still pass.
    if ((down && covered_) || Index(button) >= pad_.size())
        return;
    Queue({EventKind::Pad, down, static_cast<int>(button)});
}
void Input::GamepadAxis(PadAxis axis, float value) {
    if (covered_ || static_cast<size_t>(axis) >= padAxes_.size())
        return;
    // NaN would come through std::clamp unchanged, since its comparisons are all false, so it is
    // replaced first. Infinity becomes 0 too, not full deflection.
    if (!std::isfinite(value))
        value = 0.0f;
    Queue({EventKind::PadAxis, false, static_cast<int>(axis), {}, std::clamp(value, -1.0f, 1.0f)});
}

// Queues releases instead of clearing the state, so the next BeginFrame reports them as ordinary
// up edges. Only what is already applied as held is seen here, not presses still in the queue.
void Input::ReleaseKeysAndPad() {
    for (size_t i = 1; i < keys_.size(); ++i) {
        if (keys_[i].held)
            Queue({EventKind::Key, false, static_cast<int>(i)});
    }
    for (size_t i = 0; i < pad_.size(); ++i) {
        if (pad_[i].held)
            Queue({EventKind::Pad, false, static_cast<int>(i)});
    }
}

void Input::ReleaseAll() {
    ReleaseKeysAndPad();
    for (int b = 0; b < kMouseButtonCount; ++b) {
        if (mouse_[static_cast<size_t>(b)].held)
            Queue({EventKind::Mouse, false, b});
    }
    // Touches that have already ended stay in the list until the next BeginFrame and need no
    // second end. The value 1 makes the others end as Canceled.
    for (auto& t : touches_) {
        if (t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled) {
            Queue({EventKind::TouchEnd, false, t.id, t.position, 1.0f});
        }
    }
}

void Input::SetCovered(bool covered) {
    // Only the change from uncovered to covered queues releases; repeating the call does nothing
    // more. Mouse and touch input carry on under the cover.
    if (covered && !covered_) {
        ReleaseKeysAndPad();
        // GamepadAxis drops new values while covered, so without these zeros a stick pushed at
        // that moment would keep its last value until the cover goes.
        for (size_t i = 0; i < padAxes_.size(); ++i) {
            if (padAxes_[i] != 0.0f)
                Queue({EventKind::PadAxis, false, static_cast<int>(i), {}, 0.0f});
        }
    }
    covered_ = covered;
}

// ---------------------------------------------------------------------------------------------
// The frame

bool Input::Press(ButtonState& b, bool down) {
    // The result is false only if the event must wait for the next frame. A press and release
    // arriving together give held and down in the first frame, then up in the second, so a quick
    // tap is not lost.
    if (down) {
        if (b.held)
            return true;  // key repeat
        b.held = true;
        b.down = true;
        return true;
    }
    // A release without a press sets no up edge, so a surplus release does no harm.
    if (!b.held)
        return true;
    // Released in the same frame it went down: keep it held for this frame.
    if (b.down)
        return false;
    // A new press may follow within the same frame, which leaves up, down and held all true.
    b.held = false;
    b.up = true;
    return true;
}

// The pointer leads into touches_ and is good only until a touch is added or removed. A touch that
// ended this frame is still found, so callers check its phase.
Touch* Input::FindTouch(int id) {
    for (auto& t : touches_) {
        if (t.id == id)
            return &t;
    }
    return nullptr;
}

int Input::AddPointerClaimer(PointerClaimer claimer) {
    // Tokens come from a counter that Reset leaves alone, so an old token does not remove a newer
    // claimer.
    int token = nextClaimerToken_++;
    claimers_.emplace_back(token, std::move(claimer));
    return token;
}

void Input::RemovePointerClaimer(int token) {
    std::erase_if(claimers_, [token](const auto& c) { return c.first == token; });
}

// Answers from the claim made when the pointer went down; dragging it on or off a claimed area
// later changes nothing.
bool Input::PointerClaimed(int pointerId) const {
    if (pointerId == kMousePointer)
        return mouseClaimed_;
    return std::find(claimedTouches_.begin(), claimedTouches_.end(), pointerId) !=
           claimedTouches_.end();
}

bool Input::PositionClaimed(glm::vec2 position) const {
    // Claimers are asked in the order they were added, up to the first that says yes. BeginFrame
    // gets here through Apply, so a claimer must not add or remove claimers: that would change the
    // list during this loop.
    for (const auto& [token, claimer] : claimers_) {
        if (claimer && claimer(position))
            return true;
    }
    return false;
}

// Returns false if the event must wait, and BeginFrame then carries it over. Codes index the
// arrays without a check, because the feeding methods drop those out of range before queueing.
bool Input::Apply(const Event& e) {
    switch (e.kind) {
        case EventKind::Key:
            return Press(keys_[static_cast<size_t>(e.code)], e.down);
        case EventKind::Mouse: {
            mousePresent_ = true;
            ButtonState& b = mouse_[static_cast<size_t>(e.code)];
            // Taken before Press changes it, so a repeated down event does not ask the claimers
            // again in the middle of a drag.
            const bool wasHeld = b.held;
            bool applied = Press(b, e.down);
            // Only button 0 makes a claim. It uses the position left by the moves queued before
            // the press, so events must be applied in order.
            if (applied && e.code == 0 && e.down && !wasHeld)
                mouseClaimed_ = PositionClaimed(mousePosition_);
            return applied;
        }
        case EventKind::Pad:
            return Press(pad_[static_cast<size_t>(e.code)], e.down);
        case EventKind::PadAxis:
            padAxes_[static_cast<size_t>(e.code)] = e.value;
            return true;
        case EventKind::Connect:
            padConnected_ = e.down;
            // An unplugged pad may send no releases, so its held buttons are let go here. This
            // goes past Press and does not wait: a button pressed in the same frame ends with down
            // and up both set.
            if (!e.down) {
                padAxes_.fill(0.0f);
                for (auto& b : pad_) {
                    if (b.held) {
                        b.held = false;
                        b.up = true;
                    }
                }
            }
            return true;
        case EventKind::Move:
            mousePresent_ = true;
            // Adds up over the frame: moves from 10 to 13 and on to 18 give 3 + 5 = 8.
            mouseDelta_ += e.position - mousePosition_;
            mousePosition_ = e.position;
            return true;
        case EventKind::Scroll:
            scrollDelta_ += e.position;
            return true;
        case EventKind::TouchBegin: {
            touchSupported_ = true;
            if (Touch* t = FindTouch(e.code)) {
                // The same id ended this frame: the new touch starts next frame.
                if (t->phase == TouchPhase::Ended || t->phase == TouchPhase::Canceled)
                    return false;
                return true;  // already down; a repeated begin changes nothing
            }
            touches_.push_back(Touch{e.code, e.position, {0.0f, 0.0f}, TouchPhase::Began});
            // The claim is settled once, at the touch's first position, and lasts until the touch
            // has left the list.
            if (PositionClaimed(e.position))
                claimedTouches_.push_back(e.code);
            return true;
        }
        case EventKind::TouchMove: {
            Touch* t = FindTouch(e.code);
            if (!t)
                return true;
            // A move behind the end waits one frame; by then the ended touch is gone and the move
            // is dropped.
            if (t->phase == TouchPhase::Ended || t->phase == TouchPhase::Canceled)
                return false;
            t->deltaPosition += e.position - t->position;
            t->position = e.position;
            // Began stays for the whole first frame even if the finger moves; the movement still
            // shows in deltaPosition.
            if (t->phase != TouchPhase::Began)
                t->phase = TouchPhase::Moved;
            return true;
        }
        case EventKind::TouchEnd: {
            Touch* t = FindTouch(e.code);
            if (!t)
                return true;
            if (t->phase == TouchPhase::Ended || t->phase == TouchPhase::Canceled)
                return true;
            // A begin and end in one frame spread over three: Began in the first, Ended or
            // Canceled in the second when the carried end is applied, and removed at the start of
            // the third.
            if (t->phase == TouchPhase::Began)
                return false;  // seen as down for one frame first
            t->deltaPosition += e.position - t->position;
            t->position = e.position;
            t->phase = e.value != 0.0f ? TouchPhase::Canceled : TouchPhase::Ended;
            return true;
        }
    }
    return true;
}

void Input::StepAxis(DigitalAxis& axis, float target, float dt) const {
    // Sensitivity sets the speed towards a pressed direction, gravity the speed back to rest. With
    // sensitivity 3 and dt 0.1, a press moves the value from 0 to 0.3, then 0.6, 0.9 and 1.
    if (target != 0.0f) {
        // A negative product means the value and the target point opposite ways: with snap, -0.4
        // towards 1 starts again from 0 instead of crossing back first.
        if (axisSettings_.snap && axis.value * target < 0.0f)
            axis.value = 0.0f;
        axis.value = MoveTowards(axis.value, target, axisSettings_.sensitivity * dt);
    } else {
        axis.value = MoveTowards(axis.value, 0.0f, axisSettings_.gravity * dt);
    }
}

// Call once per frame, before anything reads input. The order of the steps matters: the pump fills
// the queue, old edges go before events set new ones, and the axes come last because they read
// this frame's keys.
void Input::BeginFrame(float unscaledDeltaTime) {
    // 1. The backend's events up to now belong to this frame.
    if (pump_)
        pump_();

    // 2. Last frame's edges and deltas go.
    for (auto& k : keys_) k.down = k.up = false;
    for (auto& m : mouse_) m.down = m.up = false;
    for (auto& p : pad_) p.down = p.up = false;
    mouseDelta_ = {0.0f, 0.0f};
    scrollDelta_ = {0.0f, 0.0f};
    // Ended touches go now, having been visible for one frame. This must come before the claims
    // are pruned, as that step looks for each touch in the list.
    std::erase_if(touches_, [](const Touch& t) {
        return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
    });
    // Claims end with the frame after their pointer's release.
    std::erase_if(claimedTouches_, [this](int id) { return FindTouch(id) == nullptr; });
    if (!mouse_[0].held)
        mouseClaimed_ = false;
    // A touch with no event this frame stays Stationary; a move applied below turns it to Moved.
    for (auto& t : touches_) {
        t.phase = TouchPhase::Stationary;
        t.deltaPosition = {0.0f, 0.0f};
    }

    // 3. Events in order: those held back last frame first. Once an event of one key (button,
    // touch) waits, the later ones of the same key wait behind it so their order stays.
    std::vector<Event> events;
    // The swap empties carried_, so the loop below can collect this frame's waiting events in it.
    events.swap(carried_);
    events.insert(events.end(), queue_.begin(), queue_.end());
    queue_.clear();
    std::vector<std::pair<EventKind, int>> waiting;
    // The three touch kinds share one group, so a move or end also waits behind a begin of the
    // same id.
    auto group = [](EventKind k) {
        switch (k) {
            case EventKind::TouchBegin:
            case EventKind::TouchMove:
            case EventKind::TouchEnd:
                return EventKind::TouchBegin;
            default:
                return k;
        }
    };
    for (const Event& e : events) {
        std::pair<EventKind, int> id{group(e.kind), e.code};
        // Apply accepts these four kinds at once, so they are never held back and may take effect
        // before a waiting button or touch event that was queued earlier.
        bool keyed = e.kind != EventKind::Move && e.kind != EventKind::Scroll &&
                     e.kind != EventKind::Connect && e.kind != EventKind::PadAxis;
        // Take press, release, press of one key in a single frame. The release waits, and without
        // this check the second press would be swallowed as a repeat, leaving the key up after the
        // next frame's release. Waiting behind it, the press is applied after the release and the
        // key ends held.
        if (keyed && std::find(waiting.begin(), waiting.end(), id) != waiting.end()) {
            carried_.push_back(e);
            continue;
        }
        if (!Apply(e)) {
            carried_.push_back(e);
            if (keyed)
                waiting.push_back(id);
        }
    }

    // 4. Smoothed axes in real time, so menus at time scale 0 still read them.
    float dt = std::isfinite(unscaledDeltaTime) ? std::max(0.0f, unscaledDeltaTime) : 0.0f;
    // The keys already hold this frame's events, so a press moves the axis in the same frame.
    StepAxis(
        horizontal_,
        DigitalTarget(GetKey(Key::Left) || GetKey(Key::A) || DriveKeyHeld(DriveControl::Left) ||
                          GetPadButton(PadButton::DPadLeft),
                      GetKey(Key::Right) || GetKey(Key::D) || DriveKeyHeld(DriveControl::Right) ||
                          GetPadButton(PadButton::DPadRight)),
        dt);
    StepAxis(
        vertical_,
        DigitalTarget(GetKey(Key::Down) || GetKey(Key::S) || DriveKeyHeld(DriveControl::Brake) ||
                          GetPadButton(PadButton::DPadDown),
                      GetKey(Key::Up) || GetKey(Key::W) || DriveKeyHeld(DriveControl::Throttle) ||
                          GetPadButton(PadButton::DPadUp)),
        dt);
    ++frame_;
}

// Drops queued and carried events and clears held buttons without any up edge; use ReleaseAll
// where readers should see the releases. Claimers, drive key bindings and the pump stay as they
// are.
void Input::Reset() {
    keys_ = {};
    mouse_ = {};
    pad_ = {};
    padAxes_ = {};
    mousePosition_ = mouseDelta_ = scrollDelta_ = {0.0f, 0.0f};
    mousePresent_ = false;
    touches_.clear();
    claimedTouches_.clear();
    mouseClaimed_ = false;
    covered_ = false;
    touchSupported_ = false;
    padConnected_ = false;
    axisSettings_ = {};
    horizontal_ = vertical_ = {};
    queue_.clear();
    carried_.clear();
    frame_ = 0;
    warned_.clear();
}

}  // namespace sl
