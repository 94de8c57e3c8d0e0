#include <ads/AdsReachability.h>

#include <engine/app/Platform.h>
#include <engine/core/Engine.h>

bool IsInternetReachable() {
    return sl::Engine::HasCurrent() && sl::Platform::Of(sl::Engine::Current()).IsOnline();
}
