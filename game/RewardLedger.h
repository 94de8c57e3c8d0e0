#pragma once
// Coins a watched video earned while the save refused them (a full disk, a sync that keeps
// failing): owed, not lost. The ledger pays what is owed with the next batch that commits, tried
// again every few seconds of real time, and pays it once: what is owed shrinks only by what a
// committed batch paid. It lives as long as the run (the app makes it), so a video that ends
// after its scene has gone is paid too. In memory only: a run that quits while the disk still
// refuses has nowhere to keep the debt.
#include <engine/core/Engine.h>

namespace game {

class RewardLedger final : public sl::EngineSystem {
  public:
    static constexpr double kRetrySeconds = 3.0;

    explicit RewardLedger(sl::Engine& engine);
    ~RewardLedger() override;

    sl::SystemPhase phase() const override { return sl::SystemPhase::Simulation; }
    void OnFrameBegin() override;

    // The engine's ledger; null in tools and tests that run without one.
    static RewardLedger* Of(sl::Engine& engine);

    // Pays `amount` coins with whatever is still owed, in one batch. False when the save refused:
    // the coins are owed then, and paid by a later try.
    bool Pay(int amount);
    int owed() const { return owed_; }

  private:
    bool TryPayOwed();

    sl::Engine& engine_;
    int owed_ = 0;
    double lastTry_ = 0.0;
};

// A video's coins through the engine's ledger, or straight into the store when it has none;
// false when the save refused them (with a ledger they are then owed, not lost).
bool PayRewardCoins(sl::Engine& engine, int amount);

}  // namespace game
