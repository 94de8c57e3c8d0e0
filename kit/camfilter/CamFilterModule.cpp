/*
 * Adds the ColorFlash component type to the caller's registry.
 */
#include <kit/camfilter/CamFilterModule.h>

#include <kit/camfilter/ColorFlash.h>

namespace sl {

void RegisterCamFilter(Registry& registry) {
    registry.Add<sl::camfilter::ColorFlash>();
}

}  // namespace sl
