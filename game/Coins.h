#pragma once
// The coin balance ("Coins"): every payout goes through here, so that a large stored balance (an
// old or hand-edited save) stays at the int's maximum instead of overflowing into a negative one.
#include <climits>

#include <engine/store/Store.h>
#include <game/SaveKeys.h>

namespace game {

namespace coins {

// balance + amount for a payout (amount >= 0), held at INT_MAX; a negative stored balance (a
// damaged save) counts as 0, so an addition never stores a negative balance.
constexpr int SaturatingAdd(int balance, int amount) {
    if (balance < 0)
        balance = 0;
    if (amount <= 0)
        return balance;
    return balance > INT_MAX - amount ? INT_MAX : balance + amount;
}

// Adds a payout to the stored balance inside the caller's batch; returns the new balance.
inline int Pay(sl::StoreBatch& batch, int amount) {
    int balance = SaturatingAdd(batch.GetInt(savekeys::kCoins), amount);
    batch.SetInt(savekeys::kCoins, balance);
    return balance;
}

}  // namespace coins

}  // namespace game
