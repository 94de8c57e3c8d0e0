#pragma once
// A day's sun on a slider: the light on its own object and the scene's ambient light rise from
// nothing at 0 to full at 0.5 and fall back at 1, while the light turns about `rotateAxis`. Up and
// Down Arrow move the slider while held, wrapping at the ends.
#include <glm/glm.hpp>

#include <engine/core/Component.h>
#include <engine/core/Handle.h>
#include <engine/ui/Slider.h>

namespace breakup {

class sunSlider : public sl::Component {
  public:
    sl::Handle<sl::ui::Slider> mainSlider;
    glm::vec3 rotateAxis{1.0f, 0.2f, 0.0f};

    // The light's intensity for slider value v (before clamping).
    static float IntensityFor(float v);
    void sun();
    void OnFrame() override;
};

}  // namespace breakup
