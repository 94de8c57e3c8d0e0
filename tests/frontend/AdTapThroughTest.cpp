// A full-screen ad takes the whole press and its release: clicking the card's close button must
// not also click the button beneath once the card is gone. Banners take taps on their strip only.
#include "FrontendWorld.h"

#include <engine/input/Input.h>
#include <engine/ui/Graphic.h>
#include <kit/adsdk/AdScreen.h>

namespace fetest {
namespace {

constexpr glm::ivec2 kScreen{1280, 720};  // the ads' screen without a renderer

// A mouse click as a window delivers it: moved there, pressed in one frame, released in a later
// one.
void ClickAt(FrontendWorld& w, glm::vec2 bottomLeftPoint) {
    sl::Input& in = sl::Input::Of(sl::Engine::Current());
    in.MouseMove(bottomLeftPoint);
    in.MouseButton(sl::kMouseLeft, true);
    w.Frames(2);
    in.MouseButton(sl::kMouseLeft, false);
    w.Frames(2);
}

glm::vec2 CentreOf(FrontendWorld& w, const std::string& path) {
    w.ui.Layout();
    sl::Object& o = w.Get(path);
    for (const auto& item : w.ui.drawList()) {
        if (item.graphic.get() && &item.graphic->object() == &o)
            return item.screenRect.center();
    }
    ADD_FAILURE() << path << " is not drawn";
    return {};
}

glm::vec2 CloseButtonCentre() {
    sl::adsdk::CardLayout l = sl::adsdk::LayoutCard(glm::vec2(kScreen));
    glm::vec2 topLeft = (l.close.min + l.close.max) * 0.5f;
    return {topLeft.x, static_cast<float>(kScreen.y) - topLeft.y};
}

struct Interactive : FrontendWorld {
    explicit Interactive(const std::string& scene) : FrontendWorld(scene) {
        ui.SetScreenSize(kScreen);
        networks.display().core().SetInteractive(true);
        networks.video().core().SetInteractive(true);
        sl::Input::Of(sl::Engine::Current()).Reset();
        Frames(5);  // first frames; the videos load
    }
};

// In the showroom the close button lies over the "+500 coins" button: closing the reward video
// used to start the next one, and each further close paid another 500.
TEST(AdTapThrough, ClosingTheRewardVideoStartsNoOther) {
    Interactive w("PlayerSelection");
    const glm::vec2 close = CloseButtonCentre();
    ASSERT_EQ(w.ui.HitTest(close).selectable,
              w.Get("Canvas/CoinsVideoButton").GetComponent<sl::ui::Selectable>())
        << "the fixture needs the video button beneath the card's close button";
    ClickAt(w, CentreOf(w, "Canvas/CoinsVideoButton"));
    ASSERT_EQ(w.Shown("rewarded"), 1);
    ASSERT_TRUE(w.networks.display().core().showing() || w.networks.video().core().showing());
    ClickAt(w, close);
    w.Frames(5);
    EXPECT_FALSE(w.networks.display().core().showing() || w.networks.video().core().showing());
    EXPECT_EQ(w.Shown("rewarded"), 1) << "a click on the close button reached the button beneath";
    EXPECT_EQ(w.Saved("Coins"), 500);
    // The card gone, the same spot is the video button again: one video, one close, one payout.
    ClickAt(w, close);
    ASSERT_EQ(w.Shown("rewarded"), 2);
    ClickAt(w, close);
    w.Frames(5);
    EXPECT_EQ(w.Shown("rewarded"), 2);
    EXPECT_EQ(w.Saved("Coins"), 1000);
}

// A press that began on nothing of the ads reaches the UI as before; one on the card does not,
// even though the card has gone by the release.
TEST(AdTapThrough, OnlyPressesOnTheAdsAreTaken) {
    Interactive w("PlayerSelection");
    const glm::vec2 button = CentreOf(w, "Canvas/CoinsVideoButton");
    sl::Input& in = sl::Input::Of(sl::Engine::Current());
    EXPECT_FALSE(in.PositionClaimed(button)) << "no ad is up";
    ClickAt(w, button);
    ASSERT_EQ(w.Shown("rewarded"), 1);
    EXPECT_TRUE(in.PositionClaimed(button)) << "the card covers the whole screen";
    // Pressed on the card, released after it closed: neither reaches the button.
    in.MouseMove(button);
    in.MouseButton(sl::kMouseLeft, true);
    w.Frames(1);
    EXPECT_TRUE(in.PointerClaimed(sl::Input::kMousePointer));
    in.MouseMove(CloseButtonCentre());
    w.Frames(1);
    auto& core = w.networks.display().core().showing() ? w.networks.display().core()
                                                       : w.networks.video().core();
    core.ClickClose();
    w.Frames(2);
    in.MouseMove(button);
    in.MouseButton(sl::kMouseLeft, false);
    w.Frames(2);
    EXPECT_EQ(w.Shown("rewarded"), 1);
    EXPECT_FALSE(in.PointerClaimed(sl::Input::kMousePointer)) << "the claim ends after the release";
    // The card is gone: the next click is the UI's again.
    w.Frames(5);
    ClickAt(w, button);
    EXPECT_EQ(w.Shown("rewarded"), 2);
}

// The main menu's banner takes taps on its strip; next to it the UI answers as before.
TEST(AdTapThrough, ABannerTakesTapsOnItsStripOnly) {
    Interactive w("MainMenu");
    w.Frames(5);
    ASSERT_FALSE(w.networks.display().core().Banners().empty());
    const auto strip = sl::adsdk::LayoutBanner(glm::vec2(kScreen),
                                               w.networks.display().core().Banners()[0].position);
    const glm::vec2 inside{(strip.min.x + strip.max.x) * 0.5f,
                           static_cast<float>(kScreen.y) - (strip.min.y + 2.0f)};
    const glm::vec2 below{inside.x, static_cast<float>(kScreen.y) - (strip.max.y + 2.0f)};
    sl::Input& in = sl::Input::Of(sl::Engine::Current());
    EXPECT_TRUE(in.PositionClaimed(inside));
    EXPECT_FALSE(in.PositionClaimed(below));
}

}  // namespace
}  // namespace fetest
