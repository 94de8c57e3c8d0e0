#pragma once
// A panel of its own that offers the rewarded video; watching it to the end closes the panel.
// It pays nothing itself. The countdown widgets are the scene's to drive.
#include <engine/core/Component.h>
#include <engine/core/Handle.h>

namespace sl {
class Object;
namespace ui {
class Image;
class Text;
}  // namespace ui
}  // namespace sl

namespace game {

class ReviveOfferwall : public sl::Component {
  public:
    sl::Handle<sl::Object> offerwall;
    sl::Handle<sl::ui::Image> countDownFillBar;
    sl::Handle<sl::ui::Text> countDownText;
    int countDown = 5;

    void ShowRewardedVideo();
    void CancelOffer();
    void ShowOfferwall();
    // Offline: false; else the second network's video alone.
    bool IsRewardedVideoAvailable();
};

}  // namespace game
