/*
 * Feeds raw events to an Input and checks what a game reads after each frame starts. Events wait
 * until BeginFrame, which turns them into held, down and up flags, mouse movement, touch phases,
 * pointer claims and axis values for that frame. The fixture's tests start frames by hand with a
 * fixed step, so the expected axis values can be worked out exactly. The last two tests run an
 * engine with an InputSystem instead, on the Input found through Engine::Current(), and reset it
 * when they end so that no key stays held there.
 */
#include <gtest/gtest.h>

#include <engine/core/Engine.h>
#include <engine/core/Log.h>
#include <engine/input/Input.h>
#include <engine/input/InputSystem.h>
#include <tests/support/Registration.h>

namespace sl::test {
namespace {

// An axis that moves at 3 units per second changes by 3 / 60 = 0.05 per frame at this step.
constexpr float kDt = 1.0f / 60.0f;

// gtest builds a new fixture for each test, so no held key, touch or half-ramped axis carries over
// from one test into another.
struct InputTest : ::testing::Test {
    InputTest() {
        SetLogPrinting(false);
        input.Reset();
    }
    ~InputTest() override { input.Reset(); }
    void Frame() { input.BeginFrame(kDt); }
    Input input;  // a private state, not the shared one
};

// Compares the three flags as one value, so a check also fails when a flag that should be false is
// set.
struct KeyState {
    bool held, down, up;
    friend bool operator==(const KeyState&, const KeyState&) = default;
};
KeyState StateOf(const Input& in, Key k) {
    return {in.GetKey(k), in.GetKeyDown(k), in.GetKeyUp(k)};
}

TEST_F(InputTest, KeyEdgesLastExactlyOneFrame) {
    input.KeyDown(Key::Space);
    EXPECT_EQ(StateOf(input, Key::Space), (KeyState{false, false, false}))
        << "nothing before the frame starts";
    Frame();
    EXPECT_EQ(StateOf(input, Key::Space), (KeyState{true, true, false}));
    Frame();
    EXPECT_EQ(StateOf(input, Key::Space), (KeyState{true, false, false}));
    input.KeyDown(Key::Space);  // auto-repeat from the window: no new edge
    Frame();
    EXPECT_EQ(StateOf(input, Key::Space), (KeyState{true, false, false}));
    input.KeyUp(Key::Space);
    Frame();
    EXPECT_EQ(StateOf(input, Key::Space), (KeyState{false, false, true}));
    Frame();
    EXPECT_EQ(StateOf(input, Key::Space), (KeyState{false, false, false}));
}

TEST_F(InputTest, PressAndReleaseBetweenTwoFramesIsNotLost) {
    // Fed as Back and read as Escape below: the two names share one key state.
    input.KeyDown(Key::Back);
    input.KeyUp(Key::Back);
    // Applies the press and holds the release back for a frame. Code that polls once per frame
    // would otherwise never see the key held.
    Frame();
    EXPECT_EQ(StateOf(input, Key::Escape), (KeyState{true, true, false})) << "held for one frame";
    Frame();
    EXPECT_EQ(StateOf(input, Key::Escape), (KeyState{false, false, true}));
    Frame();
    EXPECT_EQ(StateOf(input, Key::Escape), (KeyState{false, false, false}));
}

TEST_F(InputTest, HeldBackReleaseKeepsLaterEventsOfThatKeyInOrder) {
    // down, up, down in one gap: the second press must follow the release, not vanish into it.
    input.KeyDown(Key::A);
    input.KeyUp(Key::A);
    input.KeyDown(Key::A);
    input.KeyDown(Key::B);
    // For A only the first press is applied here; its release and the second press stay queued, in
    // order.
    Frame();
    EXPECT_EQ(StateOf(input, Key::A), (KeyState{true, true, false}));
    EXPECT_TRUE(input.GetKeyDown(Key::B)) << "other keys are not held back";
    Frame();
    // The two queued events are both applied in this frame, so both edges are set and the key ends
    // up held.
    EXPECT_EQ(StateOf(input, Key::A), (KeyState{true, true, true}))
        << "released, then pressed again";
    Frame();
    EXPECT_EQ(StateOf(input, Key::A), (KeyState{true, false, false}));
}

TEST_F(InputTest, MouseButtonsHaveTheSameEdges) {
    input.MouseMove({10, 20});
    input.MouseButton(kMouseLeft, true);
    Frame();
    EXPECT_TRUE(input.GetMouseButton(kMouseLeft));
    EXPECT_TRUE(input.GetMouseButtonDown(kMouseLeft));
    EXPECT_FALSE(input.GetMouseButton(kMouseRight));
    EXPECT_EQ(input.mousePosition(), glm::vec2(10, 20));
    input.MouseButton(kMouseLeft, false);
    Frame();
    EXPECT_FALSE(input.GetMouseButton(kMouseLeft));
    EXPECT_TRUE(input.GetMouseButtonUp(kMouseLeft));
    EXPECT_FALSE(input.GetMouseButton(99)) << "out of range reads false";
}

TEST_F(InputTest, EventPumpFeedsTheFrameItRunsIn) {
    int pumped = 0;
    // The pump runs inside BeginFrame before the waiting events are applied, so the key fed on the
    // second call has its down edge in that very frame. The lambda refers to a local variable, so
    // no frame may begin after this test body has returned.
    input.SetEventPump([&] {
        ++pumped;
        if (pumped == 2)
            input.KeyDown(Key::F5);
    });
    Frame();
    EXPECT_FALSE(input.GetKey(Key::F5));
    Frame();
    EXPECT_TRUE(input.GetKeyDown(Key::F5))
        << "events of the pump count for the frame that pumped them";
    EXPECT_EQ(pumped, 2);
}

TEST_F(InputTest, MouseAxesAndScrollAreThisFramesMovement) {
    input.MouseMove({100, 100});
    // Settles the starting position, so that the jump to (100, 100) is not part of the movement
    // measured next.
    Frame();
    input.MouseMove({110, 100});
    input.MouseMove({130, 90});  // two moves in one frame add up
    input.Scroll({0, 2});
    Frame();
    EXPECT_EQ(input.mouseDelta(), glm::vec2(30, -10));
    // The axes read a tenth of the raw values: 30 across gives 3.0, 10 down gives -1.0 and a
    // scroll of 2 gives 0.2.
    EXPECT_FLOAT_EQ(input.GetAxis("Mouse X"), 3.0f);
    EXPECT_FLOAT_EQ(input.GetAxis("Mouse Y"), -1.0f) << "y is up: moving down is negative";
    EXPECT_FLOAT_EQ(input.GetAxis("Mouse ScrollWheel"), 0.2f);
    Frame();
    EXPECT_EQ(input.GetAxis("Mouse X"), 0.0f);
    EXPECT_EQ(input.GetAxis("Mouse ScrollWheel"), 0.0f);
}

TEST_F(InputTest, TouchPhasesAcrossFrames) {
    input.TouchBegin(7, {50, 60});
    Frame();
    ASSERT_EQ(input.touchCount(), 1);
    EXPECT_EQ(input.GetTouch(0).id, 7);
    EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Began);
    EXPECT_TRUE(input.touchSupported());
    // No event arrives for the finger in this frame, so it turns Stationary instead of repeating
    // Began.
    Frame();
    EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Stationary);
    input.TouchMove(7, {55, 70});
    Frame();
    EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Moved);
    EXPECT_EQ(input.GetTouch(0).deltaPosition, glm::vec2(5, 10));
    input.TouchBegin(8, {300, 300});
    // The end event carries a position of its own, and the ended touch reports that one, (58, 70),
    // rather than the last move's.
    input.TouchEnd(7, {58, 70});
    Frame();
    ASSERT_EQ(input.touchCount(), 2);
    // The older touch keeps index 0 while it ends. Once it is gone, touch 8 slides down from index
    // 1 to 0, so a finger must be followed by its id and not by its index.
    EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Ended);
    EXPECT_EQ(input.GetTouch(0).position, glm::vec2(58, 70));
    EXPECT_EQ(input.GetTouch(1).phase, TouchPhase::Began);
    Frame();
    ASSERT_EQ(input.touchCount(), 1) << "an ended touch is gone the frame after";
    EXPECT_EQ(input.GetTouch(0).id, 8);
    EXPECT_EQ(input.GetTouch(1).id, -1) << "past the end reads as no touch";
    EXPECT_EQ(input.GetTouch(-1).phase, TouchPhase::Canceled);
}

TEST_F(InputTest, QuickTapIsBeganThenEnded) {
    input.TouchBegin(1, {10, 10});
    // The end waits a frame, as a key release does after a press in the same gap, so a tap of any
    // length can be seen for two frames: Began, then Ended.
    input.TouchEnd(1, {10, 10});
    Frame();
    ASSERT_EQ(input.touchCount(), 1);
    EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Began);
    Frame();
    ASSERT_EQ(input.touchCount(), 1);
    EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Ended);
    Frame();
    EXPECT_EQ(input.touchCount(), 0);
}

// A layer above the UI claims presses on its area: the claim is decided at the press and lasts
// through the release, whatever the layer does meanwhile, and ends the frame after the release.
TEST_F(InputTest, ClaimedPointersStayClaimedFromPressToRelease) {
    // The claimer reads this variable by reference, which lets the test take the layer away in the
    // middle of a press.
    bool layerUp = true;
    int token = input.AddPointerClaimer([&](glm::vec2 p) { return layerUp && p.x < 100.0f; });
    input.TouchBegin(1, {50, 50});   // on the layer
    input.TouchBegin(2, {500, 50});  // beside it
    Frame();
    EXPECT_TRUE(input.PointerClaimed(1));
    EXPECT_FALSE(input.PointerClaimed(2));
    layerUp = false;  // the layer goes while the finger is down
    input.TouchEnd(1, {50, 50});
    Frame();
    // The claimer would answer no by now, so a true here can only come from the answer kept since
    // the press.
    EXPECT_TRUE(input.PointerClaimed(1)) << "the release belongs to the press";
    Frame();
    EXPECT_FALSE(input.PointerClaimed(1)) << "ends the frame after the release";
    // The mouse: claimed by its press position.
    layerUp = true;
    input.MouseMove({20, 20});
    input.MouseButton(0, true);
    Frame();
    EXPECT_TRUE(input.PointerClaimed(Input::kMousePointer));
    input.MouseButton(0, false);
    Frame();
    EXPECT_TRUE(input.PointerClaimed(Input::kMousePointer));
    Frame();
    EXPECT_FALSE(input.PointerClaimed(Input::kMousePointer));
    // The layer is still up, so only the new position, with x past 100, makes this press
    // unclaimed.
    input.MouseMove({300, 20});
    input.MouseButton(0, true);
    Frame();
    EXPECT_FALSE(input.PointerClaimed(Input::kMousePointer))
        << "a press beside the layer is the UI's";
    input.MouseButton(0, false);
    Frame();
    // Without a claimer nothing is claimed.
    input.RemovePointerClaimer(token);
    // The layer is up and x is 20, so the claimer would have said yes; a false shows that it is no
    // longer asked.
    EXPECT_FALSE(input.PositionClaimed({20, 20}));
    input.TouchBegin(3, {20, 20});
    Frame();
    EXPECT_FALSE(input.PointerClaimed(3));
}

TEST_F(InputTest, ReleaseAllLetsNothingStick) {
    input.KeyDown(Key::W);
    input.MouseButton(kMouseRight, true);
    input.TouchBegin(3, {1, 1});
    Frame();
    // Everything held is let go without separate release events. Keys still get their up edge in
    // the next frame, while a touch goes to Canceled and not to Ended, so the game can tell it
    // from a finger that was lifted.
    input.ReleaseAll();
    Frame();
    EXPECT_FALSE(input.GetKey(Key::W));
    EXPECT_TRUE(input.GetKeyUp(Key::W));
    EXPECT_FALSE(input.GetMouseButton(kMouseRight));
    ASSERT_EQ(input.touchCount(), 1);
    EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Canceled);
}

TEST_F(InputTest, KeyNames) {
    struct Row {
        const char* name;
        Key key;
    };
    // Letter case does not matter, and one key may have several names, such as "return" and
    // "enter" or "[3]" and "keypad 3". Empty and unknown names both give None.
    const Row rows[] = {
        {"a", Key::A},         {"Z", Key::Z},
        {"0", Key::Alpha0},    {"9", Key::Alpha9},
        {"f1", Key::F1},       {"F12", Key::F12},
        {"space", Key::Space}, {"return", Key::Enter},
        {"enter", Key::Enter}, {"escape", Key::Escape},
        {"back", Key::Back},   {"left", Key::Left},
        {"up", Key::Up},       {"left shift", Key::LeftShift},
        {"[3]", Key::Keypad3}, {"keypad 3", Key::Keypad3},
        {"", Key::None},       {"nonsense", Key::None},
    };
    for (const Row& r : rows) EXPECT_EQ(KeyFromName(r.name), r.key) << r.name;
    // Every key's own name reads back as that key.
    for (int k = 1; k < static_cast<int>(Key::Count); ++k) {
        // KeyName and KeyFromName must undo each other over the whole range, so two keys that
        // share one name fail here.
        EXPECT_EQ(KeyFromName(KeyName(static_cast<Key>(k))), static_cast<Key>(k))
            << KeyName(static_cast<Key>(k));
    }
    input.KeyDown(Key::G);
    Frame();
    EXPECT_TRUE(input.GetKeyDown("g"));
}

// A name read every frame is looked up only when it changed; each step of a run of names, every
// change among them, must read as a lookup from scratch does.
TEST(NamedKey, FollowsEveryChangeOfTheName) {
    // The order matters: each entry tests the step from the name before it.
    const char* names[] = {
        "",                 // never set: no key
        "r",          "r",  // the same name again
        "R",                // another spelling of the same key
        "p",                // another key
        "nonsense",         // an unknown name reads as none
        "p",                // back from none
        "",                 // cleared
        "left shift", "space",
    };
    // One instance serves the whole run, because what it remembers from the previous name is the
    // thing under test.
    NamedKey named;
    for (const char* n : names) EXPECT_EQ(named.Of(n), KeyFromName(n)) << "'" << n << "'";
}

TEST_F(InputTest, UnknownAxisReadsZeroAndWarnsOnce) {
    LogCapture log;
    EXPECT_EQ(input.GetAxis("Jump"), 0.0f);
    // Asks again for the same name: the value must be 0 both times, but the second call must not
    // log.
    EXPECT_EQ(input.GetAxis("Jump"), 0.0f);
    int lines = 0;
    for (auto& m : log.Messages()) lines += m.find("'Jump'") != std::string::npos;
    EXPECT_EQ(lines, 1);
}

// ---------------------------------------------------------------------------------------------
// Axes

TEST_F(InputTest, HorizontalRampsUpAndFallsBackAtThreeUnitsPerSecond) {
    input.KeyDown(Key::Right);
    Frame();
    EXPECT_NEAR(input.GetAxis("Horizontal"), 3.0f * kDt, 1e-5);
    // The raw axis skips the ramp: it reads 1 at once, while the smoothed one stands at 0.05.
    EXPECT_EQ(input.GetAxisRaw("Horizontal"), 1.0f);
    // Starts at 1 because one frame has already run; ten frames of 0.05 make 0.5.
    for (int i = 1; i < 10; ++i) Frame();
    EXPECT_NEAR(input.GetAxis("Horizontal"), 0.5f, 1e-4) << "10 frames of 1/60 s";
    // Without the clamp, 40 frames in all would reach 2.0.
    for (int i = 0; i < 30; ++i) Frame();
    EXPECT_EQ(input.GetAxis("Horizontal"), 1.0f) << "clamped at 1";
    input.KeyUp(Key::Right);
    Frame();
    EXPECT_NEAR(input.GetAxis("Horizontal"), 1.0f - 3.0f * kDt, 1e-5);
    EXPECT_EQ(input.GetAxisRaw("Horizontal"), 0.0f);
    // The fall needs 20 frames in all. The extra ones show that the axis stops at exactly 0 and
    // does not swing to the other side.
    for (int i = 0; i < 30; ++i) Frame();
    EXPECT_EQ(input.GetAxis("Horizontal"), 0.0f);
}

TEST_F(InputTest, ReversingSnapsThroughZero) {
    input.KeyDown(Key::D);
    // The ramp reaches 1 after 20 frames; the rest is margin.
    for (int i = 0; i < 30; ++i) Frame();
    ASSERT_EQ(input.GetAxis("Horizontal"), 1.0f);
    input.KeyUp(Key::D);
    input.KeyDown(Key::A);
    Frame();
    // One frame from 0 gives -0.05. Ramping down from +1 would still read 0.95 here and feel
    // sluggish to the player.
    EXPECT_NEAR(input.GetAxis("Horizontal"), -3.0f * kDt, 1e-5) << "starts from 0, not from +1";
}

TEST_F(InputTest, OppositeKeysCancel) {
    // An arrow and a letter key are mixed on purpose: both sets drive the same axis, so they must
    // cancel across the sets too.
    input.KeyDown(Key::Up);
    input.KeyDown(Key::S);
    for (int i = 0; i < 5; ++i) Frame();
    EXPECT_EQ(input.GetAxis("Vertical"), 0.0f);
    EXPECT_EQ(input.GetAxisRaw("Vertical"), 0.0f);
    input.KeyUp(Key::S);
    Frame();
    EXPECT_GT(input.GetAxis("Vertical"), 0.0f) << "W/Up is positive";
}

TEST_F(InputTest, StickFeedsTheAxesWithADeadZone) {
    struct Row {
        float stick;
        float expected;  // Horizontal
    };
    // Past a dead zone of 0.19 the rest of the travel is stretched over the full range: 0.595
    // gives 0.405 / 0.81 = 0.5. The output thus starts from 0 at the edge of the zone and still
    // reaches 1 at full tilt.
    const Row rows[] = {
        {0.1f, 0.0f},                        // inside the dead zone
        {1.0f, 1.0f},                        // full
        {-1.0f, -1.0f},                      // full left
        {0.595f, (0.595f - 0.19f) / 0.81f},  // rescaled past the dead zone
    };
    for (const Row& r : rows) {
        input.GamepadAxis(PadAxis::LeftX, r.stick);
        // A single frame per row is enough, even from 1 to -1: the stick sets the value directly
        // and does not ramp as keys do.
        Frame();
        EXPECT_NEAR(input.GetAxis("Horizontal"), r.expected, 1e-5) << r.stick;
    }
    input.GamepadAxis(PadAxis::LeftX, 0.0f);
    input.GamepadAxis(PadAxis::LeftY, -1.0f);  // pushed up
    Frame();
    // The sign is flipped on the way: the stick reports up as negative, the axis reads up as
    // positive.
    EXPECT_EQ(input.GetAxis("Vertical"), 1.0f);
    // Keys and stick together do not exceed 1.
    input.KeyDown(Key::Up);
    // Long enough for the key's ramp to be complete, when key and stick would add up to 2 if the
    // sum were not limited.
    for (int i = 0; i < 40; ++i) Frame();
    EXPECT_EQ(input.GetAxis("Vertical"), 1.0f);
}

TEST_F(InputTest, PadButtonsAndDisconnect) {
    input.GamepadConnected(true);
    input.GamepadButton(PadButton::A, true);
    input.GamepadButton(PadButton::DPadLeft, true);
    Frame();
    EXPECT_TRUE(input.gamepadConnected());
    EXPECT_TRUE(input.GetPadButtonDown(PadButton::A));
    EXPECT_EQ(input.GetAxisRaw("Horizontal"), -1.0f) << "the d-pad steers like the arrows";
    // No button release is fed here. The disconnect itself has to let go of what was held, and it
    // does so with an ordinary up edge.
    input.GamepadConnected(false);
    Frame();
    EXPECT_FALSE(input.GetPadButton(PadButton::A));
    EXPECT_TRUE(input.GetPadButtonUp(PadButton::A));
}

TEST(InputSystemTest, AxesRunOnRealTimeWhilePaused) {
    SetLogPrinting(false);
    Engine engine{sl::test::WithModules()};
    Input& input = Input::Of(Engine::Current());
    InputSystem system(engine);  // adds itself
    // Stops game time. The axis must ramp on real time instead: ten frames of 0.05 make 0.5,
    // negative for left.
    engine.time().SetTimeScale(0.0f);
    input.KeyDown(Key::Left);
    engine.RunFrames(10);
    EXPECT_NEAR(input.GetAxis("Horizontal"), -0.5f, 1e-3) << "a paused menu can still be steered";
    EXPECT_TRUE(input.GetKey(Key::Left));
    input.Reset();
}

TEST(InputSystemTest, ComponentsSeeTheFramesEdgeDuringTheFrame) {
    SetLogPrinting(false);
    Engine engine{sl::test::WithModules()};
    Input& input = Input::Of(Engine::Current());
    InputSystem system(engine);
    struct Watcher : Component {
        int downs = 0;
        int helds = 0;
        void OnFrame() override {
            downs += Input::Of(Engine::Current()).GetKeyDown(Key::Enter);
            helds += Input::Of(Engine::Current()).GetKey(Key::Enter);
        }
    };
    auto* w = engine.CreateObject("w")->AddComponent<Watcher>();
    // A frame with no key down first, so that the counts below come only from the press that
    // follows.
    engine.RunFrame(1.0 / 60);
    input.KeyDown(Key::Enter);
    engine.RunFrames(3);
    // Of the three frames only the first has the edge, while all three read the key as held.
    EXPECT_EQ(w->downs, 1);
    EXPECT_EQ(w->helds, 3);
    input.Reset();
}

}  // namespace
}  // namespace sl::test
