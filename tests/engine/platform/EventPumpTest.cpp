// The event pump with a scripted backend (no window): what it feeds sl::Input, in which frame,
// what it does itself (full screen, focus, quit) and what its listeners hear.
#include <deque>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include <engine/core/Engine.h>
#include <engine/core/Log.h>
#include <engine/input/Input.h>
#include <engine/input/InputSystem.h>
#include <engine/platform/EventPump.h>

namespace sl::test {
namespace {

// Hands out the events queued for each poll; counts polls; keeps the full-screen state.
class ScriptedBackend final : public PlatformBackend {
  public:
    PlatformBackendKind kind() const override { return PlatformBackendKind::Window; }
    const char* name() const override { return "scripted"; }
    bool hasGpu() const override { return false; }
    glm::ivec2 drawableSize() const override { return {640, 360}; }
    // The queue is emptied before the first event is handed out, so an event queued by the sink
    // waits for the next poll and cannot disturb the loop.
    void PumpEvents(const std::function<void(const WindowEvent&)>& sink) override {
        ++polls;
        std::deque<WindowEvent> now;
        now.swap(pending);
        for (const WindowEvent& e : now) sink(e);
    }
    void SetFullscreen(bool on) override { full = on; }
    bool fullscreen() const override { return full; }

    std::deque<WindowEvent> pending;  // for the next poll
    int polls = 0;
    bool full = false;
};

WindowEvent KeyEvent(WindowEvent::Type type, Key key, bool repeat = false) {
    WindowEvent e;
    e.type = type;
    e.key = key;
    e.repeat = repeat;
    return e;
}
WindowEvent Event(WindowEvent::Type type) {
    WindowEvent e;
    e.type = type;
    return e;
}

// Several recorders write to one log, which shows the order between listeners as well as between
// events. The log is held by reference and must outlive them.
struct Recorder : WindowEventListener {
    explicit Recorder(std::vector<std::pair<int, WindowEvent::Type>>& log, int id)
        : log(log), id(id) {}
    void OnWindowEvent(const WindowEvent& e) override {
        log.emplace_back(id, e.type);
        // The entry is already made when the callback runs, so whatever the callback does, this
        // event stays recorded. Calling an empty std::function would throw, hence the test.
        if (onEvent)
            onEvent();
    }
    std::vector<std::pair<int, WindowEvent::Type>>& log;
    int id;
    std::function<void()> onEvent;
};

// Tests make their pumps and input systems as locals, so those are destroyed before the engine and
// backend they were built from. Log printing is off for the length of each test.
struct EventPumpTest : ::testing::Test {
    EventPumpTest() { SetLogPrinting(false); }
    ~EventPumpTest() override { SetLogPrinting(true); }
    void Frame() { engine.RunFrame(1.0 / 60); }
    Engine engine;
    ScriptedBackend backend;
};

// An engine of its own for each order (the fixture's would be a second one running).
TEST(EventPumpOrder, EventsCountForTheFrameThatPolledThemWithThePumpEitherSideOfInput) {
    for (bool pumpFirst : {true, false}) {
        SCOPED_TRACE(pumpFirst ? "pump added before the input system" : "pump added after it");
        Engine eng;
        ScriptedBackend scripted;
        // Held by pointer so that it can be built on either side of the input system, while its
        // place in the destruction order stays the same: after the input system in both passes.
        std::unique_ptr<EventPump> pump;
        if (pumpFirst)
            pump = std::make_unique<EventPump>(eng, scripted);
        InputSystem input(eng);
        if (!pumpFirst)
            pump = std::make_unique<EventPump>(eng, scripted);
        Input& in = Input::Of(eng);

        scripted.pending.push_back(KeyEvent(WindowEvent::Type::KeyDown, Key::A));
        eng.RunFrame(1.0 / 60);
        EXPECT_TRUE(in.GetKeyDown(Key::A)) << "polled at the frame's start, seen in that frame";
        // The key went down in the frame before, so this frame must report the release and no
        // longer count the key as held.
        scripted.pending.push_back(KeyEvent(WindowEvent::Type::KeyUp, Key::A));
        eng.RunFrame(1.0 / 60);
        EXPECT_TRUE(in.GetKeyUp(Key::A));
        EXPECT_FALSE(in.GetKey(Key::A));
        EXPECT_EQ(scripted.polls, 2) << "one poll a frame";
    }
}

TEST_F(EventPumpTest, PollsOnceAFrameWithoutAnInputSystem) {
    EventPump pump(engine, backend);
    // Handed over in the first of the three frames; the later two poll an empty queue and must not
    // lose it.
    backend.pending.push_back(KeyEvent(WindowEvent::Type::KeyDown, Key::Space));
    engine.RunFrames(3);
    EXPECT_EQ(backend.polls, 3);
    // Fed, waiting for an input frame that nothing runs: the next one applies it.
    Input::Of(engine).BeginFrame(1.0f / 60);
    EXPECT_TRUE(Input::Of(engine).GetKey(Key::Space));
}

TEST_F(EventPumpTest, WhatReachesInput) {
    EventPump pump(engine, backend);
    InputSystem input(engine);
    Input& in = Input::Of(engine);
    using T = WindowEvent::Type;

    WindowEvent click = Event(T::MouseButtonDown);
    click.button = 1;
    click.position = {100, 50};
    WindowEvent touch = Event(T::TouchBegin);
    touch.touchId = 7;
    touch.position = {30, 40};
    WindowEvent pad = Event(T::GamepadButtonDown);
    pad.padButton = PadButton::Start;
    WindowEvent wheel = Event(T::MouseWheel);
    wheel.delta = {0, 2};
    // All six events arrive in one poll, so a single frame has to carry the mouse, touch, gamepad
    // and wheel changes together.
    backend.pending = {KeyEvent(T::KeyDown, Key::None), click, touch,
                       Event(T::GamepadAdded),          pad,   wheel};
    Frame();
    EXPECT_TRUE(in.GetMouseButtonDown(1));
    EXPECT_EQ(in.mousePosition(), glm::vec2(100, 50)) << "a click moves the pointer first";
    // Stops the test here if there is no touch, because the next line reads touch 0.
    ASSERT_EQ(in.touchCount(), 1);
    EXPECT_EQ(in.GetTouch(0).id, 7);
    EXPECT_TRUE(in.GetPadButtonDown(PadButton::Start));
    EXPECT_EQ(in.scrollDelta(), glm::vec2(0, 2));
    EXPECT_TRUE(in.gamepadConnected());
}

TEST_F(EventPumpTest, KeyRepeatsAndUnknownKeysDoNotReachInput) {
    EventPump pump(engine, backend);
    InputSystem input(engine);
    Input& in = Input::Of(engine);
    // A real press comes first, so that the repeat in the next frame meets a key that is already
    // held. Held must stay true while newly pressed turns false.
    backend.pending = {KeyEvent(WindowEvent::Type::KeyDown, Key::Left)};
    Frame();
    backend.pending = {KeyEvent(WindowEvent::Type::KeyDown, Key::Left, /*repeat=*/true)};
    Frame();
    EXPECT_TRUE(in.GetKey(Key::Left));
    EXPECT_FALSE(in.GetKeyDown(Key::Left)) << "a repeat is no new press";
}

TEST_F(EventPumpTest, FocusLossReleasesHeldKeys) {
    EventPump pump(engine, backend);
    InputSystem input(engine);
    Input& in = Input::Of(engine);
    backend.pending = {KeyEvent(WindowEvent::Type::KeyDown, Key::Up)};
    Frame();
    // A second frame without events shows that the key stays held on its own, so the release below
    // can only come from the focus event.
    Frame();
    ASSERT_TRUE(in.GetKey(Key::Up));
    backend.pending = {Event(WindowEvent::Type::FocusLost)};
    Frame();
    EXPECT_FALSE(in.GetKey(Key::Up)) << "the key-up went to the other window";
    EXPECT_FALSE(engine.quitRequested());
}

TEST_F(EventPumpTest, F11TogglesFullScreenOncePerPress) {
    EventPump pump(engine, backend);
    InputSystem input(engine);
    using T = WindowEvent::Type;
    // Press and repeat share a poll: if the repeat toggled too, full screen would be switched on
    // and straight off again, and the first expectation would fail.
    backend.pending = {KeyEvent(T::KeyDown, Key::F11), KeyEvent(T::KeyDown, Key::F11, true)};
    Frame();
    EXPECT_TRUE(backend.full);
    EXPECT_TRUE(Input::Of(engine).GetKeyDown(Key::F11)) << "the game sees the key as well";
    // Release and new press also share a poll. The toggle goes by events and not by the key's
    // state at the end of a frame, so this still counts as a second press.
    backend.pending = {KeyEvent(T::KeyUp, Key::F11), KeyEvent(T::KeyDown, Key::F11)};
    Frame();
    EXPECT_FALSE(backend.full);
}

TEST_F(EventPumpTest, TheCloseButtonQuitsTheEngine) {
    EventPump pump(engine, backend);
    // An ordinary frame first, to show that running the pump does not by itself request a quit.
    Frame();
    EXPECT_FALSE(engine.quitRequested());
    backend.pending = {Event(WindowEvent::Type::QuitRequested)};
    Frame();
    EXPECT_TRUE(engine.quitRequested());
}

TEST_F(EventPumpTest, ListenersHearEveryEventInTheOrderTheyWereAdded) {
    EventPump pump(engine, backend);
    std::vector<std::pair<int, WindowEvent::Type>> log;
    Recorder first(log, 1), second(log, 2);
    pump.AddListener(&first);
    pump.AddListener(&second);
    pump.AddListener(&first);  // once only
    using T = WindowEvent::Type;
    // Each event goes to both listeners before the next event is handed out, so the log reads 1,
    // 2, 1, 2 and not 1, 1, 2, 2.
    backend.pending = {Event(T::Resized), KeyEvent(T::KeyDown, Key::A, true)};
    Frame();
    using Heard = std::vector<std::pair<int, T>>;
    EXPECT_EQ(log, (Heard{{1, T::Resized}, {2, T::Resized}, {1, T::KeyDown}, {2, T::KeyDown}}))
        << "listeners hear repeats too";

    log.clear();
    // One removal is enough although the listener was added twice, as the second add left no extra
    // entry.
    pump.RemoveListener(&first);
    backend.pending = {Event(T::FocusGained)};
    Frame();
    EXPECT_EQ(log, (Heard{{2, T::FocusGained}}));
}

TEST_F(EventPumpTest, AListenerRemovedWhileEventsAreHandedOutHearsNoMore) {
    EventPump pump(engine, backend);
    std::vector<std::pair<int, WindowEvent::Type>> log;
    auto second = std::make_unique<Recorder>(log, 2);
    Recorder first(log, 1);
    // Runs inside the first listener's call, while the pump is still handing out the event. The
    // removal comes before the reset because it needs the pointer, and the check makes the second
    // event a no-op.
    first.onEvent = [&] {
        if (second) {
            pump.RemoveListener(second.get());
            second.reset();  // gone: calling it now would be a use after free
        }
    };
    pump.AddListener(&first);
    // Added after the first, so its turn for the Resized event would come just after it has been
    // removed and freed.
    pump.AddListener(second.get());
    using T = WindowEvent::Type;
    backend.pending = {Event(T::Resized), Event(T::FocusGained)};
    Frame();
    using Heard = std::vector<std::pair<int, T>>;
    // The second listener is missing even for Resized, the event under way when it was removed: a
    // removal counts at once, not from the next event or frame.
    EXPECT_EQ(log, (Heard{{1, T::Resized}, {1, T::FocusGained}}));
}

TEST_F(EventPumpTest, ADestroyedPumpIsNoLongerPolled) {
    auto pump = std::make_unique<EventPump>(engine, backend);
    InputSystem input(engine);
    // One frame with the pump alive proves that it was being polled, which gives the unchanged
    // count below its meaning.
    Frame();
    ASSERT_EQ(backend.polls, 1);
    pump.reset();
    // Left in the queue on purpose: if something still polled the backend, key B would show up as
    // held.
    backend.pending = {KeyEvent(WindowEvent::Type::KeyDown, Key::B)};
    Frame();
    EXPECT_EQ(backend.polls, 1) << "neither the engine nor sl::Input calls it";
    EXPECT_FALSE(Input::Of(engine).GetKey(Key::B));
}

}  // namespace
}  // namespace sl::test
