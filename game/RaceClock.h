#pragma once
// The race against the clock in the gameplay scene: times the attempt, shows it on the HUD (time,
// speed, level, checkpoints, the split at each checkpoint, the time limit), fails the attempt when
// the level's time limit runs out, keeps the run's best time and splits, and fills the end panel
// with the run's time, best, medal and coins.
//
// The clock starts on the first physics step in which the driver gives throttle or brake, and runs
// while the state is Playing and no revive offer is up; it stops at the finish. It counts physics
// steps of game time, so slow motion stretches it and the pause stops it.
//
// It only watches the play controller (state, checkpoints, panels): the level's flow stays the
// controller's. The completion writes the record through RecordFinishedRun in its own batch.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <engine/core/Component.h>
#include <engine/core/Handle.h>
#include <engine/core/Routine.h>
#include <engine/input/Key.h>
#include <game/GhostRun.h>
#include <game/PlayerSettings.h>
#include <game/RaceRecord.h>

namespace sl {
class Object;
}

namespace game {

class CourseDescription;
class GameManager;

class RaceClock : public sl::Component {
  public:
    // The clock of the loaded gameplay scene; empty once its scene is gone.
    static sl::Handle<RaceClock> instance;

    // HUD labels (objects with a Text), each optional.
    sl::Handle<sl::Object> timeText;
    sl::Handle<sl::Object> limitText;
    sl::Handle<sl::Object> speedText;
    sl::Handle<sl::Object> levelText;
    sl::Handle<sl::Object> checkPointsText;
    sl::Handle<sl::Object> splitText;
    // End panels: the run's time, best, medal and coins; the badge shown for a new best.
    sl::Handle<sl::Object> resultText;
    sl::Handle<sl::Object> failResultText;
    sl::Handle<sl::Object> newBestBadge;
    // The translucent car that drives the level's best run (inactive while there is none). Its
    // children are the see-through models of the cars in the car table's order; the one of the
    // car that drove the run is shown.
    sl::Handle<sl::Object> ghostCar;
    bool showGhost = true;
    float splitShowSeconds = 2.5f;  // real seconds a split stays up
    // Keys by name (engine/input/Key.h): restart the level at once, pause or resume. The gamepad's
    // Start button pauses as well.
    std::string restartKey = "r";
    std::string pauseKey = "p";
    float limitWarnSeconds = 10.0f;  // the time turns red this long before the limit

    const RaceTimer& timer() const { return timer_; }
    int limitMs() const { return limitMs_; }
    int parMs() const { return parMs_; }
    int level() const { return level_; }
    bool timedOut() const { return timedOut_; }
    const RaceRecordResult& record() const { return record_; }

    // The completion's part of the run, taken on the game's thread when the completion is
    // handed to the store: the clock stops (the finish may have been reached in the last step
    // before the clock saw it) and the recording ends. Empty (`live` false) without a live clock.
    struct FinishedRun {
        bool live = false;
        RaceTimer timer;
        int parMs = 0;
    };
    static FinishedRun FinishRun();
    // Written inside the completion's batch after its own writes, from what FinishRun took (on
    // any thread: it touches nothing but the batch): the run's time becomes the level's best when
    // it is one.
    static RaceRecordResult RecordFinishedRun(sl::StoreBatch& batch, int level,
                                              const FinishedRun& run);
    // Once that batch has committed: the end panel and the best-run file follow what it wrote.
    static void KeepRecord(const RaceRecordResult& record, int level);

    // The next gameplay scene drives its car with this run's controls instead of the player's
    // (`stuntline --replay FILE`); the scene must be set up for the run's level and car.
    static void SetReplay(std::shared_ptr<const GhostRun> run);
    static bool replayPending();
    // Every attempt is also saved to this file when it ends (`stuntline --record FILE`).
    static void SetRecordFile(std::filesystem::path file);

    // This attempt as recorded so far; the best run shown as the ghost (null when none).
    const GhostRun& recording() const { return run_; }
    const GhostRun* ghost() const { return ghost_.get(); }
    bool replaying() const { return !replaySteps_.empty(); }
    // The finish time of the run being replayed (0 when none or it did not finish).
    int replayFinishMs() const { return replayFinishMs_; }

    // The player's camera, ghost and restart key (the settings panels call it on a change).
    void ApplySettings(const PlayerSettings& settings);

    // The restart key's action: the same level again at once, with no ad and no loading panel.
    // Ignored during the celebration, before the completion is saved (it would be lost).
    void Restart();
    // The pause key's action: pauses while driving, resumes from the pause menu.
    void TogglePause();

    void OnCreate() override;
    void OnEnable() override;
    void OnFirstFrame() override;
    void OnFrame() override;
    void OnDestroy() override;

  private:
    sl::Routine AfterEachStep();
    void Step();
    void ShowHud();
    void ShowSplit(int k);
    void ShowResult();
    void TimeUp();
    void ReadKeys();
    void Record(const GameManager& gm);
    void EndRecording();
    void SaveRuns();
    void PlaceGhost();
    void ShowGhostModel(int car);

    RaceTimer timer_;
    GhostRun run_;
    bool recording_ = true;
    bool runSaved_ = false;
    bool recordSaved_ = false;
    size_t stepIndex_ = 0;
    int nextPoseMs_ = 0;
    std::shared_ptr<const GhostRun> ghost_;
    std::vector<GhostInput> replaySteps_;
    int replayFinishMs_ = 0;
    const CourseDescription* course_ = nullptr;
    int level_ = -1;
    int limitMs_ = 0;
    int parMs_ = 0;
    int checkPointTotal_ = 0;
    int seenCheckPoints_ = 0;
    int coinsAtStart_ = 0;
    float splitLeft_ = 0.0f;
    bool timedOut_ = false;
    bool resultShown_ = false;
    bool finishShown_ = false;
    bool restarting_ = false;
    sl::Key boundRestart_ = sl::Key::None;
    sl::NamedKey restart_, pause_;                       // restartKey and pauseKey as last read
    float chaseDistance_ = -1.0f, chaseHeight_ = -1.0f;  // the scene's, before a close camera
    RaceRecordResult record_;
    std::string resultScratch_;  // the result and split lines are written here
    // What the HUD labels show now (-1: not yet shown).
    int shownHundredths_ = -1, shownKmh_ = -1, shownCheckPoints_ = -1, shownCheckPointTotal_ = -1;
    bool shownLate_ = false;
};

}  // namespace game
