#pragma once
// Both simulated networks, installed as the SDKs the game talks to for as long as this object
// lives. It is an EngineSystem: each frame it moves the networks' clocks on by the frame's real
// time (ads run on while the game is paused) and puts their ads on screen. The app makes one at
// start-up; tests make one per engine. It must go before its engine.
#include <memory>
#include <string_view>
#include <vector>

#include <engine/core/Engine.h>
#include <engine/core/Result.h>
#include <kit/adsdk/AdSettings.h>
#include <kit/adsdk/SimulatedDisplayNetwork.h>
#include <kit/adsdk/SimulatedVideoNetwork.h>

namespace sl::adsdk {

class AdScreen;

struct SimulatedAdNetworksOptions {
    // A player is at the screen: full-screen ads wait for the close and skip buttons. Otherwise
    // (headless runs, scripts, tests) every show ends by itself after its countdown with the
    // configured outcome.
    bool interactive = false;
};

class SimulatedAdNetworks final : public EngineSystem {
  public:
    SimulatedAdNetworks(Engine& engine, const AdSettings& settings,
                        SimulatedAdNetworksOptions options = {});
    ~SimulatedAdNetworks() override;
    SimulatedAdNetworks(const SimulatedAdNetworks&) = delete;
    SimulatedAdNetworks& operator=(const SimulatedAdNetworks&) = delete;

    SimulatedDisplayNetwork& display() { return *display_; }
    SimulatedVideoNetwork& video() { return *video_; }

    // Ad cards are 2D overlays over the game, drawn in the frame they are laid out in.
    SystemPhase phase() const override { return SystemPhase::Ui; }
    void OnFrameBegin() override;
    void OnRender() override;

    // The engine's, if any, is `engine.Get<SimulatedAdNetworks>()`.

  private:
    void CoverGame(bool cover);

    Engine& engine_;
    std::shared_ptr<SimulatedDisplayNetwork> display_;
    std::shared_ptr<SimulatedVideoNetwork> video_;
    std::unique_ptr<AdScreen> screen_;
    int pointerClaimer_ = 0;    // the token of the screen's claim on presses (Input)
    bool interactive_ = false;  // a player closes the cards (a window), not their countdown
    bool coveringGame_ = false;
};

// What the automation driver and tests change and read on the installed networks.
enum class AdNetworkId { Display, Video };
// "display" (the first network, also "admob") or "video" (the second, also "videonet").
Result<AdNetworkId> ParseAdNetworkId(std::string_view word);
const char* AdNetworkName(AdNetworkId id);
Status SetAdNetworkFill(Engine& engine, AdNetworkId network, bool fill);
Status SetAdNetworkOutcome(Engine& engine, AdNetworkId network, RewardOutcome outcome);
// Every ad put on screen so far by both networks, oldest first.
std::vector<ShownAd> ShownAds(Engine& engine);

}  // namespace sl::adsdk
