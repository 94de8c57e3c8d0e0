/*
 * Checks how a slider turns pointer positions into values and values into the rectangles of its
 * parts, and how toggles and button looks reach the images they drive. The fixture builds a slider
 * at (100, 100), 400 by 40 units, wires in its fill and handle, and gathers the values its
 * listener reports in `seen`. Tests set values directly or send pointer events through the UI
 * system, then lay out before they read rectangles, tints or draw colours.
 */
#include "UiFixture.h"

#include <engine/ui/Slider.h>
#include <engine/ui/Toggle.h>

namespace sl::test {
namespace {

struct SliderTest : UiFixture {
    SliderTest() {
        ui::Canvas* c = MakeCanvas();
        Object* s = MakeElement(&c->object(), "Slider", {100, 100}, {400, 40});
        s->AddComponent<ui::Image>();
        slider = s->AddComponent<ui::Slider>();
        // The fill has no size of its own: its extent comes from the anchors the slider sets.
        Object* fill = MakeElement(s, "Fill", {0, 0}, {0, 0});
        fill->AddComponent<ui::Image>();
        slider->fillRect = fill->GetComponent<ui::UiRect>();
        // The centred pivot puts the handle's middle, not its edge, on the anchor the slider
        // moves.
        Object* handle = MakeElement(s, "Handle", {0, 0}, {20, 0}, {0, 0}, {0.5f, 0.5f});
        handle->AddComponent<ui::Image>();
        slider->handleRect = handle->GetComponent<ui::UiRect>();
        slider->AddListener([this](float v) { seen.push_back(v); });
    }
    ui::Slider* slider = nullptr;
    std::vector<float> seen;
};

TEST_F(SliderTest, PressAndDragSetTheValueFromThePosition) {
    struct Row {
        const char* what;
        ui::SliderDirection direction;
        float min, max;
        bool whole;
        glm::vec2 at;
        float expected;
    };
    using D = ui::SliderDirection;
    const Row rows[] = {
        {"a quarter along", D::LeftToRight, 0, 1, false, {200, 110}, 0.25f},
        {"reversed", D::RightToLeft, 0, 1, false, {200, 110}, 0.75f},
        {"past the end", D::LeftToRight, 0, 1, false, {900, 110}, 1.0f},
        {"before the start", D::LeftToRight, 0, 1, false, {-50, 110}, 0.0f},
        {"other range", D::LeftToRight, -10, 10, false, {300, 110}, 0.0f},
        {"whole numbers", D::LeftToRight, 0, 10, true, {212, 110}, 3.0f},
        {"vertical", D::BottomToTop, 0, 1, false, {300, 130}, 0.75f},
    };
    for (const Row& r : rows) {
        slider->direction = r.direction;
        slider->minValue = r.min;
        slider->maxValue = r.max;
        slider->wholeNumbers = r.whole;
        // The rows share one slider, so each starts from its own minimum, set once its range is in
        // place.
        slider->SetValueWithoutNotify(r.min);
        ui.Layout();
        ui.PointerDown(1, {300, 110});  // inside the slider: sets the middle value first
        // A drag that began on the slider keeps steering it from outside: 900 lies past the right
        // end at 500 and gives the maximum. In the whole-number row (212 - 100) / 400 = 0.28,
        // which is 2.8 of 10 and rounds to 3.
        ui.PointerMove(1, r.at);
        ui.PointerUp(1, r.at);
        EXPECT_NEAR(slider->value(), r.expected, 1e-4) << r.what;
    }
}

TEST_F(SliderTest, FillAndHandleFollowTheValue) {
    slider->SetValue(0.3f);
    ui.Layout();  // the slider sets its parts' anchors before they are laid out
    // 0.3 of the 400 wide slider is 120, so the fill runs from 100 to 220 and the handle's middle
    // sits at 220.
    const ui::Rect& fill = slider->fillRect->screenRect();
    EXPECT_NEAR(fill.x, 100, 1e-3);
    EXPECT_NEAR(fill.width, 120, 1e-3);
    EXPECT_NEAR(fill.height, 40, 1e-3);
    EXPECT_NEAR(slider->handleRect->screenRect().center().x, 220, 1e-3);
    // One SetValue gives one report; the layout that moves the parts adds none.
    EXPECT_EQ(seen, (std::vector<float>{0.3f}));
}

TEST_F(SliderTest, ValuesStayInRangeWhateverTheOrderTheyWereSetIn) {
    // Content may set the value before the range.
    slider->SetValueWithoutNotify(5.0f);
    EXPECT_EQ(slider->value(), 1.0f) << "held to the current range";
    // Only the range changes here, so the 5 must have been kept as set and clamped on reading.
    slider->maxValue = 10.0f;
    EXPECT_EQ(slider->value(), 5.0f) << "the value as set, once the range allows it";
    // A NaN passes through no ordinary comparison, yet must still read as a number in the range.
    slider->SetValue(std::nanf(""));
    EXPECT_EQ(slider->value(), 0.0f);
    slider->SetValue(-4.0f);
    EXPECT_EQ(slider->value(), 0.0f);
}

TEST_F(SliderTest, LockedSliderIgnoresDrags) {
    slider->interactable = false;
    ui.PointerDown(1, {300, 110});
    ui.PointerMove(1, {450, 110});
    ui.PointerUp(1, {450, 110});
    EXPECT_EQ(slider->value(), 0.0f);
    EXPECT_TRUE(seen.empty());
}

TEST_F(SliderTest, ToggleCheckMarkShowsOnlyWhileOn) {
    Object* t = MakeElement(&slider->object(), "Toggle", {0, 0}, {10, 10});
    t->AddComponent<ui::Image>();
    auto* toggle = t->AddComponent<ui::Toggle>();
    Object* check = MakeElement(t, "Check", {0, 0}, {10, 10});
    auto* mark = check->AddComponent<ui::Image>();
    toggle->graphic = mark;
    ui.Layout();
    EXPECT_EQ(mark->drawColor().a, 1.0f);
    // Nothing switched the toggle on before this: it starts on.
    toggle->SetIsOn(false);
    ui.Layout();
    EXPECT_EQ(mark->drawColor().a, 0.0f);
    EXPECT_EQ(mark->color.a, 1.0f) << "the mark's own colour stays";
}

TEST_F(SliderTest, ButtonLooksTintItsGraphic) {
    // The image on the slider's own object takes the tint, not the fill or the handle.
    auto* img = slider->object().GetComponent<ui::Image>();
    ui.Layout();
    EXPECT_EQ(img->tint, slider->normalColor);
    slider->interactable = false;
    ui.Layout();
    EXPECT_EQ(img->tint, slider->disabledColor);
    slider->interactable = true;
    ui.PointerDown(1, {300, 110});
    ui.Layout();
    EXPECT_EQ(img->tint, slider->pressedColor);
    ui.PointerUp(1, {300, 110});
    ui.Layout();
    EXPECT_EQ(img->tint, slider->normalColor);
}

}  // namespace
}  // namespace sl::test
