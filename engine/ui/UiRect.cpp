/*
 * Works out an element's rectangle from its parent's, and converts between the two ways of storing
 * it: position with size, and edge offsets. Only the former is stored; offsets are derived on each
 * call, so they depend on the current pivot.
 */
#include <engine/ui/UiRect.h>

#include <engine/core/TypeRegistry.h>

namespace sl::ui {

// Parent 200x100 at (0, 0), anchors and pivot 0.5, position (10, 0), size 100x40: the pivot lands
// at (110, 50), the corner at (60, 30).
Rect UiRect::Compute(const Rect& parent) const {
    glm::vec2 aMin = parent.min() + anchorMin * parent.size();
    glm::vec2 aMax = parent.min() + anchorMax * parent.size();
    glm::vec2 size = (aMax - aMin) + sizeDelta;
    glm::vec2 pivotAt = aMin + (aMax - aMin) * pivot + anchoredPosition;
    glm::vec2 min = pivotAt - size * pivot;
    return {min.x, min.y, size.x, size.y};
}

// Offsets are the corners' distances from the anchor rectangle's corners (in its own units):
// min corner = anchoredPosition - sizeDelta * pivot, max corner = min + sizeDelta.
glm::vec2 UiRect::offsetMin() const {
    return anchoredPosition - sizeDelta * pivot;
}
glm::vec2 UiRect::offsetMax() const {
    return anchoredPosition + sizeDelta * (glm::vec2(1.0f) - pivot);
}

void UiRect::SetOffsetMin(glm::vec2 offset) {
    // Read before sizeDelta changes, as it is derived from it; this keeps the opposite corner
    // still.
    glm::vec2 max = offsetMax();
    sizeDelta = max - offset;
    anchoredPosition = offset + sizeDelta * pivot;
}

void UiRect::SetOffsetMax(glm::vec2 offset) {
    glm::vec2 min = offsetMin();
    sizeDelta = offset - min;
    anchoredPosition = min + sizeDelta * pivot;
}

// The pivot is left as it was.
void UiRect::Stretch() {
    anchorMin = {0.0f, 0.0f};
    anchorMax = {1.0f, 1.0f};
    anchoredPosition = {0.0f, 0.0f};
    sizeDelta = {0.0f, 0.0f};
}

void UiRect::Place(glm::vec2 anchor, glm::vec2 position, glm::vec2 size) {
    anchorMin = anchorMax = anchor;
    anchoredPosition = position;
    sizeDelta = size;
}

glm::vec2 UiRect::screenPivot() const {
    return screenRect_.min() + pivot * screenRect_.size();
}

}  // namespace sl::ui

SL_REGISTER_COMPONENT(sl::ui::UiRect, "UiRect") {
    using sl::ui::UiRect;
    SL_FIELD(anchorMin);
    SL_FIELD(anchorMax);
    SL_FIELD(pivot);
    SL_FIELD(anchoredPosition);
    SL_FIELD(sizeDelta);
    // Edge distances; set them after the anchors and the pivot.
    type.Property("offsetMin", &UiRect::offsetMin, &UiRect::SetOffsetMin);
    type.Property("offsetMax", &UiRect::offsetMax, &UiRect::SetOffsetMax);
}
