#pragma once
// What the simulated networks put on the screen: the full-screen card of the ad being shown (a
// house ad for the game with its countdown, a close button once the countdown is over, and a skip
// button on rewarded videos) and the banner strips. In a window the card's buttons and the strips
// take clicks and touches. Main thread.
#include <glm/vec2.hpp>

#include <kit/adsdk/AdSettings.h>
#include <kit/adsdk/DisplayNetwork.h>

namespace sl {
class Engine;
}

namespace sl::adsdk {

class SimulationCore;

struct ScreenRect {
    glm::vec2 min{0.0f};  // pixels, top-left origin
    glm::vec2 max{0.0f};
    bool Contains(glm::vec2 p) const {
        return p.x >= min.x && p.y >= min.y && p.x < max.x && p.y < max.y;
    }
};

// The layout, apart from drawing so tests can check it.
struct CardLayout {
    ScreenRect card, close, skip;
};
CardLayout LayoutCard(glm::vec2 screen);
// A standard banner (320 x 50 points) scaled to the screen's width class.
ScreenRect LayoutBanner(glm::vec2 screen, BannerPosition position);

class AdScreen {
  public:
    AdScreen(Engine& engine, HouseAdSettings houseAd);
    ~AdScreen();

    // Whether a press at this point (pixels, bottom-left origin, as input gives them) is the
    // ads' own: anywhere while a card is up, on a visible banner's strip otherwise.
    bool Covers(const SimulationCore& display, const SimulationCore& video, glm::vec2 point) const;
    // Clicks and touches of this frame on the card's buttons and the banners.
    void HandleInput(SimulationCore& display, SimulationCore& video);
    // Adds the card and the banners to the overlay.
    void Draw(SimulationCore& display, SimulationCore& video);
    // Makes the card's art and bakes its text sizes for this screen size, so that the first ad
    // shown does not stall its frame: one size a call, or every size still missing with `all`
    // (something is on screen). Nothing to do until the screen size changes.
    void Prepare(glm::vec2 screen, bool all);

  private:
    struct Art;
    Engine& engine_;
    HouseAdSettings houseAd_;
    Art* art_ = nullptr;
    glm::vec2 preparedFor_{-1.0f, -1.0f};
};

}  // namespace sl::adsdk
