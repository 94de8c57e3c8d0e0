#pragma once
// kit/camfilter: full-screen camera filters. It owns the colour-flash pass and nothing else; it
// draws only through the render module's overlay and knows no game code.
//
// ColorFlash washes its camera's picture with `color`, pulsing from nothing to `color.a` and back
// `flashSpeed` times a second (0 or less: a steady wash at `color.a`). The pulse runs on real time,
// so the filter keeps flashing while the game is paused, and it starts from nothing each time the
// component is switched on. The pass covers the camera's pixel rectangle on the screen and is drawn
// after the 3D scene and before the UI; a camera that renders into a render target is not filtered.
#include <engine/core/Color.h>
#include <engine/core/Component.h>

namespace sl::camfilter {

class ColorFlash : public Component {
  public:
    Color color{1.0f, 1.0f, 1.0f, 0.5f};
    float flashSpeed = 1.0f;  // flashes a second
    // Overlay order of the pass: below the UI, which draws at 0 and above.
    int overlayOrder = -1000000;

    // How much of `color` is mixed in this frame, 0..color.a.
    float strength() const;
    // Real seconds since the filter was switched on.
    float elapsed() const { return elapsed_; }

    void OnEnable() override;
    void OnAfterFrame() override;

  private:
    float elapsed_ = 0.0f;
};

}  // namespace sl::camfilter
