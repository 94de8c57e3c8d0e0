#pragma once
// Turns its own object (a camera rig) by a slider: camX() pitches from -70 degrees, camY() yaws.
#include <engine/core/Component.h>
#include <engine/core/Handle.h>
#include <engine/ui/Slider.h>

namespace breakup {

class camSlider : public sl::Component {
  public:
    sl::Handle<sl::ui::Slider> mainSlider;
    float range = 360.0f;  // degrees over the slider's whole travel

    void camX();
    void camY();
};

}  // namespace breakup
