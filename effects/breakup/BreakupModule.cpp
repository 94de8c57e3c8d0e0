/*
 * Hands the effect's six component types to the caller's registry in one call; a new component
 * type must join this list to be registered with them.
 */
#include <effects/breakup/BreakupModule.h>

#include <effects/breakup/TargetAnimation.h>
#include <effects/breakup/effectController.h>
#include <effects/breakup/flurrix.h>
#include <effects/breakup/flurrixInitiator.h>
#include <effects/breakup/particleHomecoming.h>
#include <effects/breakup/selfDestroy.h>

namespace breakup {

void RegisterBreakup(sl::Registry& registry) {
    registry.Add<TargetAnimation, effectController, flurrix, flurrixInitiator, particleHomecoming,
                 selfDestroy>();
}

}  // namespace breakup
