#pragma once
// Steps through a list of particle effects, one shown at a time, with a toggle to run or stop the
// current one and a label naming it.
#include <vector>

#include <engine/core/Component.h>
#include <engine/core/Handle.h>
#include <engine/core/Object.h>
#include <engine/render/ParticleSystem.h>
#include <engine/ui/Text.h>
#include <engine/ui/Toggle.h>

namespace breakup {

class toggleControlSingle : public sl::Component {
  public:
    std::vector<sl::Handle<sl::Object>> effects;
    std::vector<sl::Handle<sl::ParticleSystem>> ps;  // filled on the first frame
    sl::Handle<sl::ui::Toggle> toggleButton;
    sl::Handle<sl::ui::Text> toggleText;
    int count = 0;

    void next();
    void prev();
    void onOff();

    void OnFirstFrame() override;

  private:
    void Show(int i, bool on);
    void ShowLabel();
};

}  // namespace breakup
