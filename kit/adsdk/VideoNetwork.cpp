#include <kit/adsdk/VideoNetwork.h>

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

std::shared_ptr<VideoNetwork>& CurrentVideo() {
    static std::shared_ptr<VideoNetwork> current;
    return current;
}

}  // namespace

std::shared_ptr<VideoNetwork> MakeSilentVideoNetwork() {
    return std::make_shared<SilentVideoNetwork>();
}

VideoNetwork& VideoNetwork::Current() {
    auto& current = CurrentVideo();
    if (!current)
        current = MakeSilentVideoNetwork();
    return *current;
}

void VideoNetwork::SetCurrent(std::shared_ptr<VideoNetwork> network) {
    CurrentVideo() = std::move(network);
}

}  // namespace sl::adsdk
