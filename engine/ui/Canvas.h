#pragma once
// The root of a UI tree. Every UI element under a canvas object lays out inside the canvas's
// rectangle and draws on it; elements outside any canvas are not drawn.
//
// Screen-space overlay: the canvas covers the whole screen and draws over every camera's picture.
// Screen-space camera: it covers that camera's pixel rectangle and sits planeDistance in front of
// it (the UI elements' transforms are put on that plane, so world-space effects can follow them);
// without a camera it behaves as an overlay.
//
// Scaling: canvas units are reference pixels. With ScaleToFit the whole reference resolution
// fits on any screen (scale = the smaller of the two screen / reference ratios), so a panel laid
// out for the reference is never cut off; the other side of the canvas grows instead. With
// MatchWidthOrHeight the scale blends between the width and the height ratio by `match`
// (0 = width, 1 = height). ConstantPixelSize uses `scaleFactor` as it stands.
//
// Sorting: canvases with a higher sortOrder draw on top and get taps first; overlay canvases are
// above camera canvases. A canvas under another canvas is part of it (switching it off hides its
// elements) unless overrideSorting gives it a sort order of its own.
#include <cstdint>
#include <vector>

#include <glm/vec2.hpp>

#include <engine/core/Component.h>
#include <engine/core/Handle.h>
#include <engine/ui/UiRect.h>

namespace sl {
class Camera;
}

namespace sl::ui {

enum class CanvasRenderMode { ScreenSpaceOverlay, ScreenSpaceCamera };
enum class CanvasScaleMode { ConstantPixelSize, ScaleToFit, MatchWidthOrHeight };

class Canvas : public Component {
  public:
    CanvasRenderMode renderMode = CanvasRenderMode::ScreenSpaceOverlay;
    Handle<Camera> worldCamera;
    float planeDistance = 100.0f;
    int sortOrder = 0;
    bool overrideSorting = false;  // nested canvases only

    CanvasScaleMode scaleMode = CanvasScaleMode::ScaleToFit;
    glm::vec2 referenceResolution{1920.0f, 1080.0f};
    float match = 0.0f;
    float scaleFactor = 1.0f;

    // The scale (screen pixels per canvas unit) for a canvas area of `pixelSize` pixels.
    float ComputeScale(glm::vec2 pixelSize) const;
    // The camera it draws for, when it is a camera canvas with a live camera.
    Camera* drawCamera() const;
    bool isRootCanvas() const;

    // Results of the last layout pass: pixels per canvas unit, the canvas's screen rectangle
    // (screen points) and its size in canvas units.
    float scale() const { return scale_; }
    const Rect& screenRect() const { return screenRect_; }
    glm::vec2 size() const { return {screenRect_.width / scale_, screenRect_.height / scale_}; }
    void SetLayoutResult(float scale, const Rect& screenRect) {
        scale_ = scale;
        screenRect_ = screenRect;
    }

    // The engine's canvases that are enabled on active objects, in the order they were enabled.
    static const std::vector<Canvas*>& enabledCanvases(Engine& engine);

    void OnEnable() override;
    void OnDisable() override;
    ~Canvas() override;

  private:
    float scale_ = 1.0f;
    Rect screenRect_;
};

}  // namespace sl::ui
