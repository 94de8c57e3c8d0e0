/*
 * Registers the banner position enum and the ad script commands with the given registry.
 */
#include <kit/adsdk/AdSdkModule.h>

#include <kit/adsdk/DisplayNetwork.h>

namespace sl::adsdk {
void AddAdCommands(Registry& registry);
}

namespace sl {

void RegisterAdSdk(Registry& registry) {
    registry.Add<sl::adsdk::BannerPosition>();
    adsdk::AddAdCommands(registry);
}

}  // namespace sl
