#pragma once
// The native ad panel: fills a panel of the scene with a native ad of the first network (icon,
// ad-choices logo, headline, call to action, advertiser) and keeps the panel hidden until an ad
// has arrived and been filled in. It is also where the first network's SDK is started. It works
// on its own; nothing calls it. The loaded event is handled on the main thread, and the widgets
// are filled in the next per-frame step. The component must not sit inside its own panel, which
// is hidden at first.
#include <memory>
#include <string>

#include <engine/core/Component.h>
#include <engine/core/Handle.h>
#include <kit/adsdk/DisplayNetwork.h>

namespace sl::ui {
class RawImage;
class Text;
}  // namespace sl::ui

class Admob : public sl::Component {
  public:
    std::shared_ptr<sl::adsdk::NativeAd> adNative;
    bool nativeLoaded = false;
    // Replaced by the ids in content/settings/ads.toml each time the component is enabled.
    std::string idApp;
    std::string idNative;
    sl::ObjectHandle adNativePanel;
    sl::Handle<sl::ui::RawImage> adIcon;
    sl::Handle<sl::ui::RawImage> adChoices;
    sl::Handle<sl::ui::Text> adHeadline;
    sl::Handle<sl::ui::Text> adCallToAction;
    sl::Handle<sl::ui::Text> adAdvertiser;

    void OnCreate() override;
    void OnEnable() override;
    void OnFrame() override;

    void RequestNativeAd();
    sl::adsdk::LoadRequest AdRequestBuild();
    void HandleOnUnifiedNativeAdLoaded(const sl::adsdk::AdSender& sender,
                                       const sl::adsdk::NativeAdLoadedArgs& args);

  private:
    std::shared_ptr<sl::adsdk::NativeAdLoader> adLoader_;
};
