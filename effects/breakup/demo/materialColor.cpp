/*
 * Recolours the whole demo from one chosen colour. Each button handler passes a fixed colour to
 * colorSwitch, which gives it to the materials, texts and trail ends, and gives a lighter shade to
 * the particles and trail starts.
 */
#include <effects/breakup/demo/materialColor.h>

#include <algorithm>

#include <engine/core/TypeRegistry.h>

namespace breakup {

// Adds 0.25 to each channel, capped at 1, and makes the result opaque: (1, 0.25, 0.25) becomes (1,
// 0.5, 0.5). Opaque black is an exception and goes straight to white.
sl::Color materialColor::LighterShade(const sl::Color& c) {
    if (c == sl::Color(1, 1, 1, 1))
        return sl::Color::White();
    if (c == sl::Color(0, 0, 0, 1))
        return sl::Color::White();
    auto up = [](float v) { return std::clamp(v + 0.25f, 0.0f, 1.0f); };
    return {up(c.r), up(c.g), up(c.b), 1.0f};
}

void materialColor::colorSwitch(sl::Color c) {
    // With no materials, the renderers keep what they have; otherwise they all share the first
    // one, and so its colour.
    if (!materials.empty()) {
        for (auto& r : rend) {
            if (r)
                r->SetSharedMaterial(materials[0]);
        }
    }
    // All the listed materials are coloured, not just the one assigned above.
    for (auto& m : materials) {
        if (m)
            m->SetColor("_Color", c);
    }
    // Must be set before the particles and trails below, which read it.
    color2 = LighterShade(c);
    if (ps)
        ps->main.startColor = color2;
    for (auto& t : trail) {
        if (!t)
            continue;
        t->startColor = color2;
        t->endColor = c;
    }
    for (auto& t : text) {
        if (t)
            t->color = c;
    }
}

void materialColor::colorButtonWhite() {
    colorSwitch({1.0f, 1.0f, 1.0f, 1.0f});
}
// A dark grey rather than pure black, so LighterShade gives 0.5 grey instead of taking its black
// exception.
void materialColor::colorButtonBlack() {
    colorSwitch({0.25f, 0.25f, 0.25f, 1.0f});
}
void materialColor::colorButtonRed() {
    colorSwitch({1.0f, 0.25f, 0.25f, 1.0f});
}
void materialColor::colorButtonYellow() {
    colorSwitch({1.0f, 1.0f, 0.25f, 1.0f});
}
void materialColor::colorButtonGreen() {
    colorSwitch({0.25f, 1.0f, 0.25f, 1.0f});
}
void materialColor::colorButtonCyan() {
    colorSwitch({0.25f, 1.0f, 1.0f, 1.0f});
}
void materialColor::colorButtonBlue() {
    colorSwitch({0.25f, 0.25f, 1.0f, 1.0f});
}
void materialColor::colorButtonPurple() {
    colorSwitch({1.0f, 0.25f, 1.0f, 1.0f});
}

}  // namespace breakup

SL_REGISTER_COMPONENT(breakup::materialColor, "materialColor") {
    SL_FIELD(materials);
    SL_FIELD(rend);
    SL_FIELD(ps);
    SL_FIELD(trail);
    SL_FIELD(text);
    SL_FIELD(color2);
    // Unlike the button handlers, this one takes the colour from its caller.
    type.Handler("colorSwitch", &breakup::materialColor::colorSwitch);
    type.Handler("colorButtonWhite", &breakup::materialColor::colorButtonWhite);
    type.Handler("colorButtonBlack", &breakup::materialColor::colorButtonBlack);
    type.Handler("colorButtonRed", &breakup::materialColor::colorButtonRed);
    type.Handler("colorButtonYellow", &breakup::materialColor::colorButtonYellow);
    type.Handler("colorButtonGreen", &breakup::materialColor::colorButtonGreen);
    type.Handler("colorButtonCyan", &breakup::materialColor::colorButtonCyan);
    type.Handler("colorButtonBlue", &breakup::materialColor::colorButtonBlue);
    type.Handler("colorButtonPurple", &breakup::materialColor::colorButtonPurple);
}
