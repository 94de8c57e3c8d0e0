/*
 * Mutes the listener on the first frame, then copies the slider's value to it whenever the
 * "slider" handler is called.
 */
#include <effects/breakup/demo/globalVolumeTuner.h>

#include <engine/audio/AudioListener.h>
#include <engine/core/TypeRegistry.h>

namespace breakup {

void globalVolumeTuner::OnFirstFrame() {
    // The slider itself isn't moved to match.
    sl::AudioListener::SetVolume(engine(), 0.0f);
}

void globalVolumeTuner::slider() {
    if (mainSlider)
        sl::AudioListener::SetVolume(engine(), mainSlider->value());
}

}  // namespace breakup

SL_REGISTER_COMPONENT(breakup::globalVolumeTuner, "globalVolumeTuner") {
    SL_FIELD(mainSlider);
    type.Handler("slider", &breakup::globalVolumeTuner::slider);
}
