/*
 * Clears the object's particle effect on the first frame, then lets a handler or a key start it
 * again. Both routes go through offOnButton, which first asks liveParticles whether the last run
 * is over.
 */
#include <effects/breakup/demo/magicEffectButton.h>

#include <engine/core/Object.h>
#include <engine/core/TypeRegistry.h>
#include <engine/input/Input.h>

namespace breakup {

void magicEffectButton::OnFirstFrame() {
    ps = object().GetComponent<sl::ParticleSystem>();
    if (ps)
        ps->Stop(true, sl::ParticleStopBehavior::StopEmittingAndClear);
}

int magicEffectButton::liveParticles() const {
    int n = 0;
    for (sl::ParticleSystem* system : object().GetComponentsInChildren<sl::ParticleSystem>(true)) {
        n += system->particleCount();
    }
    return n;
}

void magicEffectButton::offOnButton() {
    // One live particle in any counted system is enough to ignore the press, so a run isn't cut
    // short.
    if (liveParticles() > 0)
        return;
    // Switching the object off and on restarts every system on it that plays when enabled.
    object().SetActive(false);
    object().SetActive(true);
}

void magicEffectButton::OnFrame() {
    // An empty name turns the key off; the handler still works.
    if (!button.empty() && sl::Input::Of(engine()).GetKeyDown(std::string_view(button)))
        offOnButton();
}

}  // namespace breakup

SL_REGISTER_COMPONENT(breakup::magicEffectButton, "magicEffectButton") {
    SL_FIELD(button);
    type.Handler("offOnButton", &breakup::magicEffectButton::offOnButton);
}
