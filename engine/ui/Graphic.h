#pragma once
// The base of UI components that draw (Image, RawImage, Text). A graphic draws while it is
// enabled and its object is active, inside its element's rectangle, and takes taps there when it
// is a raycast target: a graphic in front blocks every element behind it.
#include <engine/core/Color.h>
#include <engine/core/Component.h>
#include <engine/render/Overlay.h>
#include <engine/ui/UiGeometry.h>

namespace sl {
class Texture;
}

namespace sl::ui {

class Graphic : public Component {
  public:
    Color color = Color::White();
    bool raycastTarget = true;

    // Multiplies `color` when drawn. Buttons and toggles set it for their pressed, disabled and
    // on/off looks, so `color` stays what content or game code set.
    Color tint = Color::White();
    Color drawColor() const { return Multiply(color, tint); }

    // This frame's triangles inside `screenRect` (screen points); `scale` is pixels per canvas
    // unit, for sizes given in canvas units (font size).
    virtual void Build(const Rect& screenRect, float scale, UiTriangles& out) = 0;
    // The texture the triangles sample; null = plain white.
    virtual const Texture* drawTexture() const = 0;

    // Build's triangles as overlay vertices (y down from the top of a screen `screenHeight`
    // pixels high), for graphics that keep them from frame to frame and make them again only
    // when something that shapes them changed; null from graphics that keep none (the UI then
    // calls Build). Sets what drawTexture() returns, as Build does.
    virtual const std::vector<OverlayVertex>* KeptOverlay(const Rect& screenRect, float scale,
                                                          float screenHeight) {
        (void)screenRect, (void)scale, (void)screenHeight;
        return nullptr;
    }
    // Makes room up front for what drawing keeps (vertices, a text's layout), so that a graphic
    // first shown in play (a panel at the finish) takes nothing from the heap then.
    virtual void ReserveForDrawing() {}
};

}  // namespace sl::ui
