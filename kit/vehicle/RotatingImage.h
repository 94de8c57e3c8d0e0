#pragma once
// A UI image drawn turned about its rectangle's centre, clockwise as seen on the screen (the
// on-screen steering wheel).
#include <engine/ui/Image.h>

namespace sl::vehicle {

class RotatingImage : public ui::Image {
  public:
    float angleDegrees = 0.0f;

    void Build(const ui::Rect& screenRect, float scale, ui::UiTriangles& out) override;
};

}  // namespace sl::vehicle
