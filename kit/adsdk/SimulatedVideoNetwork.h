#pragma once
// A stand-in for the second ad network: once started with the configured game id it keeps its
// video placements ready (each is ready again the configured time after a show, while the network
// fills), shows them for the configured time and reports the configured outcome to the finish
// callback on its own thread. Started with another game id it never has anything ready.
#include <map>
#include <memory>
#include <string>

#include <kit/adsdk/AdSettings.h>
#include <kit/adsdk/SimulationCore.h>
#include <kit/adsdk/VideoNetwork.h>

namespace sl::adsdk {

class SimulatedVideoNetwork final : public VideoNetwork,
                                    public std::enable_shared_from_this<SimulatedVideoNetwork> {
  public:
    explicit SimulatedVideoNetwork(VideoNetworkSettings settings);
    ~SimulatedVideoNetwork() override;

    void Start(const std::string& gameId, bool testMode) override;
    bool started() const override;
    bool IsReady(const std::string& placementId) const override;
    std::shared_ptr<PlacementContent> GetPlacementContent(const std::string& placementId) override;

    SimulationCore& core() { return *core_; }
    const SimulationCore& core() const { return *core_; }
    int startCount() const;
    bool startedInTestMode() const;
    std::string startedGameId() const;
    int showCount() const;

    // Used by the network's content objects.
    void ShowPlacement(const std::string& placementId, std::function<void(ShowResult)> finished);

  private:
    struct Placement {
        PlacementKind kind = PlacementKind::ShowAd;
        bool rewarded = false;
        bool ready = false;
        bool refilling = false;
    };
    // Makes the placement ready after the load time, retrying while the network does not fill.
    void Refill(const std::string& placementId);

    VideoNetworkSettings settings_;
    // Under core_->mutex().
    std::map<std::string, Placement> placements_;
    bool started_ = false;
    bool serving_ = false;  // started with the game id the network knows
    bool testMode_ = false;
    std::string gameId_;
    int startCount_ = 0;
    int showCount_ = 0;
    // Last: goes first, joining the SDK thread before anything its work uses goes away.
    std::unique_ptr<SimulationCore> core_;
};

}  // namespace sl::adsdk
