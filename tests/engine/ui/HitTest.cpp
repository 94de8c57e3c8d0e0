/*
 * Checks which element a tap reaches and whether it becomes a click. Most tests use one button on
 * one canvas and send points straight to the UI system, either as a whole Tap or as separate down,
 * move and up calls that share a pointer id; counters then show which buttons fired. The last
 * group sends mouse and touch events through Input instead, where nothing reaches the buttons
 * until the engine runs a frame. In both, the press picks the button and the release decides
 * whether it clicks.
 */
#include "UiFixture.h"

#include <engine/input/InputSystem.h>
#include <engine/ui/Toggle.h>

namespace sl::test {
namespace {

// The button covers x 100 to 300 and y 100 to 200, so inside is well within it and outside is
// clear of it. Tests that add elements beside it place them from x = 600 on to keep the counts
// apart.
struct HitTest : UiFixture {
    HitTest() {
        canvas = MakeCanvas();
        root = &canvas->object();
        button = MakeButton(root, "Button", {100, 100}, {200, 100}, clicks);
    }
    ui::Canvas* canvas = nullptr;
    Object* root = nullptr;
    // Handed to MakeButton by reference and raised by each click, so tests can read it directly or
    // set it back to 0.
    int clicks = 0;
    ui::Button* button = nullptr;
    const glm::vec2 inside{150, 150};
    const glm::vec2 outside{500, 500};
};

TEST_F(HitTest, TapInsideClicksOnce) {
    // Tap returns the object that took the click, or null if none did, which is a separate matter
    // from the graphic that was hit.
    EXPECT_EQ(ui.Tap(inside), &button->object());
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(ui.Tap(outside), nullptr);
    EXPECT_EQ(clicks, 1);
}

TEST_F(HitTest, PanelInFrontBlocksTheButtonBehind) {
    auto* panel = MakePanel(root, "Panel", {0, 0}, {400, 400});  // later sibling: in front
    EXPECT_EQ(ui.HitTest(inside).graphic, panel);
    EXPECT_EQ(ui.Tap(inside), nullptr);
    EXPECT_EQ(clicks, 0);

    panel->raycastTarget = false;  // a see-through decoration lets taps pass
    EXPECT_EQ(ui.Tap(inside), &button->object());
    panel->raycastTarget = true;
    panel->SetEnabled(false);  // a switched-off image neither shows nor blocks
    EXPECT_EQ(ui.Tap(inside), &button->object());
    panel->SetEnabled(true);
    panel->object().SetActive(false);
    EXPECT_EQ(ui.Tap(inside), &button->object());
    // One click for each of the three ways of taking the panel out of the way; the blocked tap
    // added none.
    EXPECT_EQ(clicks, 3);
}

TEST_F(HitTest, PanelsBehindDoNotBlock) {
    // A full-screen panel on a canvas below.
    ui::Canvas* under = MakeCanvas("Under", -5);
    MakeElement(&under->object(), "Backdrop", {0, 0}, {0, 0})->AddComponent<ui::Image>();
    // Made with no size of its own, the backdrop only lies under the button once it is stretched
    // over its canvas.
    under->object().child(0)->GetComponent<ui::UiRect>()->Stretch();
    EXPECT_EQ(ui.Tap(inside), &button->object());
    // A panel holding a button draws behind its child.
    auto* holder = MakePanel(root, "Holder", {600, 600}, {300, 300});
    int heldClicks = 0;
    MakeButton(&holder->object(), "Held", {10, 10}, {100, 100}, heldClicks);
    // Held starts at 600 + 10 = 610 and is 100 wide, so the point lies on both the holder and its
    // child, and the child must win.
    EXPECT_NE(ui.Tap({650, 650}), nullptr);
    EXPECT_EQ(heldClicks, 1);
    EXPECT_EQ(clicks, 1);
}

TEST_F(HitTest, NonInteractableButtonIgnoresTapsButStillBlocks) {
    int behindClicks = 0;
    // A second button under the first, on a canvas below.
    ui::Canvas* low = MakeCanvas("Low", -1);
    MakeButton(&low->object(), "Behind", {100, 100}, {200, 100}, behindClicks);
    button->interactable = false;
    // The search ends at the topmost graphic even when its button is locked; it does not go on to
    // the next one down.
    EXPECT_EQ(ui.Tap(inside), nullptr);
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(behindClicks, 0) << "the locked button still covers what is behind it";
    button->interactable = true;
    ui.Tap(inside);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(behindClicks, 0);
}

TEST_F(HitTest, PressInsideReleaseOutsideDoesNotFire) {
    struct Row {
        const char* what;
        glm::vec2 down, up;
        int clicks;
    };
    // The right edge is at 100 + 200 = 300 and does not belong to the button, so a release at x =
    // 300 is already outside while x = 290 still clicks.
    const Row rows[] = {
        {"inside, inside", {150, 150}, {290, 190}, 1},
        {"inside, outside", {150, 150}, {500, 500}, 0},
        {"outside, inside", {500, 500}, {150, 150}, 0},
        {"inside, just past the right edge", {150, 150}, {300, 150}, 0},
    };
    for (const Row& r : rows) {
        // The rows share one fixture, so the count starts again for each of them.
        clicks = 0;
        ui.PointerDown(1, r.down);
        ui.PointerMove(1, r.up);
        ui.PointerUp(1, r.up);
        EXPECT_EQ(clicks, r.clicks) << r.what;
        // The pressed look must be gone after the release wherever it happened, or the next row
        // would start with a held button.
        EXPECT_FALSE(button->pressed()) << r.what;
    }
}

TEST_F(HitTest, DraggingOutAndBackInStillClicks) {
    ui.PointerDown(1, inside);
    EXPECT_TRUE(button->pressed());
    // Leaving only suspends the press: the pointer still belongs to this button, which is why
    // coming back restores the look and the release counts.
    ui.PointerMove(1, outside);
    EXPECT_FALSE(button->pressed()) << "the pressed look goes while the finger is off the button";
    ui.PointerMove(1, inside);
    EXPECT_TRUE(button->pressed());
    ui.PointerUp(1, inside);
    EXPECT_EQ(clicks, 1);
}

TEST_F(HitTest, ButtonLockedOrHiddenWhileHeldDoesNotFire) {
    ui.PointerDown(1, inside);
    // Changed between press and release, so a check made only at the press would still fire.
    button->interactable = false;
    ui.PointerUp(1, inside);
    EXPECT_EQ(clicks, 0);
    button->interactable = true;
    // A second press for the hidden case; the first was ended by its release, so pointer 1 can be
    // used again.
    ui.PointerDown(1, inside);
    button->object().SetActive(false);
    ui.PointerUp(1, inside);
    EXPECT_EQ(clicks, 0);
}

TEST_F(HitTest, TapOnALabelInsideTheButtonClicksIt) {
    // Placed relative to the button, the label covers x 110 to 210 and y 110 to 160. The text is
    // the graphic hit at (120, 120), and the click passes up to the button that holds it.
    Object* label = MakeElement(&button->object(), "Label", {10, 10}, {100, 50});
    label->AddComponent<ui::Text>()->text = "Play";
    EXPECT_EQ(ui.HitTest({120, 120}).graphic, label->GetComponent<ui::Text>());
    EXPECT_EQ(ui.Tap({120, 120}), &button->object());
    EXPECT_EQ(clicks, 1);
}

TEST_F(HitTest, HigherSortOrderCanvasGetsTheTap) {
    int topClicks = 0;
    ui::Canvas* top = MakeCanvas("Top", 10);
    MakeButton(&top->object(), "TopButton", {100, 100}, {200, 100}, topClicks);
    canvas->sortOrder = 20;  // now the first canvas is on top
    ui.Tap(inside);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(topClicks, 0);
    // The order is changed between taps with nothing rebuilt by the test, so each tap has to go by
    // the current sortOrder.
    canvas->sortOrder = 0;
    ui.Tap(inside);
    EXPECT_EQ(topClicks, 1);
}

TEST_F(HitTest, SwitchedOffCanvasTakesNoTaps) {
    canvas->SetEnabled(false);
    EXPECT_EQ(ui.Tap(inside), nullptr);
    canvas->SetEnabled(true);
    // A nested canvas that is off hides its part of the tree.
    Object* sub = MakeElement(root, "Sub", {0, 0}, {0, 0});
    // Stretched over the root, so {600, 600} inside it is the same place on the screen and the tap
    // at 650 lands on its button.
    sub->GetComponent<ui::UiRect>()->Stretch();
    auto* subCanvas = sub->AddComponent<ui::Canvas>();
    int subClicks = 0;
    MakeButton(sub, "SubButton", {600, 600}, {100, 100}, subClicks);
    ui.Tap({650, 650});
    EXPECT_EQ(subClicks, 1);
    subCanvas->SetEnabled(false);
    ui.Tap({650, 650});
    EXPECT_EQ(subClicks, 1);
    // Still zero: the only tap on the first button came while its canvas was off.
    EXPECT_EQ(clicks, 0);
}

TEST_F(HitTest, ToggleFlipsOnTap) {
    Object* o = MakeElement(root, "Toggle", {600, 100}, {50, 50});
    o->AddComponent<ui::Image>();
    auto* t = o->AddComponent<ui::Toggle>();
    std::vector<bool> seen;
    t->AddListener([&](bool on) { seen.push_back(on); });
    ui.Tap({610, 110});
    ui.Tap({610, 110});
    // The toggle starts switched on, so the first tap reports false and the second true. That
    // leaves it on, which makes the SetIsOn(true) below a call without a change.
    EXPECT_EQ(seen, (std::vector<bool>{false, true}));
    t->SetIsOn(true);  // no change: no call
    EXPECT_EQ(seen.size(), 2u);
}

// ---------------------------------------------------------------------------------------------
// Through sl::Input: a mouse click and a touch, across frames

struct InputDrivenTest : HitTest {
    // The base fixture has already added ui, so it is taken out and added again behind the input
    // system; that way the UI finds the current frame's events rather than those of the frame
    // before. With readInput on, it takes its pointers from Input and no test calls PointerDown
    // itself.
    InputDrivenTest() {
        engine.RemoveSystem(&ui);
        engine.AddSystem(&inputSystem);
        engine.AddSystem(&ui);
        ui.readInput = true;
    }
    // The input system is a member here and dies before the base fixture, so the engine has to let
    // go of it first.
    ~InputDrivenTest() override { engine.RemoveSystem(&inputSystem); }
    InputSystem inputSystem{engine};
};

TEST_F(InputDrivenTest, MouseClickWithinOneFrameClicksOnce) {
    Input& in = Input::Of(Engine::Current());
    in.MouseMove(inside);
    in.MouseButton(kMouseLeft, true);
    // Both events arrive before any frame has run. They have to be spread over two frames, or the
    // press would be lost and with it the click.
    in.MouseButton(kMouseLeft, false);
    engine.RunFrame(1.0 / 60);
    EXPECT_EQ(clicks, 0) << "down this frame";
    EXPECT_TRUE(button->pressed());
    engine.RunFrame(1.0 / 60);
    EXPECT_EQ(clicks, 1) << "up the next";
    // Further frames without events must not repeat the release.
    engine.RunFrames(3);
    EXPECT_EQ(clicks, 1);
}

TEST_F(InputDrivenTest, MouseDragOffTheButtonCancelsTheClick) {
    Input& in = Input::Of(Engine::Current());
    in.MouseMove(inside);
    in.MouseButton(kMouseLeft, true);
    engine.RunFrame(1.0 / 60);
    in.MouseMove(outside);
    // The move gets a frame of its own, so the look is checked while the button is still held
    // down.
    engine.RunFrame(1.0 / 60);
    EXPECT_FALSE(button->pressed());
    in.MouseButton(kMouseLeft, false);
    engine.RunFrame(1.0 / 60);
    EXPECT_EQ(clicks, 0);
}

TEST_F(InputDrivenTest, TouchesTapAndTheEmulatedMouseIsIgnored) {
    Input& in = Input::Of(Engine::Current());
    in.TouchBegin(3, inside);
    engine.RunFrame(1.0 / 60);
    // Touch screens also send a mouse click for the same finger: it must not click twice.
    in.MouseMove(inside);
    in.MouseButton(kMouseLeft, true);
    // The touch ends in the same frame as the emulated press begins, so the mouse has to be
    // ignored even as the last finger lifts.
    in.TouchEnd(3, inside);
    engine.RunFrame(1.0 / 60);
    in.MouseButton(kMouseLeft, false);
    engine.RunFrames(2);
    EXPECT_EQ(clicks, 1);
}

TEST_F(InputDrivenTest, TwoFingersOnTwoButtons) {
    int otherClicks = 0;
    MakeButton(root, "Other", {600, 100}, {100, 100}, otherClicks);
    Input& in = Input::Of(Engine::Current());
    in.TouchBegin(1, inside);
    in.TouchBegin(2, {650, 150});
    engine.RunFrame(1.0 / 60);
    // Each finger keeps its own press: lifting finger 2 clicks Other and leaves finger 1 holding
    // the first button, whose count stays at 0.
    in.TouchEnd(2, {650, 150});
    engine.RunFrame(1.0 / 60);
    EXPECT_EQ(otherClicks, 1);
    EXPECT_EQ(clicks, 0);
    // Move and end are queued together, so finger 1 leaves the button and lifts without a frame in
    // between, and still must not click.
    in.TouchMove(1, outside);
    in.TouchEnd(1, outside);
    engine.RunFrames(2);
    EXPECT_EQ(clicks, 0);
}

}  // namespace
}  // namespace sl::test
