/*
 * Checks how UI rectangles, canvas scales, draw order and overlay vertices come out of a layout
 * pass. The early tests feed a single rectangle or scale calculation a table of inputs; others
 * build a small hierarchy through the fixture, call Layout and read back rectangles, transforms or
 * the draw list. The last two run a long list of changes against one live scene, so each step
 * starts from the state its predecessors left and the order of the steps matters. Those two hold
 * no fixed numbers: they compare what is kept between frames with a second result worked out
 * another way.
 */
#include "UiFixture.h"

#include <functional>

#include <engine/render/Camera.h>
#include <engine/render/Overlay.h>
#include <engine/render/Sprite.h>
#include <engine/render/Texture.h>

namespace sl::test {
namespace {

using ui::Rect;

// Each side is checked on its own with a non-fatal expectation, so a wrong rectangle reports all
// of its wrong sides at once. The tolerance is absolute, 0.001 units, which absorbs float rounding
// in anchor and scale arithmetic.
void ExpectRect(const Rect& got, const Rect& want, const char* what) {
    EXPECT_NEAR(got.x, want.x, 1e-3) << what;
    EXPECT_NEAR(got.y, want.y, 1e-3) << what;
    EXPECT_NEAR(got.width, want.width, 1e-3) << what;
    EXPECT_NEAR(got.height, want.height, 1e-3) << what;
}

// Gives the suite its own name while the engine, the UI system and the Make helpers come from the
// fixture. Googletest builds a new fixture object for each test.
struct LayoutTest : UiFixture {};

TEST_F(LayoutTest, ComputeFromAnchorsPivotAndOffsets) {
    // The origin is not zero on purpose: a Compute that left out the parent's position would pass
    // with a parent at (0, 0).
    const Rect parent{100, 50, 400, 200};
    struct Row {
        const char* what;
        glm::vec2 anchorMin, anchorMax, pivot, position, sizeDelta;
        Rect expected;
    };
    // The size is the anchor span of the parent plus sizeDelta, and the pivot says which point of
    // the box sits at the anchored position. For "centre" the anchor is at x = 100 + 0.5 * 400 =
    // 300, and half of the width of 100 goes to its left, giving 250. For "top-right" the right
    // edge is 500 - 10 = 490 and the left one 490 - 80 = 410.
    const Row rows[] = {
        // Pinned at the centre, centred pivot: a 100x40 box around the parent's centre.
        {"centre",
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0, 0},
         {100, 40},
         {250, 130, 100, 40}},
        // Pinned at the top-right corner with its own top-right corner, moved in by 10.
        {"top-right", {1, 1}, {1, 1}, {1, 1}, {-10, -10}, {80, 30}, {410, 210, 80, 30}},
        // Stretched over the whole parent, 20 smaller on each axis (10 in from every edge).
        {"stretch", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -20}, {110, 60, 380, 180}},
        // Stretched across the bottom quarter, full width.
        {"bottom band", {0, 0}, {1, 0.25f}, {0.5f, 0}, {0, 0}, {0, 0}, {100, 50, 400, 50}},
    };
    for (const Row& r : rows) {
        // The rectangle belongs to no object or canvas here, so Compute has to work from its own
        // fields and the parent passed in.
        ui::UiRect rt;
        rt.anchorMin = r.anchorMin;
        rt.anchorMax = r.anchorMax;
        rt.pivot = r.pivot;
        rt.anchoredPosition = r.position;
        rt.sizeDelta = r.sizeDelta;
        ExpectRect(rt.Compute(parent), r.expected, r.what);
    }
}

TEST_F(LayoutTest, OffsetsAreEdgeDistancesFromTheAnchors) {
    ui::UiRect rt;
    rt.anchorMin = {0, 0};
    rt.anchorMax = {1, 1};
    // Off centre and different on each axis, so that a setter which assumed a middle pivot, or
    // mixed up the axes, would give wrong edges.
    rt.pivot = {0.25f, 0.75f};
    rt.SetOffsetMin({10, 20});
    // Setting the second offset changes the size as well, and must leave the first at (10, 20).
    // With the parent 1000 by 500 the result is 1000 - 10 - 30 = 960 wide and 500 - 20 - 40 = 440
    // high.
    rt.SetOffsetMax({-30, -40});
    EXPECT_EQ(rt.offsetMin(), glm::vec2(10, 20));
    EXPECT_EQ(rt.offsetMax(), glm::vec2(-30, -40));
    ExpectRect(rt.Compute({0, 0, 1000, 500}), {10, 20, 960, 440}, "offsets");
}

TEST_F(LayoutTest, AnchorsHoldAtTwoAspectRatios) {
    ui::Canvas* canvas = MakeCanvas();
    Object* root = &canvas->object();
    // A panel at the centre, a button pinned to the bottom-right corner, a bar across the top.
    Object* panel = MakeElement(root, "Panel", {0, 0}, {800, 600}, {0.5f, 0.5f}, {0.5f, 0.5f});
    // Anchor and pivot are both the bottom-right corner, so the offset of -20 is the gap to the
    // right edge. The left edge is then the canvas width - 20 - 100, which is 2440 on a canvas
    // 2560 wide.
    Object* corner = MakeElement(root, "Corner", {-20, 20}, {100, 50}, {1, 0}, {1, 0});
    Object* bar = MakeElement(root, "Bar", {0, 0}, {0, 80}, {0, 1}, {0.5f, 1});
    // Moving the maximum anchor to the right edge turns a pinned element into a stretched one. Its
    // width of 0 now means "no wider or narrower than the parent" instead of an empty box.
    bar->GetComponent<ui::UiRect>()->anchorMax = {1, 1};
    Object* inPanel = MakeElement(panel, "Child", {10, 10}, {50, 50});

    struct Row {
        glm::ivec2 screen;
        float scale;
        glm::vec2 canvasSize;  // canvas units
    };
    // The scale is the smaller of the two ratios to 1920x1080, and the canvas size is the screen
    // divided by it. For 960x720 the ratios are 0.5 and 0.667, so the scale is 0.5 and the canvas
    // 960 / 0.5 = 1920 by 720 / 0.5 = 1440.
    const Row rows[] = {
        {{1920, 1080}, 1.0f, {1920, 1080}},  // the reference itself
        {{2560, 1080}, 1.0f, {2560, 1080}},  // wider: the height limits, the canvas grows sideways
        {{960, 720}, 0.5f, {1920, 1440}},    // 4:3 at half size: the width limits, it grows upwards
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::to_string(r.screen.x) + "x" + std::to_string(r.screen.y));
        ui.SetScreenSize(r.screen);
        // The same elements are laid out again for each screen, so this also shows that a new
        // screen size alone is enough to move them.
        ui.Layout();
        EXPECT_FLOAT_EQ(canvas->scale(), r.scale);
        EXPECT_NEAR(canvas->size().x, r.canvasSize.x, 1e-2);
        EXPECT_NEAR(canvas->size().y, r.canvasSize.y, 1e-2);
        const glm::vec2 c = r.canvasSize;
        ExpectRect(panel->GetComponent<ui::UiRect>()->rect(),
                   {c.x / 2 - 400, c.y / 2 - 300, 800, 600}, "panel");
        ExpectRect(corner->GetComponent<ui::UiRect>()->rect(), {c.x - 120, 20, 100, 50}, "corner");
        ExpectRect(bar->GetComponent<ui::UiRect>()->rect(), {0, c.y - 80, c.x, 80}, "bar");
        // The child keeps 10 units from the panel's lower-left corner, so it moves with the panel
        // and not with the canvas: c.x / 2 - 400 + 10.
        ExpectRect(inPanel->GetComponent<ui::UiRect>()->rect(),
                   {c.x / 2 - 390, c.y / 2 - 290, 50, 50}, "child");
        // Screen rectangles are the canvas ones times the scale.
        const Rect& s = panel->GetComponent<ui::UiRect>()->screenRect();
        // On the 960x720 screen this is (960 - 400) * 0.5 = 280 and (720 - 300) * 0.5 = 210, with
        // a size of 400 by 300.
        ExpectRect(
            s, {(c.x / 2 - 400) * r.scale, (c.y / 2 - 300) * r.scale, 800 * r.scale, 600 * r.scale},
            "screen");
    }
}

TEST_F(LayoutTest, ScaleToFitKeepsTheReferenceAreaOnEveryScreen) {
    ui::Canvas* canvas = MakeCanvas();
    // A panel exactly the size of the reference resolution.
    Object* full =
        MakeElement(&canvas->object(), "Full", {0, 0}, {1920, 1080}, {0.5f, 0.5f}, {0.5f, 0.5f});
    // Both directions get to be the limiting one. On 1080x1920 the width limits: the scale is
    // 0.5625 and the panel 1080 by 607.5. On 2960x1440 the height limits: the scale is 1.333 and
    // the panel 2560 by 1440.
    const glm::ivec2 screens[] = {{1920, 1080}, {1080, 1920}, {2960, 1440},
                                  {800, 600},   {1024, 768},  {3840, 1600}};
    for (glm::ivec2 s : screens) {
        ui.SetScreenSize(s);
        ui.Layout();
        const Rect& r = full->GetComponent<ui::UiRect>()->screenRect();
        SCOPED_TRACE(std::to_string(s.x) + "x" + std::to_string(s.y));
        // In the direction that limits the scale the edge should be exactly 0, and rounding may
        // put it slightly below; the small margin allows for that.
        EXPECT_GE(r.x, -1e-3);
        EXPECT_GE(r.y, -1e-3);
        EXPECT_LE(r.x + r.width, s.x + 1e-3);
        EXPECT_LE(r.y + r.height, s.y + 1e-3);
        // It fills one of the two directions.
        EXPECT_TRUE(std::fabs(r.width - s.x) < 1e-2 || std::fabs(r.height - s.y) < 1e-2);
        // Holds because one scale serves both axes. Two separate scales could fill the screen and
        // still pass the checks above.
        EXPECT_NEAR(r.width / r.height, 1920.0f / 1080.0f, 1e-4) << "never stretched";
    }
}

TEST_F(LayoutTest, ScaleModes) {
    ui::Canvas* canvas = MakeCanvas();
    struct Row {
        ui::CanvasScaleMode mode;
        float match;
        glm::vec2 screen;
        float expected;
    };
    using M = ui::CanvasScaleMode;
    // The last row tells a geometric blend from a plain average. The ratios are 3840 / 1920 = 2
    // and 540 / 1080 = 0.5; half-way between them by factors is 1, while their average would be
    // 1.25.
    const Row rows[] = {
        {M::ConstantPixelSize, 0, {3840, 2160}, 1.0f},     // scaleFactor as set
        {M::ScaleToFit, 0, {3840, 1080}, 1.0f},            // height limits
        {M::MatchWidthOrHeight, 0, {3840, 1080}, 2.0f},    // width only
        {M::MatchWidthOrHeight, 1, {3840, 1080}, 1.0f},    // height only
        {M::MatchWidthOrHeight, 0.5f, {3840, 540}, 1.0f},  // 2x and 0.5x meet at 1x
    };
    for (const Row& r : rows) {
        canvas->scaleMode = r.mode;
        canvas->match = r.match;
        // The scale is asked for directly with a screen size, without a layout, so the rows depend
        // on nothing but the mode, the match value and that size.
        EXPECT_NEAR(canvas->ComputeScale(r.screen), r.expected, 1e-5);
    }
}

TEST_F(LayoutTest, ElementsWithoutARectTakeTheirParentsAndInactiveOnesAreSkipped) {
    ui::Canvas* canvas = MakeCanvas();
    Object* panel = MakeElement(&canvas->object(), "Panel", {100, 100}, {300, 200});
    Object* group = engine.CreateObject("Group", panel);  // no UiRect
    Object* inner = MakeElement(group, "Inner", {0, 0}, {0, 0});
    // Stretched with nothing added, so the element's rectangle is exactly that of whatever it
    // takes as its parent. Here that must be the panel, two levels up.
    inner->GetComponent<ui::UiRect>()->Stretch();
    auto* img = inner->AddComponent<ui::Image>();
    ui.Layout();
    // Compares the screen rectangle with canvas numbers, which works because the fixture's
    // starting screen gives a scale of 1.
    ExpectRect(inner->GetComponent<ui::UiRect>()->screenRect(), {100, 100, 300, 200},
               "inherits through the group");
    // Fatal, since the next line indexes the list. The panel and the group carry no graphic and so
    // add no item.
    ASSERT_EQ(ui.drawList().size(), 1u);
    EXPECT_EQ(ui.drawList()[0].graphic.get(), img);

    group->SetActive(false);
    ui.Layout();
    EXPECT_TRUE(ui.drawList().empty());
    // The group is shown again before the image is switched off, so that the second empty list can
    // be due to the image alone.
    group->SetActive(true);
    img->SetEnabled(false);
    ui.Layout();
    EXPECT_TRUE(ui.drawList().empty()) << "a switched-off image is not drawn";
}

TEST_F(LayoutTest, DrawOrderFollowsSortOrderThenHierarchy) {
    // Created first but sorted last, so a list in creation order would fail.
    ui::Canvas* top = MakeCanvas("Top", 5);
    ui::Canvas* bottom = MakeCanvas("Bottom", -1);
    auto* a = MakePanel(&top->object(), "A", {0, 0}, {10, 10});
    auto* b = MakePanel(&bottom->object(), "B", {0, 0}, {10, 10});
    auto* parent = MakePanel(&bottom->object(), "C", {0, 0}, {10, 10});
    auto* child = MakePanel(&parent->object(), "C1", {0, 0}, {10, 10});
    ui.Layout();
    std::vector<ui::Graphic*> order;
    for (auto& item : ui.drawList()) order.push_back(item.graphic.get());
    // The list runs from back to front: the canvas with the lower order (-1) first, siblings in
    // hierarchy order, and a parent before its children so that they are drawn over it.
    EXPECT_EQ(order, (std::vector<ui::Graphic*>{b, parent, child, a}));
}

TEST_F(LayoutTest, OverlayTransformsHoldScreenPoints) {
    ui::Canvas* canvas = MakeCanvas();
    ui.SetScreenSize({960, 540});  // scale 0.5
    Object* panel =
        MakeElement(&canvas->object(), "Panel", {200, 100}, {400, 200}, {0, 0}, {0.5f, 0.5f});
    Object* child = MakeElement(panel, "Child", {0, 0}, {10, 10}, {1, 1}, {0.5f, 0.5f});
    ui.Layout();
    // Pivots, in screen points: the panel's centre at (400, 200)/2, the child at the panel's
    // corner.
    glm::vec3 p = panel->transform().position();
    // The panel's pivot is at (200, 100) in canvas units and the scale is 0.5, so it lands on
    // (100, 50).
    EXPECT_NEAR(p.x, 100, 1e-3);
    EXPECT_NEAR(p.y, 50, 1e-3);
    glm::vec3 c = child->transform().position();
    // The child is anchored to the panel's top-right corner. The panel reaches from (0, 0) to
    // (400, 200) in canvas units, and half of that corner is (200, 100).
    EXPECT_NEAR(c.x, 200, 1e-3);
    EXPECT_NEAR(c.y, 100, 1e-3);
    // Laying out again without changes leaves the transforms alone.
    uint64_t version = child->transform().version();
    ui.Layout();
    // The version is compared because the position would look the same even if the second layout
    // had touched the transform again.
    EXPECT_EQ(child->transform().version(), version);
}

// What Submit hands the overlay is BuildBatches' triangles flipped to y down, frame after frame,
// whatever changed in between: texts and images keep their vertices between frames and must
// notice.
TEST_F(LayoutTest, SubmittedVerticesFollowEveryChangeOfAText) {
    ui::Canvas* canvas = MakeCanvas();
    Object* panel = MakeElement(&canvas->object(), "Panel", {100, 100}, {600, 200});
    panel->AddComponent<ui::Image>();
    Object* label = MakeElement(panel, "Label", {10, 10}, {500, 120});
    auto* text = label->AddComponent<ui::Text>();
    text->text = "Lap 1/3";
    text->fontSize = 40;
    // A later sibling of the label, so its vertices follow the text's. When the text gains, loses
    // or hides glyphs, this image's vertices land elsewhere in the overlay although the image
    // itself did not change.
    auto* after = MakeElement(panel, "After", {0, 0}, {50, 50})->AddComponent<ui::Image>();
    std::vector<uint8_t> pixels(4 * 8 * 4, 200);
    auto tex = Texture::FromPixels(4, 8, pixels.data());

    struct Step {
        const char* what;
        std::function<void()> change;
    };
    // The changes add up. "Filled more" needs the horizontal fill set before it, and "radial"
    // starts from the amount of 0.75 and the right-hand origin. Moving or removing a step
    // therefore changes what the later ones test.
    const Step steps[] = {
        {"first frame", [] {}},
        {"nothing changed", [] {}},
        {"the string", [&] { text->text = "Lap 2/3"; }},
        {"the colour", [&] { text->color = Color(1, 0, 0, 1); }},
        {"the tint", [&] { text->tint = Color(0.5f, 0.5f, 0.5f, 1); }},
        {"moved by whole pixels",
         [&] {
             label->GetComponent<ui::UiRect>()->Place({0, 0}, {30, 20}, {500, 120});
         }},
        {"moved within a pixel",
         [&] {
             // Differs from the step before by fractions of a unit, so code that compared
             // positions cut to whole numbers would take the text for unmoved.
             label->GetComponent<ui::UiRect>()->Place({0, 0}, {30.5f, 20.25f}, {500, 120});
         }},
        {"the font size", [&] { text->fontSize = 30; }},
        {"the alignment", [&] { text->alignment = ui::TextAnchor::MiddleCenter; }},
        {"the screen height",
         [&] {
             // The width still limits the scale at 1920 / 1920 = 1, so the canvas scale gives no
             // hint of a change. The flipped positions do change: a vertex at y = 100 goes to 1200
             // - 100 = 1100, where a height of 1080 gives 980.
             ui.SetScreenSize({1920, 1200});
         }},
        {"emptied", [&] { text->text.clear(); }},
        {"text again", [&] { text->text = "Best 0:41.20"; }},
        {"hidden", [&] { text->SetEnabled(false); }},
        {"shown", [&] { text->SetEnabled(true); }},
        {"the image after it", [&] { after->color = Color(0, 0, 1, 1); }},
        // Images keep their vertices too.
        {"the image's tint", [&] { after->tint = Color(0.5f, 1, 1, 1); }},
        {"the image moved",
         [&] {
             after->object().GetComponent<ui::UiRect>()->Place({0, 0}, {5, 5}, {50, 50});
         }},
        {"the image resized",
         [&] {
             // Same position as in the step before, so the size alone tells that the kept vertices
             // are out of date.
             after->object().GetComponent<ui::UiRect>()->Place({0, 0}, {5, 5}, {80, 40});
         }},
        {"a sprite", [&] { after->sprite = Sprite::Whole(tex); }},
        {"another part of the texture",
         [&] { after->sprite = std::make_shared<Sprite>(tex, glm::vec4(0, 0, 2, 4)); }},
        {"the proportions kept", [&] { after->preserveAspect = true; }},
        {"filled in part",
         [&] {
             after->fillMethod = ui::FillMethod::Horizontal;
             after->SetFillAmount(0.5f);
         }},
        {"filled more", [&] { after->SetFillAmount(0.75f); }},
        {"filled from the other side", [&] { after->fillOrigin = ui::FillOrigin::Right; }},
        {"radial", [&] { after->fillMethod = ui::FillMethod::Radial360; }},
        {"radial the other way", [&] { after->fillClockwise = false; }},
        {"no sprite", [&] { after->sprite = nullptr; }},
        {"the image hidden", [&] { after->SetEnabled(false); }},
    };
    for (const Step& step : steps) {
        step.change();
        engine.RunFrame(1.0 / 60);  // a frame's layout
        Overlay& overlay = Overlay::Of(engine);
        // Empties the overlay so that its vertices come from the Submit below and not also from
        // earlier frames.
        overlay.Clear();
        ui.Layout();
        ui.Submit();
        // Read again for each step because one of them changes the screen's height, and the flip
        // depends on it.
        const float height = static_cast<float>(ui.screenSize().y);
        std::vector<OverlayVertex> expected;
        for (const auto& batch : ui.BuildBatches()) {
            for (const ui::UiVertex& v : batch.triangles)
                expected.push_back({{v.position.x, height - v.position.y}, v.uv, v.color});
        }
        std::span<const OverlayVertex> got = overlay.vertices();
        // Fatal, since the loop uses one index for both lists.
        ASSERT_EQ(got.size(), expected.size()) << step.what;
        for (size_t i = 0; i < got.size(); ++i) {
            // Exact comparison, without a tolerance: keeping vertices must not alter them by even
            // a rounding error.
            ASSERT_EQ(got[i].position, expected[i].position) << step.what << ", vertex " << i;
            ASSERT_EQ(got[i].uv, expected[i].uv) << step.what << ", vertex " << i;
            ASSERT_EQ(got[i].color, expected[i].color) << step.what << ", vertex " << i;
        }
        // The text's glyphs (6 vertices each) lie between the panel and the last image.
        const size_t glyphVertices = text->isActiveAndEnabled() && !text->text.empty() ? 6 : 0;
        // The panel's image gives 6 vertices and the one after the text at least 6 more while it
        // is shown.
        const size_t imageVertices = after->isActiveAndEnabled() ? 12 : 6;
        // Guards against two empty lists, which would pass the comparison above. It is a lower
        // bound because longer texts and partly filled images may need more.
        EXPECT_GE(got.size(), imageVertices + glyphVertices) << step.what;
    }
}

// A canvas in which nothing changed keeps its last layout; every change that moves, sizes, shows,
// hides, adds, removes or reorders an element, or changes the screen, is laid out again. After each
// change the kept layout must equal one worked out from nothing.
TEST_F(LayoutTest, AKeptLayoutFollowsEveryChangeThatShapesIt) {
    ui::Canvas* canvas = MakeCanvas("Canvas", 3);
    Object* panel = MakeElement(&canvas->object(), "Panel", {100, 100}, {600, 300});
    panel->AddComponent<ui::Image>();
    Object* label = MakeElement(panel, "Label", {10, 10}, {400, 80});
    auto* text = label->AddComponent<ui::Text>();
    text->text = "Time 0:41.20";
    text->fontSize = 40;
    Object* icon = MakeElement(panel, "Icon", {450, 10}, {60, 60}, {0, 0}, {0.5f, 0.5f});
    icon->AddComponent<ui::Image>();
    // Follows the screen's top-right corner.
    MakePanel(&canvas->object(), "Corner", {-10, -10}, {50, 50})
        ->object()
        .GetComponent<ui::UiRect>()
        ->Place({1, 1}, {-10, -10}, {50, 50});
    Object* hidden = MakeElement(&canvas->object(), "Hidden", {0, 0}, {200, 100});
    hidden->AddComponent<ui::Image>();
    // Hidden before the first layout, so the step that shows it meets an element for which nothing
    // has been kept yet.
    hidden->SetActive(false);
    Object* nestedObject = MakeElement(panel, "Nested", {0, 200}, {100, 50});
    // A canvas inside another one's hierarchy: it can be switched off or sorted apart without any
    // change to the elements around it.
    auto* nested = nestedObject->AddComponent<ui::Canvas>();
    MakePanel(nestedObject, "InNested", {0, 0}, {20, 20});
    ui::Canvas* other = MakeCanvas("Other", 1);
    MakePanel(&other->object(), "Back", {0, 0}, {1920, 1080});
    Camera* camera = engine.CreateObject("Camera")->AddComponent<Camera>();

    // These pointers are taken once and used by the steps below. The label is destroyed in one of
    // them, so steps that use its rectangle, text or object have to stay ahead of that one.
    ui::UiRect* labelRect = label->GetComponent<ui::UiRect>();
    ui::UiRect* panelRect = panel->GetComponent<ui::UiRect>();
    ui::UiRect* iconRect = icon->GetComponent<ui::UiRect>();
    struct Step {
        const char* what;
        std::function<void()> change;
    };
    const Step steps[] = {
        {"nothing changed", [] {}},
        {"the text", [&] { text->text = "Time 1:02.03"; }},
        {"a position", [&] { labelRect->anchoredPosition += glm::vec2(25, -5); }},
        {"a size",
         [&] {
             labelRect->sizeDelta = {300, 60};
         }},
        {"the parent's size",
         [&] {
             panelRect->sizeDelta = {800, 400};
         }},
        {"an anchor",
         [&] {
             // For this one step the minimum anchor (0.5) lies beyond the maximum (0), until the
             // next step raises the maximum to 1. That is fine here, as the test compares two
             // layouts with each other and not with a sensible size.
             iconRect->anchorMin = {0.5f, 0.5f};
         }},
        {"the other anchor",
         [&] {
             iconRect->anchorMax = {1, 1};
         }},
        {"a pivot",
         [&] {
             iconRect->pivot = {1, 1};
         }},
        {"stretched", [&] { labelRect->Stretch(); }},
        {"an object shown", [&] { hidden->SetActive(true); }},
        {"an object hidden", [&] { label->SetActive(false); }},
        {"shown again", [&] { label->SetActive(true); }},
        {"a graphic switched off", [&] { icon->GetComponent<ui::Image>()->SetEnabled(false); }},
        {"a graphic switched on", [&] { icon->GetComponent<ui::Image>()->SetEnabled(true); }},
        {"a nested canvas switched off", [&] { nested->SetEnabled(false); }},
        {"a nested canvas switched on", [&] { nested->SetEnabled(true); }},
        {"a nested canvas sorted apart",
         [&] {
             nested->overrideSorting = true;
             nested->sortOrder = 9;
         }},
        {"its sort order", [&] { nested->sortOrder = -2; }},
        {"the canvas's sort order", [&] { canvas->sortOrder = 0; }},
        {"the screen size",
         [&] {
             ui.SetScreenSize({1280, 720});
         }},
        {"the scaling", [&] { canvas->scaleMode = ui::CanvasScaleMode::ConstantPixelSize; }},
        {"the screen size at a fixed scale",
         [&] {
             // The first canvas no longer takes its scale from the screen, so its size is what
             // changes. The panel held to its top-right corner has to move by 1920 - 1280 = 640
             // and 1200 - 720 = 480.
             ui.SetScreenSize({1920, 1200});
         }},
        {"siblings reordered", [&] { icon->SetSiblingIndex(0); }},
        {"an element added",
         [&] {
             MakePanel(panel, "Added", {5, 5}, {30, 30});
         }},
        {"a component added", [&] { hidden->AddComponent<ui::Text>()->text = "New"; }},
        {"moved to another parent", [&] { icon->SetParent(&other->object(), false); }},
        {"an element destroyed", [&] { engine.Destroy(label); }},
        // The canvases themselves: the draw list of the last layout must not be reused.
        {"the other canvas switched off", [&] { other->SetEnabled(false); }},
        {"the other canvas switched on", [&] { other->SetEnabled(true); }},
        {"the other canvas drawn on top", [&] { other->sortOrder = 7; }},
        {"the other canvas drawn for a camera",
         [&] {
             other->renderMode = ui::CanvasRenderMode::ScreenSpaceCamera;
             other->worldCamera = camera;
         }},
        {"the camera canvas switched off", [&] { other->SetEnabled(false); }},
        {"the camera canvas switched on", [&] { other->SetEnabled(true); }},
        {"the other canvas back on the screen",
         [&] { other->renderMode = ui::CanvasRenderMode::ScreenSpaceOverlay; }},
        {"a canvas added",
         [&] {
             // By now the first canvas has order 0 and the other one 7, so order 2 puts the new
             // canvas between them instead of at an end of the list.
             MakePanel(&MakeCanvas("Third", 2)->object(), "Front", {0, 0}, {9, 9});
         }},
        {"the other canvas's object hidden", [&] { other->object().SetActive(false); }},
        {"nothing changed at the end", [] {}},
    };
    // Holds copies, because the draw list is worked out anew before the two results are compared.
    // The pointer serves as an identity and is not followed.
    struct Laid {
        const ui::Graphic* graphic;
        Rect screenRect;
        int order;
    };
    auto drawn = [&] {
        std::vector<Laid> out;
        for (const ui::UiDrawItem& item : ui.drawList())
            out.push_back({item.graphic.get(), item.screenRect, item.order});
        return out;
    };
    // Covers elements that draw nothing and so never reach the draw list, such as the nested
    // canvas's own object. Inactive ones are left out because a layout skips them and their
    // rectangles may be old. The scene does not change between the two calls for a step, so the
    // entries can be compared by place.
    auto rects = [&] {
        std::vector<Rect> out;
        engine.ForEachComponent([&](Component& c) {
            if (auto* r = dynamic_cast<ui::UiRect*>(&c); r && r->isActiveAndEnabled())
                out.push_back(r->screenRect());
        });
        return out;
    };
    // Lays out the scene before the first step, so that "nothing changed" has a layout to keep.
    engine.RunFrame(1.0 / 60);
    for (const Step& step : steps) {
        step.change();
        engine.RunFrame(1.0 / 60);  // lays out, keeping what did not change
        const std::vector<Laid> kept = drawn();
        const std::vector<Rect> keptRects = rects();
        // Drops what was kept, so the next Layout has to work out the whole scene. That result is
        // also what the following step starts from, so one step's mistake does not spread into the
        // next.
        ui.ForgetKeptLayouts();
        ui.Layout();
        const std::vector<Laid> fresh = drawn();
        ASSERT_EQ(kept.size(), fresh.size()) << step.what;
        for (size_t i = 0; i < kept.size(); ++i) {
            EXPECT_EQ(kept[i].graphic, fresh[i].graphic) << step.what << ", item " << i;
            // Exact, as both ways should run the same arithmetic on the same input. A difference
            // means that something out of date was kept.
            EXPECT_EQ(kept[i].screenRect, fresh[i].screenRect) << step.what << ", item " << i;
            EXPECT_EQ(kept[i].order, fresh[i].order) << step.what << ", item " << i;
        }
        EXPECT_EQ(keptRects, rects()) << step.what << ": element rectangles";
    }
}

}  // namespace
}  // namespace sl::test
