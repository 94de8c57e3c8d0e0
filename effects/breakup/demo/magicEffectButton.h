#pragma once
// Restarts the particle effect on its own object from a button or a key, once the last run has
// died out.
#include <string>

#include <engine/core/Component.h>
#include <engine/core/Handle.h>
#include <engine/render/ParticleSystem.h>

namespace breakup {

class magicEffectButton : public sl::Component {
  public:
    std::string button;  // the key's name ("space", "e", ...)
    sl::Handle<sl::ParticleSystem> ps;

    void offOnButton();
    // Live particles of the effect, children included.
    int liveParticles() const;

    void OnFirstFrame() override;
    void OnFrame() override;
};

}  // namespace breakup
