#pragma once
// The second ad network's SDK: video ads by named placement. The SDK keeps its placements ready by
// itself; the game only starts it, asks whether a placement is ready and shows its content. A show
// reports how it ended through a finish callback called on the SDK's own thread.
#include <functional>
#include <memory>
#include <string>

namespace sl {
class Engine;
}

namespace sl::adsdk {

// How a video show ended. The values are the network's.
enum class ShowResult : int { Failed = 0, Skipped = 1, Finished = 2 };

enum class PlacementKind : int { ShowAd = 0, Promo = 1 };

class PlacementContent {
  public:
    virtual ~PlacementContent() = default;
    virtual PlacementKind kind() const = 0;
};

// Content of the show-ad kind.
class ShowAdContent : public PlacementContent {
  public:
    PlacementKind kind() const final { return PlacementKind::ShowAd; }
    virtual void Show() = 0;
    // `finished` runs once, on the SDK's thread, when the show ends.
    virtual void Show(std::function<void(ShowResult)> finished) = 0;
};

class VideoNetwork {
  public:
    virtual ~VideoNetwork() = default;

    virtual void Start(const std::string& gameId, bool testMode) = 0;
    virtual bool started() const = 0;
    virtual bool IsReady(const std::string& placementId) const = 0;
    // Null for a placement the network does not know.
    virtual std::shared_ptr<PlacementContent> GetPlacementContent(
        const std::string& placementId) = 0;

    // The engine's network; without one installed, never ready and no content. Main thread.
    static VideoNetwork& Of(Engine& engine);
    // nullptr: back to the silent network.
    static void Install(Engine& engine, std::shared_ptr<VideoNetwork> network);
};

std::shared_ptr<VideoNetwork> MakeSilentVideoNetwork();

}  // namespace sl::adsdk
