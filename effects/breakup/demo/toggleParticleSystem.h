#pragma once
// A toggle that plays and stops the particle system on its own object (children included).
#include <engine/core/Component.h>
#include <engine/core/Handle.h>
#include <engine/render/ParticleSystem.h>
#include <engine/ui/Toggle.h>

namespace breakup {

class toggleParticleSystem : public sl::Component {
  public:
    sl::Handle<sl::ParticleSystem> ps;  // taken from its own object when enabled
    sl::Handle<sl::ui::Toggle> toggleButton;

    void onOff();
    void OnEnable() override;
};

}  // namespace breakup
