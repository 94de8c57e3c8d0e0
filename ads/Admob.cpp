/*
 * Starts the display network, requests a native ad each time the component is enabled, and copies
 * what arrives into the scene's widgets. The work is split in two: the loaded handler only stores
 * the ad and raises nativeLoaded, then OnFrame lowers the flag, fills the widgets, registers their
 * objects with the ad and shows the panel. Widget handles that give null are skipped one by one,
 * so a scene may use only some of them.
 */
#include <ads/Admob.h>

#include <ads/MainThreadRelay.h>
#include <engine/core/Object.h>
#include <engine/core/TypeRegistry.h>
#include <engine/ui/RawImage.h>
#include <engine/ui/Text.h>
#include <kit/adsdk/AdSettings.h>

using sl::adsdk::DisplayNetwork;

void Admob::OnCreate() {
    if (auto* panel = adNativePanel.get())
        panel->SetActive(false);
    DisplayNetwork::Of(engine()).Start(idApp);
}

void Admob::OnEnable() {
    // The game's own ids win over what the scene says; a settings file without them leaves the
    // scene's values.
    const auto& ids = sl::adsdk::AdSettings::FromContent(engine()).display;
    // Each id is replaced on its own: settings that give only a nativeUnitId change idNative and
    // leave idApp as it was.
    if (!ids.appId.empty())
        idApp = ids.appId;
    if (!ids.nativeUnitId.empty())
        idNative = ids.nativeUnitId;
    // Has to follow the id copies, because the loader is created with idNative right away.
    RequestNativeAd();
}

void Admob::RequestNativeAd() {
    adLoader_ = DisplayNetwork::Of(engine()).CreateNativeLoader(idNative,
                                                                sl::adsdk::NativeAdFormat::Unified);
    // Subscribed before Load, so that the loaded event cannot come before there is a handler for
    // it.
    adLoader_->loaded.Subscribe(OnMainThread(*this, &Admob::HandleOnUnifiedNativeAdLoaded));
    adLoader_->Load(AdRequestBuild());
}

sl::adsdk::LoadRequest Admob::AdRequestBuild() {
    return sl::adsdk::LoadRequestBuilder().Build();
}

void Admob::HandleOnUnifiedNativeAdLoaded(const sl::adsdk::AdSender&,
                                          const sl::adsdk::NativeAdLoadedArgs& args) {
    // No widget work here: the next per-frame step does it.
    adNative = args.nativeAd;
    // A second ad that arrives before OnFrame runs replaces the first in adNative, so one fill
    // shows the latest.
    nativeLoaded = true;
}

void Admob::OnFrame() {
    if (!nativeLoaded)
        return;
    // Lowered before the null test, so an event that carried no ad is dealt with once and not
    // looked at again every frame.
    nativeLoaded = false;
    if (!adNative)
        return;
    auto icon = adNative->IconTexture();
    auto choices = adNative->ChoicesLogoTexture();
    std::string headline = adNative->Headline();
    std::string callToAction = adNative->CallToAction();
    std::string advertiser = adNative->Advertiser();

    if (auto* w = adIcon.get())
        w->texture = icon;
    if (auto* w = adChoices.get())
        w->texture = choices;
    if (auto* w = adHeadline.get())
        w->text = headline;
    if (auto* w = adAdvertiser.get())
        w->text = advertiser;
    if (auto* w = adCallToAction.get())
        w->text = callToAction;

    // Tells the ad which scene object shows each of its assets. The results are dropped on
    // purpose: a refused registration does not keep the panel from showing.
    if (auto* w = adIcon.get())
        (void)adNative->RegisterIconObject(w->object());
    if (auto* w = adChoices.get())
        (void)adNative->RegisterChoicesLogoObject(w->object());
    if (auto* w = adHeadline.get())
        (void)adNative->RegisterHeadlineObject(w->object());
    if (auto* w = adCallToAction.get())
        (void)adNative->RegisterCallToActionObject(w->object());
    if (auto* w = adAdvertiser.get())
        (void)adNative->RegisterAdvertiserObject(w->object());

    if (auto* panel = adNativePanel.get())
        panel->SetActive(true);
}

SL_REGISTER_COMPONENT(Admob, "Admob") {
    // If a scene sets this to true with no ad stored, the first OnFrame lowers it and stops at the
    // null adNative.
    SL_FIELD(nativeLoaded);
    SL_FIELD(idApp);
    SL_FIELD(idNative);
    SL_FIELD(adNativePanel);
    SL_FIELD(adIcon);
    SL_FIELD(adChoices);
    SL_FIELD(adHeadline);
    SL_FIELD(adCallToAction);
    SL_FIELD(adAdvertiser);
    type.Handler("RequestNativeAd", &Admob::RequestNativeAd);
}
