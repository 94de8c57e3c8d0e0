/*
 * Simulates a video ad network that keeps its placements stocked by itself, so the game never asks
 * for a load. Start compares the game id with the configured one and, if they match, begins a
 * Refill for each show placement, which turns ready after the load time. GetPlacementContent hands
 * out an object whose Show leads to ShowPlacement; that spends the ready ad, runs the show on the
 * core and refills afterwards. The placement table and the start data share the core's mutex,
 * which Refill locks itself and so must not be held by its callers.
 */
#include <kit/adsdk/SimulatedVideoNetwork.h>

#include <engine/core/Log.h>

namespace sl::adsdk {
namespace {

class SimVideoContent final : public ShowAdContent {
  public:
    SimVideoContent(std::weak_ptr<SimulatedVideoNetwork> network, std::string placementId)
        : network_(std::move(network)), placementId_(std::move(placementId)) {}
    void Show() override { Show(nullptr); }
    // finished may be null, as the overload above passes it. Once the network is gone nothing is
    // shown and finished is not called.
    void Show(std::function<void(ShowResult)> finished) override {
        if (auto net = network_.lock())
            net->ShowPlacement(placementId_, std::move(finished));
    }

  private:
    std::weak_ptr<SimulatedVideoNetwork> network_;
    std::string placementId_;
};

// Carries only its kind and has no Show.
class SimPromoContent final : public PlacementContent {
  public:
    PlacementKind kind() const override { return PlacementKind::Promo; }
};

}  // namespace

// Later lists overwrite earlier ones: an id in both the video and the rewarded list ends up
// rewarded, and one that is also in the promo list becomes a promo, which Start does not refill.
SimulatedVideoNetwork::SimulatedVideoNetwork(VideoNetworkSettings settings)
    : settings_(std::move(settings)),
      core_(std::make_unique<SimulationCore>("video", settings_.simulation)) {
    for (auto& id : settings_.videoPlacements) placements_[id] = {PlacementKind::ShowAd, false};
    for (auto& id : settings_.rewardedPlacements) placements_[id] = {PlacementKind::ShowAd, true};
    for (auto& id : settings_.promoPlacements) placements_[id] = {PlacementKind::Promo, false};
}

SimulatedVideoNetwork::~SimulatedVideoNetwork() {
    core_.reset();
}

// Only the first call takes effect; later ones just add to startCount_, even with a different game
// id.
void SimulatedVideoNetwork::Start(const std::string& gameId, bool testMode) {
    std::vector<std::string> toFill;
    {
        std::lock_guard lock(core_->mutex());
        ++startCount_;
        if (started_)
            return;
        started_ = true;
        gameId_ = gameId;
        testMode_ = testMode;
        // Stays false when no game id is configured, and then IsReady is false for every
        // placement.
        serving_ = !settings_.gameId.empty() && gameId == settings_.gameId;
        if (serving_) {
            for (auto& [id, p] : placements_) {
                if (p.kind == PlacementKind::ShowAd)
                    toFill.push_back(id);
            }
        }
    }
    if (!serving_) {
        LogWarning("ADSDK: video network started with an unknown game id '" + gameId +
                   "'; nothing will be ready");
    }
    for (auto& id : toFill) Refill(id);
}

// The refilling flag allows one pending request per placement, so a call made meanwhile does
// nothing. Unknown ids are ignored.
void SimulatedVideoNetwork::Refill(const std::string& placementId) {
    {
        std::lock_guard lock(core_->mutex());
        auto it = placements_.find(placementId);
        if (it == placements_.end() || it->second.refilling)
            return;
        it->second.refilling = true;
    }
    SimulatedVideoNetwork* raw =
        this;  // good while SDK work runs: the network joins its thread first
    core_->Schedule(core_->settings().loadSeconds, [raw, placementId] {
        // Fill is read when the answer is due, not when it was requested. With loadSeconds at 2
        // and fill off until second 3, the try at second 2 fails and the retry at second 4 makes
        // the placement ready.
        bool fill = raw->core_->settings().fill;
        {
            std::lock_guard lock(raw->core_->mutex());
            auto& p = raw->placements_[placementId];
            // Must be cleared before the retry below, or Refill would take the old request for a
            // pending one and return.
            p.refilling = false;
            if (fill)
                p.ready = true;
        }
        if (!fill)
            raw->Refill(placementId);
    });
}

bool SimulatedVideoNetwork::started() const {
    std::lock_guard lock(core_->mutex());
    return started_;
}

int SimulatedVideoNetwork::startCount() const {
    std::lock_guard lock(core_->mutex());
    return startCount_;
}

bool SimulatedVideoNetwork::startedInTestMode() const {
    std::lock_guard lock(core_->mutex());
    return testMode_;
}

std::string SimulatedVideoNetwork::startedGameId() const {
    std::lock_guard lock(core_->mutex());
    return gameId_;
}

int SimulatedVideoNetwork::showCount() const {
    std::lock_guard lock(core_->mutex());
    return showCount_;
}

bool SimulatedVideoNetwork::IsReady(const std::string& placementId) const {
    std::lock_guard lock(core_->mutex());
    auto it = placements_.find(placementId);
    return serving_ && it != placements_.end() && it->second.ready;
}

// Content is handed out whether or not an ad is ready, even before Start; readiness is checked
// when it is shown. An unknown id gives null.
std::shared_ptr<PlacementContent> SimulatedVideoNetwork::GetPlacementContent(
    const std::string& placementId) {
    std::lock_guard lock(core_->mutex());
    auto it = placements_.find(placementId);
    if (it == placements_.end())
        return nullptr;
    if (it->second.kind == PlacementKind::Promo)
        return std::make_shared<SimPromoContent>();
    return std::make_shared<SimVideoContent>(weak_from_this(), placementId);
}

void SimulatedVideoNetwork::ShowPlacement(const std::string& placementId,
                                          std::function<void(ShowResult)> finished) {
    bool ready = false;
    bool rewarded = false;
    bool testMode = false;
    {
        std::lock_guard lock(core_->mutex());
        // Counts every attempt, failed ones included.
        ++showCount_;
        auto it = placements_.find(placementId);
        // Checked and spent under one lock: of two shows in quick succession the first takes the
        // ad and the second fails until a refill has arrived.
        ready = serving_ && it != placements_.end() && it->second.ready;
        rewarded = it != placements_.end() && it->second.rewarded;
        if (ready)
            it->second.ready = false;
        testMode = testMode_;
    }
    auto report = [finished](ShowResult r) {
        if (finished)
            finished(r);
    };
    if (!ready) {
        core_->RecordShown(rewarded ? "rewarded" : "interstitial", placementId, "failed");
        // Scheduled with no delay instead of called directly, so the callback does not run inside
        // the game's own call to Show.
        core_->Schedule(0.0, [report] { report(ShowResult::Failed); });
        return;
    }
    ShowSpec spec;
    spec.format = rewarded ? "rewarded" : "interstitial";
    spec.id = placementId;
    spec.rewarded = rewarded;
    spec.testMode = testMode;
    SimulatedVideoNetwork* raw = this;
    // The result is reported before the refill is requested, so the spent ad has not been replaced
    // when the game's callback runs.
    spec.onEnd = [raw, placementId, report](ShowEnd end) {
        report(end == ShowEnd::Completed ? ShowResult::Finished
               : end == ShowEnd::Skipped ? ShowResult::Skipped
                                         : ShowResult::Failed);
        raw->Refill(placementId);
    };
    if (!core_->BeginShow(spec)) {
        std::string message = core_->settings().failureMessage;
        LogInfo("ADSDK: video network: show of '" + placementId + "' failed: " + message);
        core_->Schedule(0.0, [report] { report(ShowResult::Failed); });
        // The ad was already spent above, so without this a refused show would leave the placement
        // empty.
        Refill(placementId);
    }
}

}  // namespace sl::adsdk
