/*
 * Looks up the particle system each time the component is enabled; onOff() then plays or stops it
 * to match the toggle, and a missing toggle counts as off.
 */
#include <effects/breakup/demo/toggleParticleSystem.h>

#include <engine/core/Object.h>
#include <engine/core/TypeRegistry.h>

namespace breakup {

void toggleParticleSystem::OnEnable() {
    ps = object().GetComponent<sl::ParticleSystem>();
}

void toggleParticleSystem::onOff() {
    if (!ps)
        return;
    if (toggleButton && toggleButton->isOn()) {
        ps->Play(true);
    } else {
        ps->Stop(true);
    }
}

}  // namespace breakup

SL_REGISTER_COMPONENT(breakup::toggleParticleSystem, "toggleParticleSystem") {
    SL_FIELD(toggleButton);
    type.Handler("onOff", &breakup::toggleParticleSystem::onOff);
}
