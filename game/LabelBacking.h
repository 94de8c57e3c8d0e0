#pragma once
// A dark plate behind HUD labels that is as wide as the widest of their words, plus a margin on
// each side. The HUD is drawn over the course, whose bright sky, white kerbs and banners would
// swallow white text; a plate of fixed width would either cut long level names or cover more of
// the view than the words need. The plate's height, anchor and pivot stay the scene's: a plate
// behind left-aligned labels has its pivot on the left, one behind centred labels in the middle.
// With no words to back (every label empty or hidden) the plate's image is switched off.
#include <string>
#include <vector>

#include <engine/core/Component.h>
#include <engine/core/Handle.h>
#include <engine/ui/TextLayout.h>

namespace sl::ui {
class Text;
}

namespace game {

class LabelBacking : public sl::Component {
  public:
    std::vector<sl::Handle<sl::ui::Text>> labels;
    float padding = 20.0f;  // canvas units left and right of the widest label

    // The plate's width in canvas units for the labels as they read now, at a canvas scale of
    // `scale` screen pixels per unit (words are measured at the size they are drawn); 0 when
    // there is nothing to back.
    float FittedWidth(float scale);

    void OnFirstFrame() override;
    void OnAfterFrame() override;

  private:
    // Each label's widest line as last measured, and what it was measured from: only a label
    // whose words, font or size changed is laid out again (a clock changes every frame, the level
    // name never).
    struct Measured {
        std::string text;
        const sl::Font* font = nullptr;
        int pixelSize = 0;
        float widest = 0.0f;  // pixels
    };
    std::vector<Measured> measuredLabels_;
};

}  // namespace game
