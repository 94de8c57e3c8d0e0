#include <effects/breakup/demo/globalVolumeTuner.h>

#include <engine/audio/AudioListener.h>
#include <engine/core/TypeRegistry.h>

void globalVolumeTuner::OnFirstFrame() {
    sl::AudioListener::SetVolume(0.0f);
}

void globalVolumeTuner::slider() {
    if (mainSlider)
        sl::AudioListener::SetVolume(mainSlider->value());
}

SL_REGISTER_COMPONENT(globalVolumeTuner, "globalVolumeTuner") {
    SL_FIELD(mainSlider);
    type.Handler("slider", &globalVolumeTuner::slider);
}
