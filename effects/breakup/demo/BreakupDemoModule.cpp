/*
 * Hands the demo's component types to the registry the caller passes in, through one variadic Add
 * call. It creates no component and keeps no state. The names and fields under which a type is
 * exposed are set beside that type, in the SL_REGISTER_COMPONENT block of its own source.
 */
#include <effects/breakup/demo/BreakupDemoModule.h>

#include <effects/breakup/demo/HUDFPS.h>
#include <effects/breakup/demo/KeyboardCameraControl.h>
#include <effects/breakup/demo/MouseCameraControl.h>
#include <effects/breakup/demo/TouchRotate.h>
#include <effects/breakup/demo/assetUrl.h>
#include <effects/breakup/demo/camSlider.h>
#include <effects/breakup/demo/globalVolumeTuner.h>
#include <effects/breakup/demo/limitFramerate.h>
#include <effects/breakup/demo/magicEffectButton.h>
#include <effects/breakup/demo/materialColor.h>
#include <effects/breakup/demo/moveLimit.h>
#include <effects/breakup/demo/quitButton.h>
#include <effects/breakup/demo/rotateButton.h>
#include <effects/breakup/demo/rotation.h>
#include <effects/breakup/demo/sunSlider.h>
#include <effects/breakup/demo/toggleControl.h>
#include <effects/breakup/demo/toggleControlSingle.h>
#include <effects/breakup/demo/toggleParticleSystem.h>

namespace breakup {

void RegisterBreakupDemo(sl::Registry& registry) {
    // A new demo component has to be added to this list as well as included above; the call
    // registers just the types named here.
    registry.Add<HUDFPS, KeyboardCameraControl, MouseCameraControl, TouchRotate, assetUrl,
                 camSlider, globalVolumeTuner, limitFramerate, magicEffectButton, materialColor,
                 moveLimit, quitButton, rotateButton, rotation, sunSlider, toggleControl,
                 toggleControlSingle, toggleParticleSystem>();
}

}  // namespace breakup
