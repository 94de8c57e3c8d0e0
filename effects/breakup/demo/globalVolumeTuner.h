#pragma once
// The listener's global volume on a slider; the demo starts silent.
#include <engine/core/Component.h>
#include <engine/core/Handle.h>
#include <engine/ui/Slider.h>

namespace breakup {

class globalVolumeTuner : public sl::Component {
  public:
    sl::Handle<sl::ui::Slider> mainSlider;

    void slider();
    void OnFirstFrame() override;
};

}  // namespace breakup
