/*
 * Adds the ad layer's components and priority enums to the registry in one call; a new ad type
 * belongs in this list too.
 */
#include <ads/AdsModule.h>

#include <ads/AdPriority.h>

#include <ads/Admob.h>
#include <ads/AdmobAdsController.h>
#include <ads/CallingAds.h>
#include <ads/OfferWallGame.h>
#include <ads/VideoNetAdsController.h>

void RegisterAds(sl::Registry& registry) {
    registry.Add<Admob, AdmobAdsController, CallingAds, OfferWallGame, VideoNetAdsController,
                 InterstitialAdPriority, RewardedVideoAdPriority, BannerAdPriority>();
}
