#pragma once
// The first ad network's SDK: interstitials, banner views, the one shared rewarded-video object,
// load requests and native ads. Requests and shows are made on the main thread; every event is
// raised on the SDK's own thread.
#include <memory>
#include <optional>
#include <string>

#include <kit/adsdk/AdEvent.h>

namespace sl {
class Engine;
class Object;
class Texture;
}  // namespace sl

namespace sl::adsdk {

// Where a banner sits on screen. The values are the network's.
enum class BannerPosition : int {
    Top = 0,
    Bottom = 1,
    TopLeft = 2,
    TopRight = 3,
    BottomLeft = 4,
    BottomRight = 5,
    Centre = 6
};

// The network's standard banner is 320 x 50 density-independent pixels.
enum class BannerSize : int { Standard = 0 };

enum class NativeAdFormat : int { Unified = 0 };

struct LoadFailedArgs {
    std::string message;
};

// What a rewarded video pays, as the network reports it.
struct Reward {
    std::string type;
    double amount = 0.0;
};

// Targeting sent with a load. A plain request leaves every tag unset.
struct LoadRequest {
    std::optional<bool> childDirected;
};

class LoadRequestBuilder {
  public:
    LoadRequestBuilder& ChildDirected(bool childDirected) {
        request_.childDirected = childDirected;
        return *this;
    }
    LoadRequest Build() const { return request_; }

  private:
    LoadRequest request_;
};

class InterstitialSlot : public AdObject {
  public:
    AdEvent<LoadFailedArgs> failedToLoad;
    AdEvent<AdEventArgs> closed;

    virtual void Load(const LoadRequest& request) = 0;
    virtual bool IsLoaded() const = 0;
    virtual void Show() = 0;
};

// A loaded banner shows itself.
class BannerSlot : public AdObject {
  public:
    AdEvent<LoadFailedArgs> failedToLoad;
    AdEvent<AdEventArgs> closed;

    virtual void Load(const LoadRequest& request) = 0;
    virtual void Hide() = 0;
    virtual void Show() = 0;
    virtual void Destroy() = 0;
};

// One object for the whole run: subscriptions made on it stay.
class RewardedSlot : public AdObject {
  public:
    AdEvent<Reward> rewarded;
    AdEvent<AdEventArgs> closed;
    AdEvent<LoadFailedArgs> failedToLoad;

    virtual void Load(const LoadRequest& request, const std::string& adUnitId) = 0;
    virtual bool IsLoaded() const = 0;
    virtual void Show() = 0;
};

class NativeAd {
  public:
    virtual ~NativeAd() = default;
    virtual std::shared_ptr<Texture> IconTexture() const = 0;
    virtual std::shared_ptr<Texture> ChoicesLogoTexture() const = 0;
    virtual std::string Headline() const = 0;
    virtual std::string CallToAction() const = 0;
    virtual std::string Advertiser() const = 0;

    // Links a scene object to a part of the ad (clicks and impressions are counted on it).
    // Main thread. False when the object cannot be linked.
    virtual bool RegisterIconObject(Object& object) = 0;
    virtual bool RegisterChoicesLogoObject(Object& object) = 0;
    virtual bool RegisterHeadlineObject(Object& object) = 0;
    virtual bool RegisterCallToActionObject(Object& object) = 0;
    virtual bool RegisterAdvertiserObject(Object& object) = 0;
};

struct NativeAdLoadedArgs {
    std::shared_ptr<NativeAd> nativeAd;
};

class NativeAdLoader : public AdObject {
  public:
    AdEvent<NativeAdLoadedArgs> loaded;
    AdEvent<LoadFailedArgs> failedToLoad;

    virtual void Load(const LoadRequest& request) = 0;
};

class DisplayNetwork {
  public:
    virtual ~DisplayNetwork() = default;

    virtual void Start(const std::string& appId) = 0;
    virtual bool started() const = 0;
    virtual std::shared_ptr<InterstitialSlot> CreateInterstitial(const std::string& adUnitId) = 0;
    virtual std::shared_ptr<BannerSlot> CreateBanner(const std::string& adUnitId, BannerSize size,
                                                     BannerPosition position) = 0;
    virtual std::shared_ptr<RewardedSlot> SharedRewardedVideo() = 0;
    virtual std::shared_ptr<NativeAdLoader> CreateNativeLoader(const std::string& adUnitId,
                                                               NativeAdFormat format) = 0;

    // The SDK the game in this engine talks to. Without one installed it is a network that never
    // fills and raises nothing. Main thread.
    static DisplayNetwork& Of(Engine& engine);
    // nullptr: back to the silent network.
    static void Install(Engine& engine, std::shared_ptr<DisplayNetwork> network);
};

// Never fills, never raises an event.
std::shared_ptr<DisplayNetwork> MakeSilentDisplayNetwork();

}  // namespace sl::adsdk
