/*
 * Closes an offer panel, at once when the offer is cancelled or from the callback handed to a
 * rewarded video, and tells whether such a video can be offered now.
 */
#include <game/ReviveOfferwall.h>

#include <engine/app/Platform.h>
#include <engine/core/Object.h>
#include <engine/core/TypeRegistry.h>
#include <engine/ui/Image.h>
#include <engine/ui/Text.h>
#include <game/internal/Kits.h>

SL_REGISTER_COMPONENT(game::ReviveOfferwall, "ReviveOfferwall") {
    SL_FIELD(offerwall);
    SL_FIELD(countDownFillBar);
    SL_FIELD(countDownText);
    SL_FIELD(countDown);
    type.Handler("ShowRewardedVideo", &game::ReviveOfferwall::ShowRewardedVideo);
    type.Handler("CancelOffer", &game::ReviveOfferwall::CancelOffer);
    type.Handler("ShowOfferwall", &game::ReviveOfferwall::ShowOfferwall);
    type.Handler("IsRewardedVideoAvailable", &game::ReviveOfferwall::IsRewardedVideoAvailable);
}

namespace game {

void ReviveOfferwall::ShowRewardedVideo() {
    // The callback captures a copy of the handle and not `this`, so it can run after this
    // component is gone; the null check covers a panel that went first.
    sl::Handle<sl::Object> panel = offerwall;
    gamekit::ShowRewardedVideoVideoNet(engine(), [panel] {
        if (sl::Object* p = panel.get())
            p->SetActive(false);
    });
}

void ReviveOfferwall::CancelOffer() {
    if (sl::Object* p = offerwall.get())
        p->SetActive(false);
}

void ReviveOfferwall::ShowOfferwall() {}

bool ReviveOfferwall::IsRewardedVideoAvailable() {
    // Being offline settles the answer before the video network is asked.
    if (!sl::Platform::Of(engine()).IsOnline())
        return false;
    return gamekit::VideoNetRewardedVideoAvailable(engine());
}

}  // namespace game
