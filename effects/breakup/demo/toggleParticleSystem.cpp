#include <effects/breakup/demo/toggleParticleSystem.h>

#include <engine/core/Object.h>
#include <engine/core/TypeRegistry.h>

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

SL_REGISTER_COMPONENT(toggleParticleSystem, "toggleParticleSystem") {
    SL_FIELD(toggleButton);
    type.Handler("onOff", &toggleParticleSystem::onOff);
}
