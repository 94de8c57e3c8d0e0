#pragma once
// Colour buttons: give the demo's renderers, particles, trails and texts one colour.
#include <memory>
#include <vector>

#include <engine/core/Color.h>
#include <engine/core/Component.h>
#include <engine/core/Handle.h>
#include <engine/render/Material.h>
#include <engine/render/ParticleSystem.h>
#include <engine/render/Renderer.h>
#include <engine/render/TrailRenderer.h>
#include <engine/ui/Text.h>

namespace breakup {

class materialColor : public sl::Component {
  public:
    std::vector<std::shared_ptr<sl::Material>> materials;
    std::vector<sl::Handle<sl::Renderer>> rend;
    sl::Handle<sl::ParticleSystem> ps;
    std::vector<sl::Handle<sl::TrailRenderer>> trail;
    std::vector<sl::Handle<sl::ui::Text>> text;
    sl::Color color2;

    // The particles' and trails' lighter shade of c.
    static sl::Color LighterShade(const sl::Color& c);
    void colorSwitch(sl::Color c);

    void colorButtonWhite();
    void colorButtonBlack();
    void colorButtonRed();
    void colorButtonYellow();
    void colorButtonGreen();
    void colorButtonCyan();
    void colorButtonBlue();
    void colorButtonPurple();
};

}  // namespace breakup
