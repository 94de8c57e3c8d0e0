/*
 * Supplies the display network an engine has when no other is installed, and keeps the installed
 * one per engine. The silent classes accept their calls and do nothing: a load neither completes
 * nor fails, so callers get no event to wait for. Install puts a network into the engine's slot;
 * Of reads the slot and fills it with a silent network when it is empty.
 */
#include <kit/adsdk/DisplayNetwork.h>

#include <engine/core/Engine.h>

namespace sl::adsdk {
namespace {

class SilentInterstitial final : public InterstitialSlot {
  public:
    void Load(const LoadRequest&) override {}
    bool IsLoaded() const override { return false; }
    void Show() override {}
};

class SilentBanner final : public BannerSlot {
  public:
    void Load(const LoadRequest&) override {}
    void Hide() override {}
    void Show() override {}
    void Destroy() override {}
};

class SilentRewarded final : public RewardedSlot {
  public:
    void Load(const LoadRequest&, const std::string&) override {}
    bool IsLoaded() const override { return false; }
    void Show() override {}
};

class SilentNativeLoader final : public NativeAdLoader {
  public:
    void Load(const LoadRequest&) override {}
};

class SilentDisplayNetwork final : public DisplayNetwork {
  public:
    // The app id is ignored but the start is remembered, so started() still tells whether Start
    // was called.
    void Start(const std::string&) override { started_ = true; }
    bool started() const override { return started_; }
    std::shared_ptr<InterstitialSlot> CreateInterstitial(const std::string&) override {
        return std::make_shared<SilentInterstitial>();
    }
    std::shared_ptr<BannerSlot> CreateBanner(const std::string&, BannerSize,
                                             BannerPosition) override {
        return std::make_shared<SilentBanner>();
    }
    // The same object on each call, unlike the Create methods, because subscriptions made on it
    // must stay.
    std::shared_ptr<RewardedSlot> SharedRewardedVideo() override { return rewarded_; }
    std::shared_ptr<NativeAdLoader> CreateNativeLoader(const std::string&,
                                                       NativeAdFormat) override {
        return std::make_shared<SilentNativeLoader>();
    }

  private:
    bool started_ = false;
    std::shared_ptr<RewardedSlot> rewarded_ = std::make_shared<SilentRewarded>();
};

// The engine's slot for its installed network.
struct InstalledDisplay {
    std::shared_ptr<DisplayNetwork> network;
};

}  // namespace

std::shared_ptr<DisplayNetwork> MakeSilentDisplayNetwork() {
    return std::make_shared<SilentDisplayNetwork>();
}

DisplayNetwork& DisplayNetwork::Of(Engine& engine) {
    auto& current = engine.GetOrMake<InstalledDisplay>().network;
    // Empty on first use and after Install with nullptr; both end in a fresh silent network, so
    // the dereference below never meets null.
    if (!current)
        current = MakeSilentDisplayNetwork();
    return *current;
}

void DisplayNetwork::Install(Engine& engine, std::shared_ptr<DisplayNetwork> network) {
    // Drops the slot's share of the previous network, which is destroyed if nothing else owns it;
    // a reference taken from Of earlier must then not be used.
    engine.GetOrMake<InstalledDisplay>().network = std::move(network);
}

}  // namespace sl::adsdk

#include <engine/core/TypeRegistry.h>

// Scene files and scripts name banner positions.
SL_REGISTRATION(sl::adsdk::BannerPosition) {
    using sl::adsdk::BannerPosition;
    // Content refers to these names, so changing one breaks the files that use it.
    registry.Check(registry.types().RegisterEnum<BannerPosition>({
        {"Top", static_cast<int>(BannerPosition::Top)},
        {"Bottom", static_cast<int>(BannerPosition::Bottom)},
        {"TopLeft", static_cast<int>(BannerPosition::TopLeft)},
        {"TopRight", static_cast<int>(BannerPosition::TopRight)},
        {"BottomLeft", static_cast<int>(BannerPosition::BottomLeft)},
        {"BottomRight", static_cast<int>(BannerPosition::BottomRight)},
        {"Centre", static_cast<int>(BannerPosition::Centre)},
    }));
}
