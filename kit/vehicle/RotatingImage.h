#pragma once
// A UI image drawn turned about its rectangle's centre, clockwise as seen on the screen (the
// on-screen steering wheel).
#include <engine/ui/Image.h>

namespace sl::vehicle {

class RotatingImage : public ui::Image {
  public:
    float angleDegrees = 0.0f;

    void Build(const ui::Rect& screenRect, float scale, ui::UiTriangles& out) override;
    // The image's kept vertices, made again when the angle has changed.
    const std::vector<OverlayVertex>* KeptOverlay(const ui::Rect& screenRect, float scale,
                                                  float screenHeight) override;

  private:
    float keptAngle_ = 0.0f;
};

}  // namespace sl::vehicle
