/*
 * Keeps the showroom's labels in step with the car on show by working them out again each frame.
 * Nothing notifies it of a step or a purchase: it reads the index from PlayerSelectionManager,
 * ownership and price from the shared car table, and the coins from the store.
 */
#include <frontend/ShowroomLabels.h>

#include <engine/core/Engine.h>
#include <engine/core/Object.h>
#include <engine/core/TypeRegistry.h>
#include <engine/store/Store.h>
#include <engine/ui/Text.h>
#include <frontend/PlayerSelectionManager.h>
#include <game/GameAssets.h>
#include <game/SaveKeys.h>

SL_REGISTER_COMPONENT(ShowroomLabels, "ShowroomLabels") {
    SL_FIELD(carNames);
    SL_FIELD(nameText);
    SL_FIELD(selectLabel);
    SL_FIELD(lockReason);
    SL_FIELD(selectWord);
    SL_FIELD(lockedWord);
}

namespace {

void SetText(const sl::Handle<sl::Object>& holder, const std::string& text) {
    sl::Object* o = holder.get();
    auto* t = o ? o->GetComponent<sl::ui::Text>() : nullptr;
    // OnFrame passes the same words in frame after frame, so the text is written only when it
    // differs.
    if (t && t->text != text)
        t->text = text;
}

}  // namespace

void ShowroomLabels::OnFrame() {
    auto* showroom = engine().FindComponent<PlayerSelectionManager>();
    game::GameAssets* assets = game::GameAssets::instance.get();
    if (!showroom || !assets)
        return;
    const int car = showroom->spriteCount;
    if (car < 0 || static_cast<size_t>(car) >= assets->carDataArray.size())
        return;
    // A car beyond the end of the name list gets an empty name, so the previous car's name does
    // not linger.
    SetText(nameText, static_cast<size_t>(car) < carNames.size()
                          ? carNames[static_cast<size_t>(car)]
                          : std::string());
    const game::GameAssets::CarData& data = assets->carDataArray[static_cast<size_t>(car)];
    if (data.isBought) {
        SetText(selectLabel, selectWord);
        SetText(lockReason, "");
        return;
    }
    SetText(selectLabel, lockedWord);
    const int coins = sl::Store::Of(engine()).GetInt(game::savekeys::kCoins);
    std::string reason = "Buy it first: " + std::to_string(data.price) + " coins";
    // With a price of 500 and 350 coins the line ends in "(150 more needed)"; with enough coins
    // only the price is given.
    if (coins < data.price)
        reason += " (" + std::to_string(data.price - coins) + " more needed)";
    SetText(lockReason, reason);
}
