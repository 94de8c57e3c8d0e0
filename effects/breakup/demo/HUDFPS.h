#pragma once
// A frame-rate counter on a UI text: every `updateInterval` seconds it shows the average frames a
// second ("45.00 fps"), red below 10, yellow below 30, green otherwise.
#include <string>

#include <engine/core/Color.h>
#include <engine/core/Component.h>
#include <engine/core/Handle.h>
#include <engine/ui/Text.h>

namespace breakup {

class HUDFPS : public sl::Component {
  public:
    float updateInterval = 0.5f;
    float accum = 0.0f;
    int frames = 0;
    float timeleft = 0.0f;

    static std::string FormatFps(float fps);
    static sl::Color ColorFor(float fps);

    void OnFirstFrame() override;
    void OnFrame() override;

  private:
    sl::Handle<sl::ui::Text> text_;
};

}  // namespace breakup
