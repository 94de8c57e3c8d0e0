#include <game/LabelBacking.h>

#include <algorithm>

#include <engine/core/Object.h>
#include <engine/core/TypeRegistry.h>
#include <engine/ui/Canvas.h>
#include <engine/ui/Image.h>
#include <engine/ui/Text.h>
#include <engine/ui/UiRect.h>

namespace game {

float LabelBacking::FittedWidth(float scale) {
    if (scale <= 0.0f)
        return 0.0f;
    float widest = 0.0f;  // pixels
    measuredLabels_.resize(labels.size());
    for (size_t i = 0; i < labels.size(); ++i) {
        sl::ui::Text* t = labels[i].get();
        if (!t || t->text.empty() || !t->isActiveAndEnabled())
            continue;
        sl::Font* font = t->drawFont();
        if (!font)
            continue;
        const int pixelSize = sl::Font::ClampPixelSize(t->fontSize * scale);
        Measured& m = measuredLabels_[i];
        if (m.font != font || m.pixelSize != pixelSize || m.text != t->text) {
            m.widest = sl::ui::WidestLine(*font, t->text, pixelSize);
            m.text.assign(t->text);
            m.font = font;
            m.pixelSize = pixelSize;
        }
        widest = std::max(widest, m.widest);
    }
    return widest > 0.0f ? widest / scale + 2.0f * padding : 0.0f;
}

void LabelBacking::OnFirstFrame() {
    // Room to measure each label's words as its Text keeps room to draw them, so a label's first
    // word in play (the level's end) is measured without allocating.
    measuredLabels_.resize(labels.size());
    for (size_t i = 0; i < labels.size(); ++i) {
        if (const sl::ui::Text* t = labels[i].get())
            measuredLabels_[i].text.reserve(
                std::max(t->text.size(), sl::ui::Text::kReservedGlyphs));
    }
}

void LabelBacking::OnAfterFrame() {
    auto* rect = object().GetComponent<sl::ui::UiRect>();
    auto* canvas = object().GetComponentInParent<sl::ui::Canvas>();
    // Before the first layout the canvas's scale is not known yet: measuring at a guessed size
    // would bake glyphs nothing draws.
    if (!rect || !canvas || canvas->screenRect().empty())
        return;
    const float width = FittedWidth(canvas->scale());
    auto* image = object().GetComponent<sl::ui::Image>();
    if (image && image->enabled() != (width > 0.0f))
        image->SetEnabled(width > 0.0f);
    if (width > 0.0f)
        rect->sizeDelta.x = width;
}

}  // namespace game

SL_REGISTER_COMPONENT(game::LabelBacking, "LabelBacking") {
    SL_FIELD(labels);
    SL_FIELD(padding);
}
