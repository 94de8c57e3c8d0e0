/*
 * Pays video coins into the store and keeps a refused amount as a debt in owed_. Pay adds to the
 * debt and tries at once; OnFrameBegin tries again while something is owed. With 50 owed, Pay(100)
 * sends one batch of 150, and a refusal leaves 150 owed.
 */
#include <game/RewardLedger.h>

#include <engine/core/Log.h>
#include <engine/store/Store.h>
#include <game/Coins.h>

namespace game {

RewardLedger::RewardLedger(sl::Engine& engine) : engine_(engine) {
    engine_.AddSystem(this);
}

RewardLedger::~RewardLedger() {
    if (owed_ > 0)
        sl::LogError("GAME: " + std::to_string(owed_) + " coins earned by videos were never saved");
    engine_.RemoveSystem(this);
}

RewardLedger* RewardLedger::Of(sl::Engine& engine) {
    for (sl::EngineSystem* system : engine.systems()) {
        if (auto* ledger = dynamic_cast<RewardLedger*>(system))
            return ledger;
    }
    return nullptr;
}

bool RewardLedger::Pay(int amount) {
    owed_ = coins::SaturatingAdd(owed_, amount);
    return TryPayOwed();
}

bool RewardLedger::TryPayOwed() {
    // Stamped before the batch, so a refused try also waits kRetrySeconds for the next one.
    lastTry_ = engine_.time().realTime();
    const int paying = owed_;
    if (paying <= 0)
        return true;
    if (!sl::Store::Of(engine_).Batch([paying](sl::StoreBatch& b) { coins::Pay(b, paying); })) {
        sl::LogWarning("GAME: " + std::to_string(paying) +
                       " coins from a video could not be saved yet; trying again");
        return false;
    }
    // Subtracts what this batch paid instead of zeroing, so coins added to owed_ meanwhile would
    // stay owed.
    owed_ -= paying;
    return true;
}

void RewardLedger::OnFrameBegin() {
    if (owed_ > 0 && engine_.time().realTime() - lastTry_ >= kRetrySeconds)
        TryPayOwed();
}

bool PayRewardCoins(sl::Engine& engine, int amount) {
    if (RewardLedger* ledger = RewardLedger::Of(engine))
        return ledger->Pay(amount);
    return sl::Store::Of(engine).Batch([amount](sl::StoreBatch& b) { coins::Pay(b, amount); });
}

}  // namespace game
