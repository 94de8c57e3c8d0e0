#pragma once
// Triangles of UI graphics, in screen points (pixels, bottom-left origin). Plain functions, so
// that the shapes (fills especially) can be checked without drawing.
#include <vector>

#include <glm/vec2.hpp>

#include <engine/core/Color.h>
#include <engine/ui/UiRect.h>

namespace sl::ui {

struct UiVertex {
    glm::vec2 position;  // screen point
    glm::vec2 uv;        // texture uv, v = 0 at the texture's top row
    Color color;
};

// A triangle list.
using UiTriangles = std::vector<UiVertex>;

enum class FillMethod { None, Horizontal, Vertical, Radial360 };
// Where a fill starts: Horizontal uses Left or Right, Vertical Bottom or Top; a radial fill
// starts at that edge's middle and turns from there.
enum class FillOrigin { Bottom, Right, Top, Left };

// The texture area a rectangle shows: uvMin at its top-left corner, uvMax at its bottom-right.
struct UvRect {
    glm::vec2 uvMin{0.0f, 0.0f};
    glm::vec2 uvMax{1.0f, 1.0f};
};

Color Multiply(const Color& a, const Color& b);

// Two triangles covering `rect`.
void AppendQuad(UiTriangles& out, const Rect& rect, const UvRect& uv, const Color& color);

// The part of `rect` that a fill of `amount` (clamped to 0..1) shows. Horizontal and vertical fills
// cut the rectangle (and its uvs) at `amount`; a radial fill is a pie slice about the centre,
// `amount` of a full turn, measured in the rectangle's own proportions (an eighth of a turn from
// an edge's middle reaches a corner of any rectangle). Clockwise is as seen on the screen.
// Nothing is added at 0.
void AppendFilled(UiTriangles& out, const Rect& rect, const UvRect& uv, const Color& color,
                  FillMethod method, FillOrigin origin, float amount, bool clockwise);

// The largest rectangle of the given aspect (width / height) centred in `rect`.
Rect FitAspect(const Rect& rect, float aspect);

// Total area of the triangles (for tests and checks).
float TriangleArea(const UiTriangles& triangles);

}  // namespace sl::ui
