#pragma once
// The ad networks' identifiers and the simulated networks' behaviour, read from
// content/settings/ads.toml. Identifiers live here and in scene content, never in code.
#include <string>
#include <vector>

#include <engine/core/Result.h>

namespace sl {
class Engine;
class Settings;
}  // namespace sl

namespace sl::adsdk {

// How a shown rewarded video ends when nobody is there to watch it (headless runs, scripts).
enum class RewardOutcome { Finished, Skipped, Failed };
const char* RewardOutcomeName(RewardOutcome outcome);
Result<RewardOutcome> ParseRewardOutcome(std::string_view word);

struct SimulationSettings {
    bool fill = true;                        // loads succeed; false: every load fails
    double loadSeconds = 1.0;                // s from a load request to its result
    std::string failureMessage = "No fill";  // the message of a failed load
    RewardOutcome rewardOutcome = RewardOutcome::Finished;
    double showSeconds = 5.0;  // s a full-screen ad stays up (its countdown)
};

struct DisplayNetworkSettings {
    std::string appId;
    std::string interstitialUnitId;
    std::string bannerUnitId;
    std::string rewardedUnitId;
    std::string nativeUnitId;
    SimulationSettings simulation;

    // The ad-unit ids the network serves; a load for any other id fails.
    bool KnowsUnit(const std::string& id) const;
};

struct VideoNetworkSettings {
    std::string gameId;
    bool testMode = true;
    std::vector<std::string> videoPlacements;     // show-ad placements closed after the countdown
    std::vector<std::string> rewardedPlacements;  // show-ad placements with a skip button
    std::vector<std::string> promoPlacements;     // placements of another kind
    SimulationSettings simulation;
};

// What the simulated networks advertise: the game itself.
struct HouseAdSettings {
    std::string title = "Stuntline";
    std::string headline;
    std::string callToAction;
    std::string advertiser;
};

struct AdSettings {
    DisplayNetworkSettings display;
    VideoNetworkSettings video;
    HouseAdSettings houseAd;

    // Missing keys keep their defaults; a value of the wrong kind or an unknown outcome is an error
    // that names the key.
    static Result<AdSettings> From(const Settings& settings);
    // The same, keeping every good value: each bad one keeps its default and adds a problem
    // ("file:line:column: ads setting 'KEY': ...") to `problems`. Seconds are 0 to 600.
    static AdSettings FromKeepingGoodValues(const Settings& settings,
                                            std::vector<std::string>& problems);
    // content/settings/ads.toml under the engine's content root, read once per engine: each bad
    // value is logged and keeps its default, the others are used.
    static const AdSettings& FromContent(Engine& engine);
};

}  // namespace sl::adsdk
