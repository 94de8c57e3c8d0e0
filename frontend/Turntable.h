#pragma once
#include <engine/core/Component.h>

// The showroom's stand: turns about the world's up axis at a steady rate of game time, carrying
// the cars on it.
class Turntable : public sl::Component {
  public:
    float degreesPerSecond = 0.0f;

    void OnFrame() override;
};
