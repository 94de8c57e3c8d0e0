#pragma once
// The layout of one UI element: where its rectangle sits inside its parent's rectangle.
//
// Units are canvas units (reference pixels; see Canvas), x right and y up, like screen points.
// anchorMin/anchorMax are parts (0..1) of the parent's rectangle, (0, 0) its bottom-left corner:
// equal anchors pin the element to one point, different anchors stretch it with the parent.
// The element's rectangle is the anchor rectangle grown by sizeDelta, placed so that its pivot
// (0..1 of its own rectangle) sits anchoredPosition away from the pivot's point of the anchor
// rectangle. offsetMin/offsetMax are the same thing said as edge distances: the rectangle's
// bottom-left and top-right corners measured from the anchor rectangle's corners.
//
// An element without a UiRect takes its parent's rectangle. A canvas's own rectangle is the
// whole canvas, whatever its UiRect says.
#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include <engine/core/Component.h>

namespace sl::ui {

// x, y of the bottom-left corner, then width and height.
struct Rect {
    float x = 0, y = 0, width = 0, height = 0;

    glm::vec2 min() const { return {x, y}; }
    glm::vec2 max() const { return {x + width, y + height}; }
    glm::vec2 size() const { return {width, height}; }
    glm::vec2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    // Edges count as inside on the low side only, so two touching rectangles never share a point.
    bool Contains(glm::vec2 p) const {
        return p.x >= x && p.y >= y && p.x < x + width && p.y < y + height;
    }
    bool empty() const { return !(width > 0.0f && height > 0.0f); }
    friend bool operator==(const Rect&, const Rect&) = default;
};

class UiRect : public Component {
  public:
    glm::vec2 anchorMin{0.5f, 0.5f};
    glm::vec2 anchorMax{0.5f, 0.5f};
    glm::vec2 pivot{0.5f, 0.5f};
    glm::vec2 anchoredPosition{0.0f, 0.0f};
    glm::vec2 sizeDelta{100.0f, 100.0f};

    glm::vec2 offsetMin() const;
    glm::vec2 offsetMax() const;
    void SetOffsetMin(glm::vec2 offset);
    void SetOffsetMax(glm::vec2 offset);
    // Fills the parent: anchors (0, 0)-(1, 1), no offsets.
    void Stretch();
    // Pins to one anchor point with a fixed size.
    void Place(glm::vec2 anchor, glm::vec2 position, glm::vec2 size);

    // The rectangle within a parent rectangle (both in the same units).
    Rect Compute(const Rect& parent) const;

    // Results of the last layout pass (UiSystem). In canvas units relative to the canvas's
    // bottom-left corner, and in screen points (pixels, bottom-left origin).
    const Rect& rect() const { return rect_; }
    const Rect& screenRect() const { return screenRect_; }
    // The pivot's screen point.
    glm::vec2 screenPivot() const;

    // Layout bookkeeping (UiSystem).
    void SetLayoutResult(const Rect& canvasRect, const Rect& screenRect) {
        rect_ = canvasRect;
        screenRect_ = screenRect;
    }

  private:
    Rect rect_;
    Rect screenRect_;
};

}  // namespace sl::ui
