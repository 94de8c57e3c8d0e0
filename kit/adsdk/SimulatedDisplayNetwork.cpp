/*
 * Simulates an ad network whose ad objects answer load requests after a delay and run their shows
 * through one shared SimulationCore. The network hands out interstitial, banner, rewarded and
 * native objects that point back to it weakly, so loading and showing do nothing once it is gone.
 * A Load is logged, its outcome settled at once by LoadFailure, and the answer scheduled on the
 * core, which is where the load events come from. Slot states, the load log and the start data
 * share the core's mutex; it is released before an event is raised or the core is asked to show or
 * schedule something.
 */
#include <kit/adsdk/SimulatedDisplayNetwork.h>

#include <engine/core/Handle.h>
#include <engine/core/Log.h>
#include <engine/core/Object.h>
#include <kit/adsdk/HouseAdArt.h>

namespace sl::adsdk {
namespace {

// The work of ad objects runs on the SDK thread with a raw pointer to their network: the network
// joins that thread before it goes, so the pointer is good for as long as such work runs.
// Main-thread calls reach the network through a weak pointer.
using Network = SimulatedDisplayNetwork;

// Idle stands alike for never loaded, failed and already shown. Loading lasts from the request to
// the scheduled answer, and only Loaded lets Show go ahead.
enum class SlotState { Idle, Loading, Loaded };

// The load bookkeeping the interstitial and the rewarded video share: the state under the core's
// mutex, the is-loaded test, and the network's answer after its load time.
template <class Self>
class FullScreenLoad {
  protected:
    explicit FullScreenLoad(std::weak_ptr<Network> network) : network_(std::move(network)) {}

    // A slot whose network is gone counts as not loaded.
    bool Loaded() const {
        // The local shared pointer is declared before the lock, so the mutex stays alive until the
        // lock has been released.
        auto net = network_.lock();
        if (!net)
            return false;
        std::lock_guard lock(net->core().mutex());
        return state_ == SlotState::Loaded;
    }

    // Loaded, or failed with the configured message (the slot is idle again), after the load time.
    void FinishLoadLater(Network& net, const std::string& unitId) {
        // shared_from_this belongs to the derived slot, hence the cast. The copy captured below
        // keeps the slot alive until its answer has run, even if the game drops it meanwhile.
        auto self = static_cast<Self*>(this)->shared_from_this();
        Network* raw = &net;
        // Settled at request time: if fill is on now and is switched off before loadSeconds have
        // passed, this load still succeeds.
        auto failure = net.LoadFailure(unitId);
        net.core().Schedule(net.core().settings().loadSeconds, [self, raw, failure] {
            {
                std::lock_guard lock(raw->core().mutex());
                // The state changes before the event, so a handler that calls Load again finds the
                // slot idle and can start a new request.
                self->state_ = failure ? SlotState::Idle : SlotState::Loaded;
            }
            // Raised with the mutex released, because a handler may call IsLoaded or Load, which
            // lock it. Success raises no event here; it shows only through IsLoaded.
            if (failure)
                self->failedToLoad.Raise(self, LoadFailedArgs{*failure});
        });
    }

    std::weak_ptr<Network> network_;
    SlotState state_ = SlotState::Idle;  // under the core's mutex
};

// An interstitial goes from Idle to Loading to Loaded and back to Idle when shown, so each show
// needs a load of its own.
class SimInterstitial final : public InterstitialSlot,
                              public FullScreenLoad<SimInterstitial>,
                              public std::enable_shared_from_this<SimInterstitial> {
  public:
    SimInterstitial(std::weak_ptr<Network> network, std::string unitId)
        : FullScreenLoad(std::move(network)), unitId_(std::move(unitId)) {}

    void Load(const LoadRequest& request) override {
        auto net = network_.lock();
        if (!net)
            return;
        // Logged before the state is checked, so a request that is then ignored still appears in
        // the log.
        net->RecordLoad({"interstitial", unitId_, request.childDirected});
        {
            std::lock_guard lock(net->core().mutex());
            // Only a running load blocks a new one. Calling Load on a loaded slot sends it back to
            // Loading, so IsLoaded is false again until the new answer arrives.
            if (state_ == SlotState::Loading)
                return;
            state_ = SlotState::Loading;
        }
        FinishLoadLater(*net, unitId_);
    }

    bool IsLoaded() const override { return Loaded(); }

    void Show() override {
        auto net = network_.lock();
        if (!net)
            return;
        {
            // The test and the change happen under one lock, so two calls to Show cannot both use
            // the same load.
            std::lock_guard lock(net->core().mutex());
            if (state_ != SlotState::Loaded)
                return;
            state_ = SlotState::Idle;  // an interstitial is shown once
        }
        auto self = shared_from_this();
        ShowSpec spec;
        spec.format = "interstitial";
        spec.id = unitId_;
        // The callback holds a reference to the slot, so the slot lives at least as long as the
        // show keeps its spec. Any end but Failed raises closed, a skipped show included.
        spec.onEnd = [self](ShowEnd end) {
            if (end != ShowEnd::Failed)
                self->closed.Raise(self, AdEventArgs{});
        };
        net->core().BeginShow(std::move(spec));
    }

  private:
    std::string unitId_;
};

// A banner puts itself on screen when a load first fills; no call to Show is needed. The strip
// itself belongs to the core, and Hide, Show and Destroy reach it through screenId_.
class SimBanner final : public BannerSlot, public std::enable_shared_from_this<SimBanner> {
  public:
    SimBanner(std::weak_ptr<Network> network, std::string unitId, BannerPosition position)
        : network_(std::move(network)), unitId_(std::move(unitId)), position_(position) {}

    void Load(const LoadRequest& request) override {
        auto net = network_.lock();
        if (!net)
            return;
        net->RecordLoad({"banner", unitId_, request.childDirected});
        {
            std::lock_guard lock(net->core().mutex());
            // Nothing resets destroyed_, so a destroyed banner cannot be loaded again.
            if (destroyed_ || loading_)
                return;
            loading_ = true;
        }
        auto self = shared_from_this();
        Network* raw = net.get();
        auto failure = net->LoadFailure(unitId_);
        net->core().Schedule(net->core().settings().loadSeconds, [self, raw, failure] {
            bool place = false;
            {
                std::lock_guard lock(raw->core().mutex());
                self->loading_ = false;
                // A later load that fills keeps the strip already there: with screenId_ at 7,
                // place is false, no second strip is added and no event is raised.
                place = !failure && !self->destroyed_ && self->screenId_ == 0;
            }
            if (failure) {
                self->failedToLoad.Raise(self, LoadFailedArgs{*failure});
                return;
            }
            if (!place)
                return;
            // Added with the mutex released, so Destroy may run on the main thread between the
            // check above and the storing of the id below. The click callback holds a reference to
            // the banner, which keeps it alive while the strip can still be clicked.
            uint64_t id =
                raw->core().AddBanner(self->position_, self->unitId_, [self] { self->Clicked(); });
            bool destroyedMeanwhile = false;
            {
                std::lock_guard lock(raw->core().mutex());
                self->screenId_ = id;
                // Closes that gap. A Destroy that ran while screenId_ was still 0 found no strip
                // to remove, so the flag it left is read here and the new strip is taken down. A
                // Destroy that comes after the id is stored removes the strip itself.
                destroyedMeanwhile = self->destroyed_;
            }
            if (destroyedMeanwhile)
                raw->core().RemoveBanner(id);
        });
    }

    void Hide() override { SetVisible(false); }
    void Show() override { SetVisible(true); }

    // Also works while a load is pending: there is no strip to remove yet, but the flag stops the
    // answer from leaving one on screen.
    void Destroy() override {
        auto net = network_.lock();
        if (!net)
            return;
        uint64_t id = 0;
        {
            std::lock_guard lock(net->core().mutex());
            destroyed_ = true;
            id = screenId_;
        }
        if (id)
            net->core().RemoveBanner(id);
    }

  private:
    // A click on the strip (SDK thread): the landing page opens and, once the player is back, the
    // banner reports it closed.
    void Clicked() { closed.Raise(shared_from_this(), AdEventArgs{}); }

    // Before the strip is placed and after Destroy the id comes out as 0, and the call does
    // nothing.
    void SetVisible(bool visible) {
        auto net = network_.lock();
        if (!net)
            return;
        uint64_t id = 0;
        {
            std::lock_guard lock(net->core().mutex());
            id = destroyed_ ? 0 : screenId_;
        }
        if (id)
            net->core().SetBannerVisible(id, visible);
    }

    std::weak_ptr<Network> network_;
    std::string unitId_;
    BannerPosition position_;
    // Under the core's mutex.
    bool loading_ = false;
    bool destroyed_ = false;
    // The core's id for the strip; 0 until one has been placed.
    uint64_t screenId_ = 0;
};

// The rewarded slot takes its ad unit with each Load and not at construction, since one object
// serves every caller of SharedRewardedVideo.
class SimRewarded final : public RewardedSlot,
                          public FullScreenLoad<SimRewarded>,
                          public std::enable_shared_from_this<SimRewarded> {
  public:
    explicit SimRewarded(std::weak_ptr<Network> network) : FullScreenLoad(std::move(network)) {}

    void Load(const LoadRequest& request, const std::string& adUnitId) override {
        auto net = network_.lock();
        if (!net)
            return;
        net->RecordLoad({"rewarded", adUnitId, request.childDirected});
        {
            std::lock_guard lock(net->core().mutex());
            // One load at a time; a loaded video stays loaded.
            if (state_ != SlotState::Idle)
                return;
            state_ = SlotState::Loading;
            // Stored only once the request is accepted, so an ignored call cannot change the unit
            // of the loaded video. With unit A loaded, a Load for B is logged, yet Show still
            // reports A.
            unitId_ = adUnitId;
        }
        FinishLoadLater(*net, adUnitId);
    }

    bool IsLoaded() const override { return Loaded(); }

    void Show() override {
        auto net = network_.lock();
        if (!net)
            return;
        std::string unit;
        {
            std::lock_guard lock(net->core().mutex());
            if (state_ != SlotState::Loaded)
                return;
            state_ = SlotState::Idle;
            // Copied under the lock: the slot is idle from here on, so another Load may replace
            // unitId_ before the spec is filled in.
            unit = unitId_;
        }
        auto self = shared_from_this();
        ShowSpec spec;
        spec.format = "rewarded";
        spec.id = unit;
        spec.rewarded = true;
        // The reward has a callback apart from the end of the show. closed is raised for skipped
        // shows too, so it does not tell that a reward was earned.
        spec.onRewardEarned = [self] { self->rewarded.Raise(self, Reward{"reward", 1.0}); };
        spec.onEnd = [self](ShowEnd end) {
            if (end != ShowEnd::Failed)
                self->closed.Raise(self, AdEventArgs{});
        };
        net->core().BeginShow(std::move(spec));
    }

  private:
    std::string unitId_;  // under the core's mutex
};

// Texts are copied and pictures made at construction, so the ad can still be read and linked after
// its network is gone; only recording the impression needs the network.
class SimNativeAd final : public NativeAd {
  public:
    SimNativeAd(std::weak_ptr<Network> network, std::string unitId, const HouseAdSettings& house)
        : network_(std::move(network)),
          unitId_(std::move(unitId)),
          headline_(house.headline),
          callToAction_(house.callToAction),
          advertiser_(house.advertiser),
          icon_(MakeHouseAdIcon()),
          choices_(MakeAdChoicesLogo()) {}

    std::shared_ptr<Texture> IconTexture() const override { return icon_; }
    std::shared_ptr<Texture> ChoicesLogoTexture() const override { return choices_; }
    std::string Headline() const override { return headline_; }
    std::string CallToAction() const override { return callToAction_; }
    std::string Advertiser() const override { return advertiser_; }

    bool RegisterIconObject(Object& o) override { return Register(icon, o); }
    bool RegisterChoicesLogoObject(Object& o) override { return Register(choices, o); }
    bool RegisterHeadlineObject(Object& o) override { return Register(headline, o); }
    bool RegisterCallToActionObject(Object& o) override { return Register(cta, o); }
    bool RegisterAdvertiserObject(Object& o) override { return Register(advertiser, o); }

  private:
    // The ad counts as seen once its headline is linked to something on screen.
    bool Register(ObjectHandle& slot, Object& o) {
        // Linking a second object to the same part replaces the first.
        slot = ObjectHandle(&o);
        // The addresses are compared to tell which member was passed in. Linking the headline
        // twice records one impression; linking only the icon records none.
        if (&slot == &headline && !impressionRecorded_) {
            impressionRecorded_ = true;
            if (auto net = network_.lock())
                net->core().RecordShown("native", unitId_, "on screen");
        }
        return true;
    }

    std::weak_ptr<Network> network_;
    std::string unitId_;
    std::string headline_, callToAction_, advertiser_;
    std::shared_ptr<Texture> icon_, choices_;
    // Main thread only.
    ObjectHandle icon, choices, headline, cta, advertiser;
    bool impressionRecorded_ = false;
};

// Unlike the slots above, the loader keeps no loading state: two calls to Load bring two answers,
// each with an ad of its own if it fills. Success is announced by an event here, not by a flag to
// poll.
class SimNativeLoader final : public NativeAdLoader,
                              public std::enable_shared_from_this<SimNativeLoader> {
  public:
    SimNativeLoader(std::weak_ptr<Network> network, std::string unitId)
        : network_(std::move(network)), unitId_(std::move(unitId)) {}

    void Load(const LoadRequest& request) override {
        auto net = network_.lock();
        if (!net)
            return;
        net->RecordLoad({"native", unitId_, request.childDirected});
        // Made here on the main thread, so its textures are never created or released elsewhere.
        auto ad = std::make_shared<SimNativeAd>(network_, unitId_, net->houseAd());
        auto self = shared_from_this();
        auto failure = net->LoadFailure(unitId_);
        net->core().Schedule(net->core().settings().loadSeconds, [self, ad, failure]() mutable {
            if (failure) {
                self->failedToLoad.Raise(self, LoadFailedArgs{*failure});
            } else {
                self->loaded.Raise(self, NativeAdLoadedArgs{ad});
            }
            ad.reset();
        });
    }

  private:
    std::weak_ptr<Network> network_;
    std::string unitId_;
};

}  // namespace

// The core takes its simulation settings from the member settings_, which is declared and so
// initialised before it; the parameter has been moved from by then.
SimulatedDisplayNetwork::SimulatedDisplayNetwork(DisplayNetworkSettings settings,
                                                 HouseAdSettings houseAd)
    : settings_(std::move(settings)),
      houseAd_(std::move(houseAd)),
      core_(std::make_unique<SimulationCore>("display", settings_.simulation)) {}

SimulatedDisplayNetwork::~SimulatedDisplayNetwork() {
    core_.reset();
}

// An app id other than the configured one only brings a warning: the network starts all the same
// and keeps the id it was given. Without a configured id nothing is compared.
void SimulatedDisplayNetwork::Start(const std::string& appId) {
    if (!settings_.appId.empty() && appId != settings_.appId) {
        LogWarning("ADSDK: display network started with an unknown app id '" + appId + "'");
    }
    std::lock_guard lock(core_->mutex());
    started_ = true;
    startedAppId_ = appId;
}

bool SimulatedDisplayNetwork::started() const {
    std::lock_guard lock(core_->mutex());
    return started_;
}

std::string SimulatedDisplayNetwork::startedAppId() const {
    std::lock_guard lock(core_->mutex());
    return startedAppId_;
}

// weak_from_this gives an empty pointer unless a shared_ptr owns the network, and a slot made with
// an empty pointer ignores every Load and Show.
std::shared_ptr<InterstitialSlot> SimulatedDisplayNetwork::CreateInterstitial(
    const std::string& adUnitId) {
    return std::make_shared<SimInterstitial>(weak_from_this(), adUnitId);
}

// Only the unit id and the position reach the strip; the size is ignored.
std::shared_ptr<BannerSlot> SimulatedDisplayNetwork::CreateBanner(const std::string& adUnitId,
                                                                  BannerSize,
                                                                  BannerPosition position) {
    return std::make_shared<SimBanner>(weak_from_this(), adUnitId, position);
}

// Made on first use and then handed to every caller. The network owns the slot while the slot
// points back weakly, so the two do not keep each other alive.
std::shared_ptr<RewardedSlot> SimulatedDisplayNetwork::SharedRewardedVideo() {
    if (!rewarded_)
        rewarded_ = std::make_shared<SimRewarded>(weak_from_this());
    return rewarded_;
}

std::shared_ptr<NativeAdLoader> SimulatedDisplayNetwork::CreateNativeLoader(
    const std::string& adUnitId, NativeAdFormat) {
    return std::make_shared<SimNativeLoader>(weak_from_this(), adUnitId);
}

void SimulatedDisplayNetwork::RecordLoad(LoadRecord record) {
    std::lock_guard lock(core_->mutex());
    loads_.push_back(std::move(record));
}

// Returns a copy, so the caller can walk it while further loads are logged.
std::vector<LoadRecord> SimulatedDisplayNetwork::Loads() const {
    std::lock_guard lock(core_->mutex());
    return loads_;
}

// Each comparison adds 1 or 0. Requests that failed or were ignored count as well, since they are
// logged on arrival.
int SimulatedDisplayNetwork::LoadCount(std::string_view format) const {
    std::lock_guard lock(core_->mutex());
    int n = 0;
    for (auto& l : loads_) n += l.format == format;
    return n;
}

void SimulatedDisplayNetwork::ClearLoads() {
    std::lock_guard lock(core_->mutex());
    loads_.clear();
}

// The unit id is checked ahead of the fill setting, so an unknown unit gets its own message even
// while fill is off.
std::optional<std::string> SimulatedDisplayNetwork::LoadFailure(const std::string& unitId) const {
    if (!settings_.KnowsUnit(unitId))
        return "Unknown ad unit id '" + unitId + "'";
    SimulationSettings s = core_->settings();
    if (!s.fill)
        return s.failureMessage;
    return std::nullopt;
}

}  // namespace sl::adsdk
