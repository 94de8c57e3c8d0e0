#pragma once
// The clock of one attempt and what the player keeps from it: the race time, the checkpoint
// splits, the medal against the level's par, and the saved best run.
//
// Time is game time counted in physics steps (slow motion stretches it, a paused game stops
// it), so the same inputs give the same time to the millisecond.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include <game/SaveKeys.h>

namespace sl {
class StoreBatch;
class Store;
}  // namespace sl

namespace game {

// Its saved keys are in game/SaveKeys.h (savekeys::LevelBestMs, LevelSplitMs, LevelMedal).

enum class Medal : int { None = 0, Bronze = 1, Silver = 2, Gold = 3 };

const char* MedalName(Medal medal);

// Medal thresholds, as shares of the par time: gold at par or better, silver up to 15 % over,
// bronze up to 30 % over, none beyond. A level without a par gives no medal.
inline constexpr double kSilverShare = 1.15;
inline constexpr double kBronzeShare = 1.30;
Medal MedalFor(int timeMs, int parMs);

// "m:ss.cc" (minutes, seconds, hundredths), e.g. 83456 ms -> "1:23.45". Negative shows as 0.
std::string FormatRaceTime(int ms);
// "+1.23" / "-0.40": a split against the best, to the hundredth.
std::string FormatSplitDelta(int deltaMs);

// The clock of one attempt, fed one physics step at a time.
class RaceTimer {
  public:
    static constexpr int kMaxSplits = 16;

    void Start() { running_ = started_ = true; }
    // Adds one physics step of game time while running.
    void Step(double seconds) {
        if (running_)
            elapsed_ += seconds;
    }
    // A checkpoint captured: its split is the time now. Ignored past kMaxSplits.
    void Split() {
        if (splitCount_ < kMaxSplits)
            splits_[static_cast<size_t>(splitCount_++)] = elapsedMs();
    }
    // Stops the clock for good: reached the finish (finished) or the attempt ended another way.
    void Finish() {
        if (running_)
            finished_ = true;
        running_ = false;
    }
    void Stop() { running_ = false; }

    bool started() const { return started_; }
    bool running() const { return running_; }
    bool finished() const { return finished_; }
    double elapsedSeconds() const { return elapsed_; }
    int elapsedMs() const { return static_cast<int>(elapsed_ * 1000.0 + 0.5); }
    int splitCount() const { return splitCount_; }
    int split(int k) const { return splits_[static_cast<size_t>(k)]; }

  private:
    double elapsed_ = 0.0;
    std::array<int, kMaxSplits> splits_{};
    int splitCount_ = 0;
    bool started_ = false;
    bool running_ = false;
    bool finished_ = false;
};

// What a finished run changed in the saved records.
struct RaceRecordResult {
    bool written = false;  // a finished run was there to record
    bool newBest = false;
    int timeMs = 0;
    int previousBestMs = 0;  // 0 = there was none
    Medal medal = Medal::None;
};

// Writes the run's best time, its splits and its medal when it beats the stored best (or there is
// none). Runs inside the completion's batch, after the completion's own writes.
RaceRecordResult WriteRaceRecord(sl::StoreBatch& batch, int level, const RaceTimer& run, int parMs);

}  // namespace game
