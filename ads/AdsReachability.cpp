/*
 * Passes the question to the engine's platform on each call.
 */
#include <ads/AdsReachability.h>

#include <engine/app/Platform.h>

bool IsInternetReachable(sl::Engine& engine) {
    return sl::Platform::Of(engine).IsOnline();
}
