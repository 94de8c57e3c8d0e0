/*
 * Turns rectangles into triangle lists for drawing: whole quads, straight cuts and pie slices,
 * each appended to a list the caller owns. The shapes are worked out in parts 0..1 of the
 * rectangle, and At turns such a part into a screen point with its uv, so position and texture are
 * cut at the same place. Empty rectangles add nothing. The functions share no state and can be
 * called in any order.
 */
#include <engine/ui/UiGeometry.h>

#include <algorithm>
#include <cmath>

namespace sl::ui {
namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kTwoPi = 2.0f * kPi;

// A point of the rectangle given as parts of it (s right, t up), with its uv.
UiVertex At(const Rect& r, const UvRect& uv, float s, float t, const Color& c) {
    UiVertex v;
    // s and t are not clamped here; callers keep them within 0..1.
    v.position = {r.x + s * r.width, r.y + t * r.height};
    // uvMin is the top-left corner: t = 1 is the top.
    v.uv = {uv.uvMin.x + s * (uv.uvMax.x - uv.uvMin.x), uv.uvMax.y + t * (uv.uvMin.y - uv.uvMax.y)};
    v.color = c;
    return v;
}

// Corners run bottom-left, bottom-right, top-right, top-left, which gives two counter-clockwise
// triangles with y up.
void AppendPart(UiTriangles& out, const Rect& r, const UvRect& uv, const Color& c, float s0,
                float t0, float s1, float t1) {
    UiVertex a = At(r, uv, s0, t0, c), b = At(r, uv, s1, t0, c), d = At(r, uv, s1, t1, c),
             e = At(r, uv, s0, t1, c);
    out.insert(out.end(), {a, b, d, a, d, e});
}

// The point where a ray from the centre at `angle` leaves the square [-1, 1]², as parts 0..1.
glm::vec2 SquareEdge(float angle) {
    float c = std::cos(angle), s = std::sin(angle);
    // Dividing by the larger of the two pushes the point out to the edge; it can't be zero, as
    // sine and cosine never vanish together. 30° gives (1, 0.79), 45° the corner (1, 1).
    float m = std::max(std::fabs(c), std::fabs(s));
    return {0.5f + 0.5f * c / m, 0.5f + 0.5f * s / m};
}

// Angles grow counter-clockwise from the right edge's middle.
float StartAngle(FillOrigin origin) {
    switch (origin) {
        case FillOrigin::Bottom:
            return -0.5f * kPi;
        case FillOrigin::Right:
            return 0.0f;
        case FillOrigin::Top:
            return 0.5f * kPi;
        case FillOrigin::Left:
            return kPi;
    }
    return 0.0f;
}

}  // namespace

Color Multiply(const Color& a, const Color& b) {
    return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

void AppendQuad(UiTriangles& out, const Rect& rect, const UvRect& uv, const Color& color) {
    if (rect.empty())
        return;
    AppendPart(out, rect, uv, color, 0, 0, 1, 1);
}

void AppendFilled(UiTriangles& out, const Rect& rect, const UvRect& uv, const Color& color,
                  FillMethod method, FillOrigin origin, float amount, bool clockwise) {
    if (rect.empty())
        return;
    // Written as a negation so that NaN, which fails every comparison, leaves here too.
    if (!(amount > 0.0f))
        return;  // also NaN
    amount = std::min(amount, 1.0f);
    switch (method) {
        case FillMethod::None:
            AppendQuad(out, rect, uv, color);
            return;
        case FillMethod::Horizontal:
            // Any origin but Right fills from the left; likewise any but Top fills a vertical one
            // from the bottom.
            if (origin == FillOrigin::Right)
                AppendPart(out, rect, uv, color, 1.0f - amount, 0, 1, 1);
            else
                AppendPart(out, rect, uv, color, 0, 0, amount, 1);
            return;
        case FillMethod::Vertical:
            if (origin == FillOrigin::Top)
                AppendPart(out, rect, uv, color, 0, 1.0f - amount, 1, 1);
            else
                AppendPart(out, rect, uv, color, 0, 0, 1, amount);
            return;
        case FillMethod::Radial360: {
            if (amount >= 1.0f) {
                AppendQuad(out, rect, uv, color);
                return;
            }
            // Walk the square's edge from the start, stopping at every corner passed, and fan
            // triangles out from the centre.
            const float dir = clockwise ? -1.0f : 1.0f;
            // Top, clockwise, amount 0.25: from 90° with 90° to go, the first step reaches the
            // corner at 45°, the second ends at 0°. That makes two triangles, the top right
            // quarter.
            float angle = StartAngle(origin);
            float remaining = amount * kTwoPi;
            UiVertex centre = At(rect, uv, 0.5f, 0.5f, color);
            glm::vec2 p = SquareEdge(angle);
            UiVertex prev = At(rect, uv, p.x, p.y, color);
            while (remaining > 1e-6f) {
                // Corners sit at odd multiples of 45°.
                float k = (angle - kPi * 0.25f) / (kPi * 0.5f);
                // Ceil minus one and floor plus one give the next corner strictly ahead, even when
                // k is whole because the walk stands on a corner.
                float nextK = clockwise ? std::ceil(k) - 1.0f : std::floor(k) + 1.0f;
                float toCorner = std::fabs(kPi * 0.25f + nextK * kPi * 0.5f - angle);
                // Rounding can leave the angle a hair before the corner just reached; the next
                // real one is then a quarter turn on.
                if (toCorner < 1e-6f)
                    toCorner = kPi * 0.5f;
                float step = std::min(toCorner, remaining);
                angle += dir * step;
                remaining -= step;
                p = SquareEdge(angle);
                UiVertex next = At(rect, uv, p.x, p.y, color);
                out.insert(out.end(), {centre, prev, next});
                prev = next;
            }
            return;
        }
    }
}

Rect FitAspect(const Rect& rect, float aspect) {
    if (!(aspect > 0.0f) || rect.empty())
        return rect;
    float w = rect.width, h = rect.height;
    // The side that is too long shrinks: 200x100 at aspect 1 becomes 100x100, moved 50 to the
    // right.
    if (w / h > aspect)
        w = h * aspect;
    else
        h = w / aspect;
    return {rect.x + (rect.width - w) * 0.5f, rect.y + (rect.height - h) * 0.5f, w, h};
}

float TriangleArea(const UiTriangles& t) {
    float area = 0.0f;
    for (size_t i = 0; i + 2 < t.size(); i += 3) {
        glm::vec2 a = t[i].position, b = t[i + 1].position, c = t[i + 2].position;
        // The absolute value counts both windings, since clockwise fans wind the other way;
        // overlapping triangles count twice.
        area += 0.5f * std::fabs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y));
    }
    return area;
}

}  // namespace sl::ui
