/*
 * Plays fingers on the on-screen driving controls and checks what reaches the car input and the
 * screen. The fixture builds one world with a car, a panel of four buttons and a panel with a
 * steering wheel and one button. A test picks the control scheme, sends pointer events at fixed
 * screen points, runs frames with Simulate, then reads the combined input, the wheel's angle or
 * the drawn vertices. Frames have to run between choosing a scheme and touching it, since the
 * panels are switched while the world runs.
 */
#include <gtest/gtest.h>

#include <span>
#include <vector>

#include <engine/input/Input.h>
#include <engine/render/Overlay.h>
#include <engine/ui/Canvas.h>
#include <engine/ui/Image.h>
#include <engine/ui/UiRect.h>
#include <engine/ui/UiSystem.h>
#include <kit/vehicle/DriveButton.h>
#include <kit/vehicle/OnScreenControls.h>
#include <kit/vehicle/RotatingImage.h>
#include <kit/vehicle/SteeringWheel.h>

#include "TestCourse.h"

namespace sl::test {
namespace {

using vehicle::CarControls;
using vehicle::ControlMode;
using vehicle::DriveAction;
using vehicle::DriveButton;
using vehicle::OnScreenControls;
using vehicle::RotatingImage;
using vehicle::SteeringWheel;

// A 1920 x 1080 screen with both control panels, as a gameplay scene has them.
struct OnScreenControlsTest : ::testing::Test {
    // Declared first because ui and MakeCar() use its engine while the members are initialised; it
    // is also destroyed last, after ui.
    PhysicsWorld world;
    ui::UiSystem ui{world.engine()};
    Object* canvas = nullptr;
    Object* buttonsPanel = nullptr;
    Object* wheelPanel = nullptr;
    SteeringWheel* wheel = nullptr;
    RotatingImage* wheelImage = nullptr;
    TestCar car = MakeCar();

    // Runs as a member initialiser, before the constructor body. The tests never write the
    // controller's input themselves, so the car can only move through the pointers.
    TestCar MakeCar() {
        world.Ground();
        TestCar c = BuildCar(world, CarSettings{}, {0, 0.6f, 0});
        c.controller->playerInput = true;
        return c;
    }

    // With anchor and pivot at {0, 0}, `at` is the element's lower left corner in screen units, y
    // pointing up.
    Object* Element(Object* parent, const std::string& name, glm::vec2 at, glm::vec2 size) {
        Object* o = world.engine().CreateObject(name, parent);
        auto* r = o->AddComponent<ui::UiRect>();
        r->Place({0, 0}, at, size);
        r->pivot = {0, 0};
        return o;
    }
    // Buttons are 200 x 200, so the tests press at `at` + 100: Throttle at (1650, 50) is hit in
    // its middle by (1750, 150).
    DriveButton* Button(Object* panel, const std::string& name, glm::vec2 at, DriveAction action) {
        Object* o = Element(panel, name, at, {200, 200});
        o->AddComponent<ui::Image>();
        auto* b = o->AddComponent<DriveButton>();
        b->action = action;
        return b;
    }

    OnScreenControlsTest() {
        ui.SetScreenSize({1920, 1080});
        // Pointers come only from the tests' own PointerDown, PointerMove and PointerUp calls.
        ui.readInput = false;
        canvas = world.engine().CreateObject("Canvas");
        canvas->AddComponent<ui::UiRect>();
        canvas->AddComponent<ui::Canvas>();
        buttonsPanel = Element(canvas, "Buttons", {0, 0}, {1920, 1080});
        Button(buttonsPanel, "Left", {50, 50}, DriveAction::Left);
        Button(buttonsPanel, "Right", {300, 50}, DriveAction::Right);
        Button(buttonsPanel, "Brake", {1400, 50}, DriveAction::Brake);
        Button(buttonsPanel, "Throttle", {1650, 50}, DriveAction::Throttle);
        wheelPanel = Element(canvas, "Wheel", {0, 0}, {1920, 1080});
        Object* w =
            Element(wheelPanel, "SteeringWheel", {100, 100}, {400, 400});  // centre (300, 300)
        wheelImage = w->AddComponent<RotatingImage>();
        wheel = w->AddComponent<SteeringWheel>();
        // Lies at the same spot as Throttle on the other panel; only one of the two panels is
        // active at a time.
        Button(wheelPanel, "Gas", {1650, 50}, DriveAction::Throttle);
        auto* controls = canvas->AddComponent<OnScreenControls>();
        controls->touchButtons = buttonsPanel;
        controls->steeringWheel = wheelPanel;
    }
};

TEST_F(OnScreenControlsTest, HeldButtonsDriveTheCarAndLettingGoStops) {
    world.Simulate(0.5);
    EXPECT_TRUE(buttonsPanel->activeInHierarchy());
    EXPECT_FALSE(wheelPanel->activeInHierarchy()) << "only the chosen scheme shows";

    ui.PointerDown(1, {1750, 150});  // throttle
    ui.PointerDown(2, {400, 150});   // right, with a second finger
    world.Simulate(0.1);
    vehicle::CarInput in = CarControls::onScreen(world.engine());
    EXPECT_EQ(in.throttle, 1.0f);
    EXPECT_EQ(in.keySteer, 1.0f) << "a button steers on and off, eased by the car";
    world.Simulate(1.5);
    // The car starts at x = 0, z = 0 facing +z, so throttle shows as z and a right turn as
    // positive x.
    EXPECT_GT(car.position().z, 2.0f);
    EXPECT_GT(car.position().x, 0.2f) << "turned right";

    ui.PointerUp(1, {1750, 150});
    ui.PointerUp(2, {400, 150});
    world.Simulate(0.1);
    in = CarControls::onScreen(world.engine());
    EXPECT_EQ(in.throttle, 0.0f);
    EXPECT_EQ(in.steer, 0.0f);

    ui.PointerDown(3, {1500, 150});  // brake
    world.Simulate(0.1);
    EXPECT_EQ(CarControls::onScreen(world.engine()).throttle, -1.0f)
        << "brakes, and would reverse once stopped";
    ui.PointerUp(3, {1500, 150});
}

TEST_F(OnScreenControlsTest, SteeringWheelTurnsWithTheFingerAndSpringsBack) {
    CarControls::SetMode(world.engine(), ControlMode::SteeringWheel);
    world.Simulate(0.1);
    ASSERT_TRUE(wheelPanel->activeInHierarchy());
    EXPECT_FALSE(buttonsPanel->activeInHierarchy());
    // Five buttons exist; the four on the hidden panel drop out and only Gas is left.
    EXPECT_TRUE(DriveButton::OnScreen(world.engine()).size() == 1u)
        << "the hidden panel's buttons do not count";

    // Grab the wheel at its top and turn it a quarter turn clockwise, in small moves.
    ui.PointerDown(1, {300, 480});
    for (int i = 1; i <= 9; ++i) {
        // The angle is measured clockwise from the top of the wheel, 180 units from its centre: i
        // = 9 gives 90 degrees, the point (480, 300).
        float a = glm::radians(10.0f * i);
        ui.PointerMove(1, {300 + 180 * std::sin(a), 300 + 180 * std::cos(a)});
    }
    world.Simulate(0.05);
    EXPECT_NEAR(wheel->angle(), 90.0f, 0.5f);
    EXPECT_NEAR(wheel->steer(), 90.0f / wheel->maxAngle, 0.01f);
    EXPECT_NEAR(CarControls::onScreen(world.engine()).steer, wheel->steer(), 1e-6f);
    EXPECT_NEAR(wheelImage->angleDegrees, 90.0f, 0.5f) << "the picture turns too";

    // Beyond full lock it stays at full lock.
    for (int i = 10; i <= 20; ++i) {
        // The finger goes on to 200 degrees in all. The steer is read below without running a
        // frame, so the moves alone must have updated it.
        float a = glm::radians(10.0f * i);
        ui.PointerMove(1, {300 + 180 * std::sin(a), 300 + 180 * std::cos(a)});
    }
    EXPECT_NEAR(wheel->steer(), 1.0f, 1e-6f);

    ui.PointerUp(1, {300, 120});
    world.Simulate(1.0);
    // Compared exactly: the spring has to land on 0, not just come close to it.
    EXPECT_EQ(wheel->angle(), 0.0f) << "back in the middle";
    EXPECT_EQ(wheelImage->angleDegrees, 0.0f);
}

// What the UI puts on the screen this frame (kept vertices included) and what building every
// graphic afresh gives; the two must be the same.
void ExpectDrawnAsBuilt(Engine& engine, ui::UiSystem& ui, const char* what) {
    Overlay& overlay = Overlay::Of(engine);
    // Emptied first, so that the overlay holds only the vertices of this one Submit.
    overlay.Clear();
    ui.Layout();
    ui.Submit();
    const float height = static_cast<float>(ui.screenSize().y);
    std::vector<glm::vec2> built;
    for (const auto& batch : ui.BuildBatches())
        for (const ui::UiVertex& v : batch.triangles)
            built.push_back({v.position.x, height - v.position.y});
    std::span<const OverlayVertex> drawn = overlay.vertices();
    // Stops here on a mismatch, as the loop below indexes both lists by the same i. Only positions
    // are compared, so a change of tint cannot affect the outcome.
    ASSERT_EQ(drawn.size(), built.size()) << what;
    for (size_t i = 0; i < drawn.size(); ++i) {
        EXPECT_NEAR(drawn[i].position.x, built[i].x, 1e-3f) << what << ", vertex " << i;
        EXPECT_NEAR(drawn[i].position.y, built[i].y, 1e-3f) << what << ", vertex " << i;
    }
}

// The picture on screen turns while the finger turns the wheel and while it springs back, not
// only when something else about the image (its pressed tint) changes.
TEST_F(OnScreenControlsTest, TheWheelOnScreenTurnsAsItIsTurned) {
    CarControls::SetMode(world.engine(), ControlMode::SteeringWheel);
    world.Simulate(0.1);
    ui.PointerDown(1, {300, 480});
    world.Simulate(0.05);
    // Grabbed but not yet moved, the wheel is drawn upright; were these vertices still in use
    // after the turn, the next comparison would fail.
    ExpectDrawnAsBuilt(world.engine(), ui, "grabbed");
    for (int i = 1; i <= 6; ++i) {
        float a = glm::radians(10.0f * i);
        ui.PointerMove(1, {300 + 180 * std::sin(a), 300 + 180 * std::cos(a)});
    }
    world.Simulate(0.05);
    ASSERT_NEAR(wheelImage->angleDegrees, 60.0f, 0.5f);
    ExpectDrawnAsBuilt(world.engine(), ui, "turned");
    ui.PointerUp(1, {300 + 180 * std::sin(1.0f), 300 + 180 * std::cos(1.0f)});
    world.Simulate(0.05);
    ExpectDrawnAsBuilt(world.engine(), ui, "let go");
    world.Simulate(0.05);
    // 0.1 s after letting go. At rest in the middle, the wheel would no longer test a moving
    // picture.
    ASSERT_GT(wheelImage->angleDegrees, 0.0f) << "still on its way back";
    ExpectDrawnAsBuilt(world.engine(), ui, "springing back");
}

// Calls Build directly, with no layout, pointer or frame involved.
TEST_F(OnScreenControlsTest, RotatingImageTurnsItsQuadAboutTheCentre) {
    wheelImage->angleDegrees = 90.0f;
    ui::UiTriangles tris;
    ui::Rect r{100, 100, 400, 200};  // wide: turned a quarter it stands tall
    wheelImage->Build(r, 1.0f, tris);
    ASSERT_EQ(tris.size(), 6u);
    // Starts inside out, so the first vertex replaces both corners.
    glm::vec2 lo(1e9f), hi(-1e9f);
    for (const auto& v : tris) {
        lo = glm::min(lo, v.position);
        hi = glm::max(hi, v.position);
    }
    // The rectangle's centre is (300, 200). A quarter turn swaps 400 x 200 into 200 x 400 and
    // leaves the middle at x = 300; turning about a corner would move it.
    EXPECT_NEAR(hi.x - lo.x, 200.0f, 1e-3f);
    EXPECT_NEAR(hi.y - lo.y, 400.0f, 1e-3f);
    EXPECT_NEAR((hi.x + lo.x) * 0.5f, 300.0f, 1e-3f);
}

}  // namespace
}  // namespace sl::test
