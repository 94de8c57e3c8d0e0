#pragma once
// The clock, timeline and screen state shared by the objects of one simulated network. Requests
// schedule work; each engine frame Advance moves the clock on by the frame's real time, runs the
// work that has come due on the network's SDK thread, and waits for it, so the effects of a frame's
// events reach the main thread's dispatch queue in a fixed order (runs stay deterministic).
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <kit/adsdk/AdSettings.h>
#include <kit/adsdk/DisplayNetwork.h>
#include <kit/adsdk/SdkThread.h>

namespace sl::adsdk {

// One ad that went on screen.
struct ShownAd {
    std::string network;  // "display" or "video"
    std::string format;   // "interstitial", "rewarded", "banner", "native"
    std::string id;       // ad-unit id or placement id
    double atSeconds = 0.0;
    std::string result;  // "showing", "finished", "skipped", "failed", "closed", "on screen", ...
};

enum class ShowEnd { Completed, Skipped, Failed };

struct ShowSpec {
    std::string format;
    std::string id;
    bool rewarded = false;  // a skip button, and a reward at the end of the countdown
    bool testMode = false;
    std::function<void()> onRewardEarned;  // SDK thread
    std::function<void(ShowEnd)> onEnd;    // SDK thread
};

// What the screen shows of the current full-screen ad.
struct ShowView {
    uint64_t id = 0;
    std::string network;
    std::string format;
    bool rewarded = false;
    bool testMode = false;
    double secondsLeft = 0.0;
    bool canClose = false;  // the countdown has run out
};

struct BannerView {
    uint64_t id = 0;
    BannerPosition position = BannerPosition::Top;
    bool visible = true;
    std::string unitId;
};

class SimulationCore : public std::enable_shared_from_this<SimulationCore> {
  public:
    SimulationCore(std::string network, SimulationSettings settings);
    ~SimulationCore();

    const std::string& network() const { return network_; }

    // Runs `work` on the SDK thread once `delaySeconds` of the clock have passed. Any thread; never
    // while holding mutex().
    void Schedule(double delaySeconds, SdkThread::Work work);
    // Main thread, once a frame.
    void Advance(double seconds);
    double now() const;

    SimulationSettings settings() const;
    void SetSettings(const SimulationSettings& settings);
    void SetFill(bool fill);
    void SetOutcome(RewardOutcome outcome);

    // Full-screen ads, one at a time. False (and nothing shown) while another is up or when the
    // network's shows fail; a failed show records its attempt.
    bool BeginShow(ShowSpec spec);
    bool showing() const;
    ShowView CurrentShow() const;
    // A player's clicks on the card (windowed runs). Close works once the countdown is over. Their
    // events are raised at the next Advance, like every other.
    void ClickClose();
    void ClickSkip();
    // Headless runs end every show by itself after its countdown, with the configured outcome;
    // windowed runs wait for the player.
    void SetInteractive(bool interactive);

    // Banners on screen.
    // `onClicked` runs on the SDK thread when the player clicks the strip.
    uint64_t AddBanner(BannerPosition position, std::string unitId,
                       std::function<void()> onClicked);
    void ClickBanner(uint64_t id);
    void SetBannerVisible(uint64_t id, bool visible);
    void RemoveBanner(uint64_t id);
    std::vector<BannerView> Banners() const;

    void RecordShown(std::string format, std::string id, std::string result);
    std::vector<ShownAd> Shown() const;
    void ClearShown();

    SdkThread& thread() { return *thread_; }
    std::mutex& mutex() const { return mutex_; }

  private:
    struct Timed {
        double due;
        uint64_t seq;
        SdkThread::Work work;
    };
    struct Show {
        uint64_t id;
        ShowSpec spec;
        double elapsed = 0.0;
        double duration = 0.0;
        bool countdownDone = false;
        size_t shownIndex = 0;
    };
    // Ends the current show: its callbacks go to `out`. Needs the lock.
    void EndShowLocked(ShowEnd end, std::vector<SdkThread::Work>& out);

    std::string network_;
    mutable std::mutex mutex_;
    SimulationSettings settings_;
    double now_ = 0.0;
    uint64_t nextSeq_ = 1;
    std::vector<Timed> timeline_;
    // Advance's lists, kept between frames (main thread only).
    std::vector<Timed> readyScratch_;
    std::vector<SdkThread::Work> dueScratch_;
    std::unique_ptr<Show> show_;
    uint64_t nextShowId_ = 1;
    bool interactive_ = false;
    std::vector<BannerView> banners_;
    std::vector<std::pair<uint64_t, std::function<void()>>> bannerClicks_;
    uint64_t nextBannerId_ = 1;
    std::vector<ShownAd> shown_;
    std::unique_ptr<SdkThread> thread_;
};

}  // namespace sl::adsdk
