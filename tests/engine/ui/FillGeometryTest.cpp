/*
 * Checks the geometry behind filled images, along with the clamping of the fill amount, aspect
 * fitting and tinting. The fill tests cut one fixed rectangle through Fill, then reduce the
 * triangles to a bounding box and an area and compare these with values worked out by hand. Box
 * and area together pin the shape down without fixing how a radial slice is split into triangles.
 * Positions have y growing upwards while v grows downwards, which the texture checks depend on. No
 * engine or canvas is needed: the images are plain local objects.
 */
#include <cmath>

#include <gtest/gtest.h>

#include <glm/common.hpp>

#include <engine/ui/Image.h>
#include <engine/ui/UiGeometry.h>

namespace sl::test {
namespace {

using ui::FillMethod;
using ui::FillOrigin;
using ui::Rect;
using ui::UiTriangles;

// Away from the origin and twice as wide as high, so a forgotten offset or swapped axes change the
// result. It spans x 100 to 300 and y 50 to 150, with its centre at (200, 100).
const Rect kRect{100, 50, 200, 100};
const ui::UvRect kUv{{0, 0}, {1, 1}};

// Starts inside out so that the first vertex replaces both ends. An empty list leaves it that way,
// with min above max, so check that there are triangles before trusting the box.
struct Bounds {
    glm::vec2 min{1e9f}, max{-1e9f};
};
Bounds BoundsOf(const UiTriangles& t) {
    Bounds b;
    for (auto& v : t) {
        b.min = glm::min(b.min, v.position);
        b.max = glm::max(b.max, v.position);
    }
    return b;
}

// Starts from an empty list on each call, because AppendFilled adds to what it is given. Linear
// fills leave clockwise at its default.
UiTriangles Fill(FillMethod m, FillOrigin o, float amount, bool clockwise = true) {
    UiTriangles t;
    ui::AppendFilled(t, kRect, kUv, Color::White(), m, o, amount, clockwise);
    return t;
}

TEST(FillGeometryTest, LinearFillsCutTheRectangleAndItsUvs) {
    struct Row {
        FillMethod method;
        FillOrigin origin;
        float amount;
        Rect covered;  // the part drawn
    };
    // The far origins move the start of the part drawn: a quarter from the right is 200 × 0.25 =
    // 50 wide and starts at 300 - 50 = 250; 0.3 from the top is 30 high and starts at 150 - 30 =
    // 120.
    const Row rows[] = {
        {FillMethod::Horizontal, FillOrigin::Left, 0.5f, {100, 50, 100, 100}},
        {FillMethod::Horizontal, FillOrigin::Left, 0.25f, {100, 50, 50, 100}},
        {FillMethod::Horizontal, FillOrigin::Right, 0.25f, {250, 50, 50, 100}},
        {FillMethod::Horizontal, FillOrigin::Left, 1.0f, {100, 50, 200, 100}},
        {FillMethod::Vertical, FillOrigin::Bottom, 0.3f, {100, 50, 200, 30}},
        {FillMethod::Vertical, FillOrigin::Top, 0.3f, {100, 120, 200, 30}},
    };
    for (const Row& r : rows) {
        UiTriangles t = Fill(r.method, r.origin, r.amount);
        // Two separate triangles of three vertices, whatever the amount.
        ASSERT_EQ(t.size(), 6u);
        Bounds b = BoundsOf(t);
        EXPECT_NEAR(b.min.x, r.covered.x, 1e-3);
        EXPECT_NEAR(b.min.y, r.covered.y, 1e-3);
        EXPECT_NEAR(b.max.x, r.covered.x + r.covered.width, 1e-3);
        EXPECT_NEAR(b.max.y, r.covered.y + r.covered.height, 1e-3);
        // The box alone would also fit two triangles that overlap or leave a gap; the area rules
        // that out.
        EXPECT_NEAR(ui::TriangleArea(t), r.covered.width * r.covered.height, 1e-2);
        // The texture is cut with the rectangle, not squeezed into it.
        for (auto& v : t) {
            // For the quarter from the right, the left edge at x = 250 must have u = 150 / 200 =
            // 0.75; a squeezed texture would start again at 0 there.
            EXPECT_NEAR(v.uv.x, (v.position.x - kRect.x) / kRect.width, 1e-5);
            EXPECT_NEAR(v.uv.y, 1.0f - (v.position.y - kRect.y) / kRect.height, 1e-5)
                << "v = 0 is the top";
        }
    }
}

TEST(FillGeometryTest, NothingAtZeroAndEverythingAtOne) {
    for (FillMethod m : {FillMethod::Horizontal, FillMethod::Vertical, FillMethod::Radial360}) {
        // Bottom is passed to the horizontal fill too, since at nothing and at everything the
        // starting side makes no difference.
        EXPECT_TRUE(Fill(m, FillOrigin::Bottom, 0.0f).empty());
        EXPECT_TRUE(Fill(m, FillOrigin::Bottom, -3.0f).empty());
        // NaN fails every ordered comparison, so a plain "amount <= 0" test would let it through
        // to the geometry.
        EXPECT_TRUE(Fill(m, FillOrigin::Bottom, std::nanf("")).empty());
        EXPECT_NEAR(ui::TriangleArea(Fill(m, FillOrigin::Bottom, 1.0f)), 200 * 100, 1e-2);
        EXPECT_NEAR(ui::TriangleArea(Fill(m, FillOrigin::Bottom, 7.0f)), 200 * 100, 1e-2);
    }
}

// Area of a radial fill as a share of the rectangle, computed independently: in the unit square's
// own proportions a slice from the bottom middle covers tan(angle)/8 of it for the first 45°.
TEST(FillGeometryTest, RadialSliceAreasAndSides) {
    struct Row {
        const char* what;
        FillOrigin origin;
        float amount;
        bool clockwise;
        float share;  // of the rectangle's area
        int side;     // -1 left of the centre, +1 right of it, 0 not checked
    };
    // A tenth of a turn is 36°. In a unit square the slice is a triangle of height 0.5 and base
    // 0.5 × tan(36°), so its area is tan(36°) / 8 ≈ 0.091: the amount is a share of the angle, not
    // of the area. At 45° the same formula gives exactly 0.125.
    const float tan36 = std::tan(36.0f * 3.14159265f / 180.0f);
    const Row rows[] = {
        {"a tenth, inside the first corner", FillOrigin::Bottom, 0.1f, true, tan36 / 8.0f, 0},
        {"an eighth reaches the corner", FillOrigin::Bottom, 0.125f, true, 0.125f, -1},
        {"a quarter clockwise is the bottom-left quarter", FillOrigin::Bottom, 0.25f, true, 0.25f,
         -1},
        {"a quarter the other way is the bottom-right quarter", FillOrigin::Bottom, 0.25f, false,
         0.25f, 1},
        {"half clockwise from the bottom is the left half", FillOrigin::Bottom, 0.5f, true, 0.5f,
         -1},
        {"half from the right, counter-clockwise, is the top half", FillOrigin::Right, 0.5f, false,
         0.5f, 0},
        {"half clockwise from the left is the top half", FillOrigin::Left, 0.5f, true, 0.5f, 0},
        {"three quarters", FillOrigin::Top, 0.75f, true, 0.75f, 0},
        {"nearly all", FillOrigin::Bottom, 0.999f, true, 0.999f, 0},
    };
    const glm::vec2 centre = kRect.center();
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        UiTriangles t = Fill(FillMethod::Radial360, r.origin, r.amount, r.clockwise);
        // Stops an empty fill from reaching BoundsOf, whose inverted box would satisfy the side
        // checks.
        ASSERT_FALSE(t.empty());
        // The tolerance leaves room for the last row, where the missing 0.36° takes about 0.0008
        // of the area rather than 0.001.
        EXPECT_NEAR(ui::TriangleArea(t) / (kRect.width * kRect.height), r.share, 2e-3);
        Bounds b = BoundsOf(t);
        // Clockwise from the bottom moves as a clock hand does from six towards nine, hence to the
        // left.
        if (r.side == -1) {
            EXPECT_LE(b.max.x, centre.x + 1e-3);
        }
        if (r.side == 1) {
            EXPECT_GE(b.min.x, centre.x - 1e-3);
        }
        // Nothing leaves the rectangle.
        EXPECT_GE(b.min.x, kRect.x - 1e-3);
        EXPECT_GE(b.min.y, kRect.y - 1e-3);
        EXPECT_LE(b.max.x, kRect.x + kRect.width + 1e-3);
        EXPECT_LE(b.max.y, kRect.y + kRect.height + 1e-3);
    }
    // Half from the left going clockwise on screen passes the top: everything is above the centre.
    EXPECT_GE(BoundsOf(Fill(FillMethod::Radial360, FillOrigin::Left, 0.5f, true)).min.y,
              centre.y - 1e-3);
    // Half from the right going counter-clockwise also passes the top.
    EXPECT_GE(BoundsOf(Fill(FillMethod::Radial360, FillOrigin::Right, 0.5f, false)).min.y,
              centre.y - 1e-3);
}

TEST(FillGeometryTest, RadialAreaGrowsWithTheAmount) {
    float last = 0.0f;
    for (int i = 1; i <= 100; ++i) {
        float area = ui::TriangleArea(Fill(FillMethod::Radial360, FillOrigin::Top, i / 100.0f));
        // Strictly greater, so a step that adds nothing fails as well. The corners lie at 12.5,
        // 37.5, 62.5 and 87.5 steps, so each is crossed between two amounts.
        EXPECT_GT(area, last) << i;
        last = area;
    }
}

TEST(FillGeometryTest, FillAmountIsHeldWithinZeroAndOne) {
    struct Row {
        float set, read;
    };
    const Row rows[] = {
        {0.5f, 0.5f}, {-1.0f, 0.0f}, {2.0f, 1.0f}, {std::nanf(""), 0.0f}, {INFINITY, 1.0f}};
    ui::Image image;
    for (const Row& r : rows) {
        image.SetFillAmount(r.set);
        EXPECT_EQ(image.fillAmount(), r.read) << r.set;
    }
    // The loading bar of the splash screen adds to whatever the fill is.
    image.SetFillAmount(0.0f);
    // Six steps reach about 0.996 and the seventh would pass 1, so the exact comparison below
    // holds only because the setter clamps.
    for (int i = 0; i < 7; ++i) image.SetFillAmount(image.fillAmount() + 0.166f);
    EXPECT_EQ(image.fillAmount(), 1.0f);
}

TEST(FillGeometryTest, PreserveAspectCentresTheLargestFit) {
    // Height is the limit here: 100 × 2 = 200 wide, leaving (400 - 200) / 2 = 100 on each side. In
    // the tall case width is the limit: 100 / 2 = 50 high, with 175 below and above.
    Rect r = ui::FitAspect({0, 0, 400, 100}, 2.0f);
    EXPECT_EQ(r, (Rect{100, 0, 200, 100}));
    r = ui::FitAspect({0, 0, 100, 400}, 2.0f);
    EXPECT_EQ(r, (Rect{0, 175, 100, 50}));
}

TEST(FillGeometryTest, ImageTintMultipliesItsColour) {
    ui::Image image;
    image.color = {1.0f, 0.5f, 0.25f, 1.0f};
    image.tint = {0.5f, 0.5f, 1.0f, 0.5f};
    UiTriangles t;
    image.Build(kRect, 1.0f, t);
    ASSERT_EQ(t.size(), 6u);
    // Multiplied channel by channel, alpha included: 0.5 × 0.5 = 0.25 for green and 1 × 0.5 for
    // alpha. These values are exact in binary, so no tolerance is needed.
    EXPECT_EQ(t[0].color, (Color{0.5f, 0.25f, 0.25f, 0.5f}));
    EXPECT_EQ(image.color, (Color{1.0f, 0.5f, 0.25f, 1.0f})) << "the colour itself is left alone";
}

}  // namespace
}  // namespace sl::test
