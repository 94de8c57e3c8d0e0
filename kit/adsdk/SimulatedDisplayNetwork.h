#pragma once
// A stand-in for the first ad network: loads come back after the configured time with an ad (a
// house ad for the game) or with the configured failure, shows run for the configured time, and
// every event is raised on the network's own thread. Ad-unit ids the settings do not list fail to
// load, as they would with the real service.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <kit/adsdk/AdSettings.h>
#include <kit/adsdk/DisplayNetwork.h>
#include <kit/adsdk/SimulationCore.h>

namespace sl::adsdk {

// One load request as the network received it.
struct LoadRecord {
    std::string format;  // "interstitial", "banner", "rewarded", "native"
    std::string unitId;
    std::optional<bool> childDirected;
};

class SimulatedDisplayNetwork final : public DisplayNetwork,
                                      public std::enable_shared_from_this<SimulatedDisplayNetwork> {
  public:
    SimulatedDisplayNetwork(DisplayNetworkSettings settings, HouseAdSettings houseAd);
    ~SimulatedDisplayNetwork() override;

    void Start(const std::string& appId) override;
    bool started() const override;
    std::shared_ptr<InterstitialSlot> CreateInterstitial(const std::string& adUnitId) override;
    std::shared_ptr<BannerSlot> CreateBanner(const std::string& adUnitId, BannerSize size,
                                             BannerPosition position) override;
    std::shared_ptr<RewardedSlot> SharedRewardedVideo() override;
    std::shared_ptr<NativeAdLoader> CreateNativeLoader(const std::string& adUnitId,
                                                       NativeAdFormat format) override;

    SimulationCore& core() { return *core_; }
    const SimulationCore& core() const { return *core_; }
    const DisplayNetworkSettings& ids() const { return settings_; }
    const HouseAdSettings& houseAd() const { return houseAd_; }

    std::vector<LoadRecord> Loads() const;
    int LoadCount(std::string_view format) const;
    void ClearLoads();
    std::string startedAppId() const;

    // Used by the network's ad objects.
    void RecordLoad(LoadRecord record);
    // The failure message for a load requested now (the network's fill at the moment of the
    // request decides), or nothing when it will fill.
    std::optional<std::string> LoadFailure(const std::string& unitId) const;

  private:
    DisplayNetworkSettings settings_;
    HouseAdSettings houseAd_;
    std::vector<LoadRecord> loads_;  // under core_->mutex()
    std::string startedAppId_;
    bool started_ = false;
    std::shared_ptr<RewardedSlot> rewarded_;
    // Last: goes first, joining the SDK thread before anything its work uses goes away.
    std::unique_ptr<SimulationCore> core_;
};

}  // namespace sl::adsdk
