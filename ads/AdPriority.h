#pragma once
// The ad networks by name, in the order a caller prefers them. Only Admob (the first network) and
// VideoNet (the second) have a network behind them; the other names are accepted and do nothing.
#include <cstdint>

enum class InterstitialAdPriority : int32_t {
    Admob = 0,
    VideoNet = 1,
    Applovin = 2,
    Facebook = 3,
    Chartbost = 4
};
enum class RewardedVideoAdPriority : int32_t { Admob = 0, VideoNet = 1, Applovin = 2 };
enum class BannerAdPriority : int32_t { Admob = 0, Applovin = 1, Facebook = 2 };
