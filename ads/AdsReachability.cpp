#include <ads/AdsReachability.h>

#include <engine/app/Platform.h>

bool IsInternetReachable() {
    return sl::Platform::internetReachability() != sl::InternetReachability::NotReachable;
}
