/*
 * Drives the showroom around one index, spriteCount, which picks the model on the stand, the row
 * of the shared car table and the saved selected player. Step moves the index and refreshes the
 * model, ownership, stats and arrows from it; BuyItem and RewardCoin change the saved coins first
 * and the label after. OnFirstFrame must have run before the arrows work, because it counts the
 * models and looks up the components that the later refreshes write to.
 */
#include <frontend/PlayerSelectionManager.h>

#include <ads/AdsManager.h>
#include <engine/core/Engine.h>
#include <engine/core/Log.h>
#include <engine/core/TypeRegistry.h>
#include <engine/store/Store.h>
#include <engine/ui/Button.h>
#include <engine/ui/Image.h>
#include <engine/ui/Text.h>
#include <game/Coins.h>
#include <game/GameAssets.h>
#include <game/RewardLedger.h>
#include <game/SaveKeys.h>
#include <game/SoundManager.h>

namespace {
void Click(sl::Engine& engine) {
    game::SoundManager::PlaySound(engine, game::SoundManager::Sound::ButtonClick);
}

// An empty handle is passed over, so a scene may leave out a panel or arrow.
void SetActive(const sl::Handle<sl::Object>& o, bool active) {
    if (o)
        o->SetActive(active);
}

// Gives null for an empty handle or a missing component, and callers check for it. With inChildren
// the component may sit on a child, as the price text may under boughtButton.
template <class T>
T* ComponentOf(const sl::Handle<sl::Object>& o, bool inChildren = false) {
    if (!o)
        return nullptr;
    return inChildren ? o->GetComponentInChildren<T>(true) : o->GetComponent<T>();
}

// The table belongs to the shared game assets, so isBought set through this pointer is also what
// ShowroomLabels reads. Null while there is no assets instance.
std::vector<game::GameAssets::CarData>* CarTable() {
    return game::GameAssets::instance ? &game::GameAssets::instance->carDataArray : nullptr;
}

// Null for a missing table or an index outside it. The pointer leads into the vector, so it must
// not be kept across a change of the table's size.
const game::GameAssets::CarData* CarAt(int index) {
    auto* table = CarTable();
    if (!table || index < 0 || index >= static_cast<int>(table->size()))
        return nullptr;
    return &(*table)[static_cast<size_t>(index)];
}
}  // namespace

void PlayerSelectionManager::OnFirstFrame() {
    // Every entry starts again from the first car.
    sl::Store::Of(engine()).SetInt(game::savekeys::kSelectedPlayer, spriteCount);
    select = ComponentOf<sl::ui::Button>(selectButton);
    speed = ComponentOf<sl::ui::Image>(speedBar);
    handle = ComponentOf<sl::ui::Image>(handleBar);
    accel = ComponentOf<sl::ui::Image>(AccelBar);
    carValue = ComponentOf<sl::ui::Text>(boughtButton, true);
    coinsValue = ComponentOf<sl::ui::Text>(coins);
    if (coinsValue)
        coinsValue->text = std::to_string(sl::Store::Of(engine()).GetInt(game::savekeys::kCoins));
    BringCarDetails(spriteCount);
    // Replaces any value set in the scene. It counts models, not table rows, and while it is 0
    // Step refuses every move.
    totalPlayers = static_cast<int>(playerModels.size());
    // Ownership and the arrows are left as the scene is built: in the state for car 0.
}

void PlayerSelectionManager::BringCarDetails(int index) {
    const game::GameAssets::CarData* r = CarAt(index);
    // Without a row the bars and the price are left untouched and a warning is logged.
    if (!r) {
        sl::LogWarning("PlayerSelection: no car data for car " + std::to_string(index));
        return;
    }
    // The table's stats are divided by 100 to give the bar's fill: a speed of 85 fills 0.85 of it.
    if (speed)
        speed->SetFillAmount(static_cast<float>(r->speed) / 100.0f);
    if (handle)
        handle->SetFillAmount(static_cast<float>(r->handling) / 100.0f);
    if (accel)
        accel->SetFillAmount(static_cast<float>(r->accel) / 100.0f);
    if (carValue)
        carValue->text = std::to_string(r->price);
}

void PlayerSelectionManager::CarBoughtOrNot() {
    const game::GameAssets::CarData* r = CarAt(spriteCount);
    // A car with no data counts as not owned: the buy button shows and Select stays disabled.
    bool owned = r && r->isBought;
    SetActive(boughtButton, !owned);
    if (select)
        select->interactable = owned;
}

void PlayerSelectionManager::ShowModel(int index, bool active) {
    if (index >= 0 && index < static_cast<int>(playerModels.size()))
        SetActive(playerModels[static_cast<size_t>(index)], active);
}

// With 5 models, index 0 shows only the right arrow, index 2 shows both and index 4 only the left.
void PlayerSelectionManager::UpdateArrows() {
    SetActive(leftButton, spriteCount > 0);
    SetActive(rightButton, spriteCount < totalPlayers - 1);
}

void PlayerSelectionManager::Step(int delta) {
    int next = spriteCount + delta;
    // An arrow pressed at the end (a script, a stale tap) has no car to go to.
    if (next < 0 || next >= totalPlayers)
        return;
    // The old model is hidden while spriteCount still names it; moving the index first would leave
    // the old model showing beside the new one.
    ShowModel(spriteCount, false);
    spriteCount = next;
    ShowModel(spriteCount, true);
    Click(engine());
    CarBoughtOrNot();
    BringCarDetails(spriteCount);
    UpdateArrows();
    // Saved for each car stepped to, owned or not, and not just when one is selected.
    sl::Store::Of(engine()).SetInt(game::savekeys::kSelectedPlayer, spriteCount);
}

void PlayerSelectionManager::Left() {
    Step(-1);
}
void PlayerSelectionManager::Right() {
    Step(+1);
}

void PlayerSelectionManager::BuyItem() {
    Click(engine());
    const game::GameAssets::CarData* r = CarAt(spriteCount);
    if (!r)
        return;
    int price = r->price;
    sl::Store& store = sl::Store::Of(engine());
    // Exactly the price is enough: 500 coins buy a car at 500 and leave 0.
    if (store.GetInt(game::savekeys::kCoins) < price) {
        SetActive(notEnoughCoinsPanel, true);
    } else {
        // The coins and the car are saved together: a crash cannot take one without the other.
        // Nothing changes on screen until they are on disk; a failed save leaves the showroom as
        // it was, and the store's notice tells the player why.
        const int car = spriteCount;
        // The coins are read again through the batch, so the subtraction and both writes belong to
        // the same save. With 1200 coins and a price of 500 it writes 700 and the car's bought
        // flag.
        const bool saved = store.Batch([&](sl::StoreBatch& batch) {
            batch.SetInt(game::savekeys::kCoins, batch.GetInt(game::savekeys::kCoins) - price);
            batch.SetInt(game::savekeys::CarBought(car), 1);
        });
        // Returning here also skips hiding the model at the end, which matters because no panel is
        // open whose closing would show it again.
        if (!saved) {
            sl::LogWarning("PlayerSelection: car " + std::to_string(car) +
                           " was not bought: " + store.lastFailure());
            return;
        }
        (*CarTable())[static_cast<size_t>(car)].isBought = true;
        // Read back from the store rather than worked out here, so the label shows the saved
        // amount.
        if (coinsValue)
            coinsValue->text = std::to_string(store.GetInt(game::savekeys::kCoins));
        SetActive(boughtButton, false);
        SetActive(successPanel, true);
        if (auto* b = ComponentOf<sl::ui::Button>(selectButton))
            b->interactable = true;
    }
    // The model is hidden while either panel is up.
    ShowModel(spriteCount, false);
}

// Shows again the model that BuyItem hid; closing the other panel does the same.
void PlayerSelectionManager::CloseSuccessPanel() {
    Click(engine());
    SetActive(successPanel, false);
    ShowModel(spriteCount, true);
}

void PlayerSelectionManager::CloseNotEnoughCoinPanel() {
    Click(engine());
    SetActive(notEnoughCoinsPanel, false);
    ShowModel(spriteCount, true);
}

void PlayerSelectionManager::RewardCoin() {
    // The video may end after the showroom is gone: the coins are paid all the same, and the
    // label only while it exists.
    sl::Handle<PlayerSelectionManager> self = this;
    // The callback holds this component through a handle, which tests empty once the component is
    // gone, and the engine by its own reference, so paying the coins does not touch the component.
    AdsManager::ShowRewardedVideo(
        engine(), RewardedVideoAdPriority::VideoNet, [self, &engine = engine()] {
            sl::Store& store = sl::Store::Of(engine);
            // Coins the save refuses are owed by the run's ledger and paid once it takes them.
            if (!game::PayRewardCoins(engine, kRewardCoins))
                sl::LogError("GAME: the video reward could not be saved yet");
            // From here on the component's own members are used, so this test must stay ahead of
            // them and after the payment.
            if (!self)
                return;
            self->coinsValue = ComponentOf<sl::ui::Text>(self->coins);
            if (self->coinsValue)
                self->coinsValue->text = std::to_string(store.GetInt(game::savekeys::kCoins));
        });
}

void PlayerSelectionManager::LoadMenuScene() {
    Click(engine());
    AdsManager::ShowInterstitial(engine(), InterstitialAdPriority::Admob);
    StartCoroutine(WaitForSoundToPlay("MainMenu"));
}

void PlayerSelectionManager::LoadLevelScene() {
    Click(engine());
    StartCoroutine(WaitForSoundToPlay("Levels"));
}

// The name is taken by value so that the coroutine keeps its own copy across the wait; a reference
// to the caller's temporary string would dangle by the time the scene is loaded.
sl::Routine PlayerSelectionManager::WaitForSoundToPlay(std::string sceneName) {
    // The click has already been started by the caller, so it has half a second of game time to be
    // heard before the scene changes.
    co_await sl::WaitGameSeconds(0.5);
    engine().scenes().LoadScene(sceneName);
}

SL_REGISTER_COMPONENT(PlayerSelectionManager, "PlayerSelectionManager") {
    SL_FIELD(playerModels);
    SL_FIELD(successPanel);
    SL_FIELD(notEnoughCoinsPanel);
    SL_FIELD(leftButton);
    SL_FIELD(rightButton);
    SL_FIELD(selectButton);
    SL_FIELD(speedBar);
    SL_FIELD(handleBar);
    SL_FIELD(AccelBar);
    SL_FIELD(coins);
    SL_FIELD(boughtButton);
    SL_FIELD(spriteCount);
    SL_FIELD(totalPlayers);
    type.Handler("Left", &PlayerSelectionManager::Left);
    type.Handler("Right", &PlayerSelectionManager::Right);
    type.Handler("BuyItem", &PlayerSelectionManager::BuyItem);
    type.Handler("CloseSuccessPanel", &PlayerSelectionManager::CloseSuccessPanel);
    type.Handler("CloseNotEnoughCoinPanel", &PlayerSelectionManager::CloseNotEnoughCoinPanel);
    type.Handler("RewardCoin", &PlayerSelectionManager::RewardCoin);
    type.Handler("LoadMenuScene", &PlayerSelectionManager::LoadMenuScene);
    type.Handler("LoadLevelScene", &PlayerSelectionManager::LoadLevelScene);
}
