/*
 * Holds an engine's video network in one slot and fills an empty slot with a silent network, which
 * remembers being started but never has an ad.
 */
#include <kit/adsdk/VideoNetwork.h>

#include <engine/core/Engine.h>

namespace sl::adsdk {
namespace {

class SilentVideoNetwork final : public VideoNetwork {
  public:
    void Start(const std::string&, bool) override { started_ = true; }
    bool started() const override { return started_; }
    bool IsReady(const std::string&) const override { return false; }
    std::shared_ptr<PlacementContent> GetPlacementContent(const std::string&) override {
        return nullptr;
    }

  private:
    bool started_ = false;
};

// The engine's slot for its installed network.
struct InstalledVideo {
    std::shared_ptr<VideoNetwork> network;
};

}  // namespace

std::shared_ptr<VideoNetwork> MakeSilentVideoNetwork() {
    return std::make_shared<SilentVideoNetwork>();
}

VideoNetwork& VideoNetwork::Of(Engine& engine) {
    // Bound by reference, so the silent network made below stays in the slot for later calls.
    auto& current = engine.GetOrMake<InstalledVideo>().network;
    if (!current)
        current = MakeSilentVideoNetwork();
    return *current;
}

// A reference from an earlier Of stays valid only while something still owns that network.
void VideoNetwork::Install(Engine& engine, std::shared_ptr<VideoNetwork> network) {
    engine.GetOrMake<InstalledVideo>().network = std::move(network);
}

}  // namespace sl::adsdk
