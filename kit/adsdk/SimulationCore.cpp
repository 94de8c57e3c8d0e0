/*
 * Keeps a simulated clock and turns scheduled work, one full-screen show and banner clicks into
 * callbacks on the SDK thread. Schedule and the click methods only add to the timeline; Advance
 * moves the clock, gathers what is due together with the show's own callbacks, then posts it all
 * and waits with the lock released. BeginShow fills the single show slot and EndShowLocked empties
 * it, called from Advance or from a click. mutex_ guards the clock, timeline, show, banners and
 * records.
 */
#include <kit/adsdk/SimulationCore.h>

#include <algorithm>
#include <cstdint>

#include <engine/core/Log.h>

namespace sl::adsdk {

// Members initialise in declaration order, so network_ is ready when thread_ takes its name from
// it; the parameter has been moved from by then.
SimulationCore::SimulationCore(std::string network, SimulationSettings settings)
    : network_(std::move(network)),
      settings_(std::move(settings)),
      thread_(std::make_unique<SdkThread>(network_ + " ads")) {}

SimulationCore::~SimulationCore() {
    // Work already queued still runs (it may lock mutex_, which lives until the end of this body).
    thread_.reset();
}

void SimulationCore::Schedule(double delaySeconds, SdkThread::Work work) {
    std::lock_guard lock(mutex_);
    // A negative delay counts as zero. With now_ at 10, a delay of 2.5 comes due at 12.5.
    timeline_.push_back({now_ + std::max(0.0, delaySeconds), nextSeq_++, std::move(work)});
}

void SimulationCore::Advance(double seconds) {
    // Both lists keep their storage from frame to frame: a frame in which nothing comes due
    // allocates nothing (std::stable_partition took a buffer from the heap every frame).
    std::vector<SdkThread::Work>& due = dueScratch_;
    due.clear();
    {
        // The lock ends with this block, before any work runs: work that calls Schedule takes
        // mutex_ itself, and waiting for it with the lock held would deadlock.
        std::lock_guard lock(mutex_);
        now_ += seconds;
        // What has come due leaves the timeline; the rest keeps its order.
        std::vector<Timed>& ready = readyScratch_;
        ready.clear();
        // Compacts in place, with `kept` as the next slot to fill. With now_ at 3 and due times 5,
        // 2, 7, the 2 goes to `ready`, the 7 moves into slot 1 and the tail is erased.
        size_t kept = 0;
        for (size_t i = 0; i < timeline_.size(); ++i) {
            if (timeline_[i].due > now_) {
                // An entry already in its place is not moved onto itself, which might empty its
                // work.
                if (kept != i)
                    timeline_[kept] = std::move(timeline_[i]);
                ++kept;
            } else {
                ready.push_back(std::move(timeline_[i]));
            }
        }
        timeline_.erase(timeline_.begin() + static_cast<std::ptrdiff_t>(kept), timeline_.end());
        // std::sort is not stable, so seq settles equal due times in the order they were
        // scheduled.
        std::sort(ready.begin(), ready.end(), [](const Timed& a, const Timed& b) {
            return a.due != b.due ? a.due < b.due : a.seq < b.seq;
        });
        for (auto& t : ready) due.push_back(std::move(t.work));
        ready.clear();

        // The show's callbacks follow this frame's timeline work. A show begun by that work starts
        // counting at the next Advance, since the work runs after this block.
        if (show_) {
            show_->elapsed += seconds;
            // countdownDone latches, so an interactive show that stays up for further frames
            // passes here once.
            if (!show_->countdownDone && show_->elapsed >= show_->duration) {
                show_->countdownDone = true;
                // Read when the countdown ends, so a SetOutcome made during the show still counts.
                RewardOutcome outcome = settings_.rewardOutcome;
                // In interactive runs a rewarded show that reaches its end pays whatever the
                // configured outcome.
                bool pays =
                    show_->spec.rewarded && (interactive_ || outcome == RewardOutcome::Finished);
                // Paid once: the callback moves out (a copy could take the heap).
                if (pays && show_->spec.onRewardEarned)
                    due.push_back(std::move(show_->spec.onRewardEarned));
                // The reward is queued before the end, so onRewardEarned is posted ahead of onEnd.
                if (!interactive_) {
                    bool skipped = show_->spec.rewarded && outcome == RewardOutcome::Skipped;
                    EndShowLocked(skipped ? ShowEnd::Skipped : ShowEnd::Completed, due);
                }
            }
        }
    }
    if (due.empty())
        return;
    for (auto& work : due) thread_->Post(std::move(work));
    due.clear();
    // Work that a callback schedules meanwhile, even with no delay, waits in timeline_ for the
    // next Advance.
    thread_->Drain();
}

double SimulationCore::now() const {
    std::lock_guard lock(mutex_);
    return now_;
}

SimulationSettings SimulationCore::settings() const {
    std::lock_guard lock(mutex_);
    return settings_;
}

void SimulationCore::SetSettings(const SimulationSettings& settings) {
    std::lock_guard lock(mutex_);
    settings_ = settings;
}

void SimulationCore::SetFill(bool fill) {
    std::lock_guard lock(mutex_);
    settings_.fill = fill;
}

void SimulationCore::SetOutcome(RewardOutcome outcome) {
    std::lock_guard lock(mutex_);
    settings_.rewardOutcome = outcome;
}

// When this returns false the spec is dropped and neither of its callbacks runs. A busy slot is
// only logged, while a configured failure, which applies to rewarded and other formats alike,
// leaves a record.
bool SimulationCore::BeginShow(ShowSpec spec) {
    std::lock_guard lock(mutex_);
    if (show_) {
        LogInfo("ADSDK: " + network_ + ": another ad is on screen; " + spec.format + " not shown");
        return false;
    }
    if (settings_.rewardOutcome == RewardOutcome::Failed) {
        shown_.push_back({network_, spec.format, spec.id, now_, "failed"});
        return false;
    }
    auto show = std::make_unique<Show>();
    show->id = nextShowId_++;
    show->duration = settings_.showSeconds;
    // Taken before the push, so it is the index of the record added next: with two records present
    // it is 2.
    show->shownIndex = shown_.size();
    shown_.push_back({network_, spec.format, spec.id, now_, "showing"});
    // Moved last, because the record above copies the format and id from it.
    show->spec = std::move(spec);
    show_ = std::move(show);
    return true;
}

bool SimulationCore::showing() const {
    std::lock_guard lock(mutex_);
    return show_ != nullptr;
}

// With no show up the view keeps its defaults; show ids start at 1, so id 0 means none.
ShowView SimulationCore::CurrentShow() const {
    std::lock_guard lock(mutex_);
    ShowView v;
    if (!show_)
        return v;
    v.id = show_->id;
    v.network = network_;
    v.format = show_->spec.format;
    v.rewarded = show_->spec.rewarded;
    v.testMode = show_->spec.testMode;
    // A frame can overshoot the countdown: 5.02 elapsed of 5 gives 0, not a negative time.
    v.secondsLeft = std::max(0.0, show_->duration - show_->elapsed);
    v.canClose = show_->countdownDone;
    return v;
}

// Needs a current show. A completed one is recorded as "finished" if rewarded and "closed"
// otherwise.
void SimulationCore::EndShowLocked(ShowEnd end, std::vector<SdkThread::Work>& out) {
    const char* result = end == ShowEnd::Skipped  ? "skipped"
                         : end == ShowEnd::Failed ? "failed"
                         : show_->spec.rewarded   ? "finished"
                                                  : "closed";
    if (show_->shownIndex < shown_.size())
        shown_[show_->shownIndex].result = result;
    // The show ends here: its callback moves into the work (which keeps it inline).
    if (show_->spec.onEnd)
        out.push_back([onEnd = std::move(show_->spec.onEnd), end] { onEnd(end); });
    show_.reset();
}

// The end callback is collected under the lock and scheduled after it, because Schedule locks the
// same non-recursive mutex.
void SimulationCore::ClickClose() {
    std::vector<SdkThread::Work> work;
    {
        std::lock_guard lock(mutex_);
        if (!show_ || !show_->countdownDone)
            return;
        EndShowLocked(ShowEnd::Completed, work);
    }
    for (auto& w : work) Schedule(0.0, std::move(w));
}

// Works only before the countdown is over, so a skipped show has not paid; its unused
// onRewardEarned is destroyed with it.
void SimulationCore::ClickSkip() {
    std::vector<SdkThread::Work> work;
    {
        std::lock_guard lock(mutex_);
        if (!show_ || !show_->spec.rewarded || show_->countdownDone)
            return;
        EndShowLocked(ShowEnd::Skipped, work);
    }
    for (auto& w : work) Schedule(0.0, std::move(w));
}

void SimulationCore::SetInteractive(bool interactive) {
    std::lock_guard lock(mutex_);
    interactive_ = interactive;
}

uint64_t SimulationCore::AddBanner(BannerPosition position, std::string unitId,
                                   std::function<void()> onClicked) {
    std::lock_guard lock(mutex_);
    uint64_t id = nextBannerId_++;
    // The click callback is kept apart under the same id, so Banners can hand out plain copies of
    // the views.
    banners_.push_back({id, position, true, unitId});
    bannerClicks_.emplace_back(id, std::move(onClicked));
    shown_.push_back({network_, "banner", std::move(unitId), now_, "on screen"});
    return id;
}

void SimulationCore::SetBannerVisible(uint64_t id, bool visible) {
    std::lock_guard lock(mutex_);
    for (auto& b : banners_) {
        if (b.id == id)
            b.visible = visible;
    }
}

void SimulationCore::RemoveBanner(uint64_t id) {
    std::function<void()> dropped;  // released outside the lock
    // Declared after `dropped`, so it unlocks first: locals are destroyed in reverse order.
    std::lock_guard lock(mutex_);
    banners_.erase(std::remove_if(banners_.begin(), banners_.end(),
                                  [id](const BannerView& b) { return b.id == id; }),
                   banners_.end());
    for (auto it = bannerClicks_.begin(); it != bannerClicks_.end(); ++it) {
        if (it->first == id) {
            dropped = std::move(it->second);
            bannerClicks_.erase(it);
            break;
        }
    }
}

// The callback is copied, so the banner can be clicked again, and a click already scheduled still
// runs after RemoveBanner.
void SimulationCore::ClickBanner(uint64_t id) {
    std::function<void()> onClicked;
    {
        std::lock_guard lock(mutex_);
        for (auto& [bid, fn] : bannerClicks_) {
            if (bid == id)
                onClicked = fn;
        }
    }
    if (onClicked)
        Schedule(0.0, std::move(onClicked));
}

std::vector<BannerView> SimulationCore::Banners() const {
    std::lock_guard lock(mutex_);
    return banners_;
}

void SimulationCore::RecordShown(std::string format, std::string id, std::string result) {
    std::lock_guard lock(mutex_);
    shown_.push_back({network_, std::move(format), std::move(id), now_, std::move(result)});
}

std::vector<ShownAd> SimulationCore::Shown() const {
    std::lock_guard lock(mutex_);
    return shown_;
}

void SimulationCore::ClearShown() {
    std::lock_guard lock(mutex_);
    shown_.clear();
    // The show's record is gone. SIZE_MAX fails the bounds check in EndShowLocked; the old index
    // could overwrite the result of a later record.
    if (show_)
        show_->shownIndex = SIZE_MAX;
}

}  // namespace sl::adsdk
