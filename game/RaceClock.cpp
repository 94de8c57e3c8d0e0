/*
 * Times one attempt at a level, records its controls and poses, and shows the clock, splits, ghost
 * and end result. Two paths drive it: a coroutine calls Step after a physics step, where controls
 * are recorded and time is added, and OnFrame reads keys, refreshes labels and saves files.
 * Whichever first sees the level completed stops the timer, then the recording. The completion
 * calls FinishRun, RecordFinishedRun and KeepRecord in that order, and the best-run file waits for
 * the last. A pending replay is taken on the first frame and fed to the car one step ahead.
 */
#include <game/RaceClock.h>

#include <algorithm>
#include <cmath>

#include <engine/automation/ScriptDriver.h>
#include <engine/core/Engine.h>
#include <engine/core/Log.h>
#include <engine/core/Object.h>
#include <engine/core/Random.h>
#include <engine/core/Time.h>
#include <engine/core/Transform.h>
#include <engine/core/TypeRegistry.h>
#include <engine/input/Input.h>
#include <engine/input/Key.h>
#include <engine/store/Store.h>
#include <engine/ui/Text.h>
#include <game/CourseBuilder.h>
#include <game/GameManager.h>
#include <game/SaveKeys.h>
#include <kit/vehicle/CarController.h>
#include <kit/vehicle/ChaseCamera.h>

namespace game {

// Claimed in OnCreate and given up in OnDestroy. Code that reaches the clock through it also
// checks destroyPending, as a clock on its way out may still be found here.
sl::Handle<RaceClock> RaceClock::instance;

}  // namespace game

SL_REGISTER_COMPONENT(game::RaceClock, "RaceClock") {
    SL_FIELD(timeText);
    SL_FIELD(limitText);
    SL_FIELD(speedText);
    SL_FIELD(levelText);
    SL_FIELD(checkPointsText);
    SL_FIELD(splitText);
    SL_FIELD(resultText);
    SL_FIELD(failResultText);
    SL_FIELD(newBestBadge);
    SL_FIELD(splitShowSeconds);
    SL_FIELD(limitWarnSeconds);
    SL_FIELD(ghostCar);
    SL_FIELD(showGhost);
    SL_FIELD(restartKey);
    SL_FIELD(pauseKey);
    type.Handler("Restart", &game::RaceClock::Restart);
    type.Handler("TogglePause", &game::RaceClock::TogglePause);
}

namespace game {

namespace {

constexpr sl::Color kPlain{1.0f, 1.0f, 1.0f, 1.0f};
constexpr sl::Color kAhead{0.3f, 1.0f, 0.4f, 1.0f};
// Serves both a split slower than the best run's and the main clock once the limit is near.
constexpr sl::Color kBehind{1.0f, 0.3f, 0.25f, 1.0f};
constexpr sl::Color kGold{1.0f, 0.82f, 0.2f, 1.0f};

// Null for an empty handle as well as for an object without a Text, which is what makes the labels
// optional.
sl::ui::Text* TextOf(const sl::Handle<sl::Object>& holder) {
    sl::Object* o = holder.get();
    return o ? o->GetComponent<sl::ui::Text>() : nullptr;
}

// Sets a label only when its text changes, so a label standing still costs no layout.
void SetText(const sl::Handle<sl::Object>& holder, const std::string& text) {
    if (sl::ui::Text* t = TextOf(holder); t && t->text != text)
        t->text = text;
}

void SetColor(const sl::Handle<sl::Object>& holder, const sl::Color& color) {
    if (sl::ui::Text* t = TextOf(holder))
        t->color = color;
}

// Compares the object's own flag, not its visibility, so an object under a hidden parent is still
// set correctly for when the parent is shown.
void SetShown(const sl::Handle<sl::Object>& holder, bool shown) {
    if (sl::Object* o = holder.get(); o && o->activeSelf() != shown)
        o->SetActive(shown);
}

// Asks for the whole hierarchy: a panel switched on under a hidden parent does not count as up.
bool Up(const sl::Handle<sl::Object>& panel) {
    const sl::Object* p = panel.get();
    return p && p->activeInHierarchy();
}

// Null when the level number is out of range, its slot is empty or the level has no builder. The
// test for a negative number must come before the cast, which would turn -1 into a huge index.
const CourseBuilder* BuilderOf(const GameManager& gm) {
    if (gm.currentLevel < 0 || static_cast<size_t>(gm.currentLevel) >= gm.Levels.size())
        return nullptr;
    const sl::Object* level = gm.Levels[static_cast<size_t>(gm.currentLevel)].get();
    return level ? level->GetComponent<CourseBuilder>() : nullptr;
}

sl::vehicle::CarController* CarOf(const GameManager& gm) {
    sl::Object* car = gm.car();
    return car ? car->GetComponent<sl::vehicle::CarController>() : nullptr;
}

// What the command line asked of the next gameplay scenes.
// The slowest time the level's slow-motion zones run at (1 when it has none; a zone that stops
// time is not driven through).
float SlowestTimeScale(const CourseDescription* course) {
    // Starting at 1 keeps zones that speed time up from counting: scales of 0.5 and 0.2 give 0.2,
    // a lone 1.5 gives 1.
    float slowest = 1.0f;
    if (!course)
        return slowest;
    for (const CoursePiece& p : course->pieces) {
        if (p.kind == CoursePieceKind::SlowMotion && p.timeScale > 0.0f)
            slowest = std::min(slowest, p.timeScale);
    }
    return slowest;
}

// Kept outside any clock, so that a run set before the scene exists waits here until that scene's
// first frame takes it.
std::shared_ptr<const GhostRun>& PendingReplay() {
    static std::shared_ptr<const GhostRun> run;
    return run;
}
// Unlike the pending replay this is not cleared after use, so later attempts go to the same path.
std::filesystem::path& RecordFile() {
    static std::filesystem::path file;
    return file;
}

// Filled by position, so the order must follow the struct's members. ToCar is the way back, and a
// control added to one must be added to the other or a replay will lose it.
GhostInput ToGhost(const sl::vehicle::CarInput& in) {
    return {in.throttle, in.steer, in.brake, in.handbrake};
}
sl::vehicle::CarInput ToCar(const GhostInput& in) {
    return {in.throttle, in.steer, in.brake, in.handbrake};
}

}  // namespace

void RaceClock::SetReplay(std::shared_ptr<const GhostRun> run) {
    PendingReplay() = std::move(run);
}
bool RaceClock::replayPending() {
    return PendingReplay() != nullptr;
}
void RaceClock::SetRecordFile(std::filesystem::path file) {
    RecordFile() = std::move(file);
}

// The first live clock keeps the place, but one already due for destruction gives way, so a new
// scene's clock can take over before the old one is gone.
void RaceClock::OnCreate() {
    RaceClock* live = instance.get();
    if (live && live != this && !live->destroyPending()) {
        sl::LogWarning("GAME: a second RaceClock in the scene is not used");
        SetEnabled(false);
        return;
    }
    instance = this;
}

// The check matters when a newer clock has already claimed the handle: the old one must not clear
// it.
void RaceClock::OnDestroy() {
    if (instance.get() == this)
        instance = {};
}

void RaceClock::OnEnable() {
    // The clock runs after every component's physics step, so that it sees the controls the car
    // applied in that step.
    StartCoroutine(AfterEachStep());
}

void RaceClock::OnFirstFrame() {
    GameManager* gm = GameManager::instance.get();
    if (!gm)
        return;
    level_ = gm->currentLevel;
    // Taken before the attempt earns anything; ShowResult subtracts it from the later total to get
    // the coins gained.
    coinsAtStart_ = sl::Store::Of(engine()).GetInt(savekeys::kCoins);
    if (const CourseBuilder* builder = BuilderOf(*gm); builder && builder->course) {
        // A plain pointer into the builder's course, which must stay alive as long as the clock
        // uses it.
        course_ = builder->course.get();
        // Rounded rather than cut, since 17.23 s times 1000 may land just below 17230 and would
        // lose a millisecond.
        limitMs_ = static_cast<int>(std::lround(course_->timeLimit * 1000.0));
        parMs_ = static_cast<int>(std::lround(course_->par * 1000.0));
        checkPointTotal_ = course_->checkPointCount();
    }
    // Levels count from 0 inside and from 1 on screen.
    std::string title = "Level " + std::to_string(level_ + 1);
    if (course_ && !course_->title.empty())
        title += "  " + course_->title;
    SetText(levelText, title);
    SetText(limitText, limitMs_ > 0 ? "limit " + FormatRaceTime(limitMs_) : std::string());
    SetShown(splitText, false);
    SetShown(newBestBadge, false);

    // Room for the longest attempt the limit allows, at the shortest step the level's slow motion
    // makes, so that recording allocates nothing while driving.
    const double seconds = std::max(limitMs_ / 1000.0, 60.0) + 30.0;
    // Slow motion shortens the step, so the same span of game time holds more steps; the slowest
    // zone gives the largest count.
    const double step = sl::Time::StepLengthForTimeScale(SlowestTimeScale(course_));
    run_.Reserve(static_cast<size_t>(seconds / step),
                 static_cast<size_t>(seconds * 1000.0 / GhostRun::kPoseIntervalMs) + 2);
    // Longer than any result or split line (about 70 characters at most).
    resultScratch_.reserve(128);
    // Level and car are what a later replay is checked against, and the level is what a ghost file
    // is checked against.
    run_.level = level_;
    run_.car = gm->selectedPlayer;
    run_.seed = engine().seed();

    if (auto replay = PendingReplay(); replay) {
        // Cleared even when the run turns out not to fit, so the scene after this one is the
        // player's again. The local copy keeps the run alive.
        PendingReplay().reset();
        if (replay->level == level_ && replay->car == gm->selectedPlayer) {
            replaySteps_ = replay->DecodeSteps();
            replayFinishMs_ = replay->finishMs;
            if (auto* car = CarOf(*gm); car && !replaySteps_.empty()) {
                // Record hands out controls from index 1 on, after a step has run, so those of
                // step 0 have to be put in here.
                car->playerInput = false;
                car->input = ToCar(replaySteps_[0]);
            }
            sl::LogInfo("GAME: replaying a run of " + std::to_string(replaySteps_.size()) +
                        " steps on level " + std::to_string(level_));
        } else {
            sl::LogWarning("GAME: the run to replay is for level " + std::to_string(replay->level) +
                           " with car " + std::to_string(replay->car) +
                           "; this scene plays level " + std::to_string(level_));
        }
    }
    // Has to come before the ghost is loaded, because showGhost decides whether the file is read
    // at all.
    ApplySettings(PlayerSettings::Load(engine()));
    if (showGhost) {
        const std::filesystem::path file = ghostfiles::BestRunFile(level_);
        // With an error code a failed check counts as no file instead of throwing.
        std::error_code ec;
        if (!file.empty() && std::filesystem::exists(file, ec)) {
            // A load error, another level, a finish time of 0 (an unfinished run) or a lack of
            // poses each leave the level without a ghost, and the attempt goes on.
            auto loaded = GhostRun::Load(file);
            if (!loaded) {
                sl::LogWarning("GAME: ghost file ignored: " + loaded.error());
            } else if (loaded->level != level_ || loaded->finishMs <= 0 ||
                       loaded->poses().empty()) {
                sl::LogWarning("GAME: ghost file ignored: " + file.string() +
                               " holds no finished run of level " + std::to_string(level_));
            } else {
                ghost_ = std::make_shared<GhostRun>(std::move(loaded.value()));
            }
        }
    }
    SetShown(ghostCar, ghost_ != nullptr);
    if (ghost_)
        ShowGhostModel(ghost_->car);
    // Puts the ghost at its pose for time 0 before the first regular frame update.
    PlaceGhost();
    ShowHud();
}

void RaceClock::ApplySettings(const PlayerSettings& settings) {
    boundRestart_ = settings.key(PlayerKey::Restart);
    const bool hadGhost = showGhost;
    showGhost = settings.ghost;
    // Changes the car's visibility alone; the run itself is loaded in OnFirstFrame.
    if (hadGhost != showGhost)
        SetShown(ghostCar, showGhost && ghost_ != nullptr);
    if (auto* camera = engine().FindComponent<sl::vehicle::ChaseCamera>(true)) {
        // Negative means not yet taken. The scene's own values are kept once, so repeated calls
        // scale from them: a distance of 10 gives 6.2 each time, not 6.2 and then 3.84.
        if (chaseDistance_ < 0.0f) {
            chaseDistance_ = camera->distance;
            chaseHeight_ = camera->height;
        }
        // Close: nearer and lower behind the car, the same for every car.
        camera->distance = settings.closeCamera ? chaseDistance_ * 0.62f : chaseDistance_;
        camera->height = settings.closeCamera ? chaseHeight_ * 0.68f : chaseHeight_;
    }
}

// Called from Step before the clock has started too, so the wait at the start line is part of the
// recorded steps.
void RaceClock::Record(const GameManager& gm) {
    const sl::vehicle::CarController* car = CarOf(gm);
    if (!recording_ || !car)
        return;
    // Takes the controls the car used in the step just done, not those set for the next one.
    run_.AddStep(ToGhost(car->appliedInput()));
    // Now both the number of steps recorded and the index of the next: after step 0 it is 1, and a
    // replay sets entry 1.
    ++stepIndex_;
    // A replay hands the car the next step's controls; past its end the car gets none.
    if (!replaySteps_.empty()) {
        if (auto* c = CarOf(gm))
            c->input = stepIndex_ < replaySteps_.size() ? ToCar(replaySteps_[stepIndex_])
                                                        : sl::vehicle::CarInput{};
    }
}

// Does its work once; later calls return at the flag, so Step, OnFrame and FinishRun may all call
// it.
void RaceClock::EndRecording() {
    if (!recording_)
        return;
    recording_ = false;
    // Reads the timer's state, so a caller that saw the finish must call Finish first. Otherwise
    // the run is stored with 0, the mark of an unfinished one.
    run_.finishMs = timer_.finished() ? timer_.elapsedMs() : 0;
    run_.splits.clear();
    for (int k = 0; k < timer_.splitCount() && k < GhostRun::kMaxSplits; ++k)
        run_.splits.push_back(timer_.split(k));
}

void RaceClock::SaveRuns() {
    if (recording_)
        return;
    // Any run the command line asked for, as soon as it has ended.
    if (!recordSaved_ && !RecordFile().empty()) {
        // Set before the attempt to save, so a failing write is reported once and not tried again
        // on the next frame.
        recordSaved_ = true;
        if (sl::Status saved = run_.Save(RecordFile()); !saved) {
            sl::LogError("GAME: the run could not be recorded: " + saved.error());
        } else {
            sl::LogInfo("GAME: run recorded to " + RecordFile().string());
        }
    }
    // The best run, once the completion has kept its time.
    if (runSaved_ || !timer_.finished() || !record_.written)
        return;
    // Reached after KeepRecord has delivered a written record. Setting the flag first stops
    // OnFrame from calling again, whether or not this run is a best.
    runSaved_ = true;
    if (!record_.newBest)
        return;
    const std::filesystem::path file = ghostfiles::BestRunFile(level_);
    if (file.empty())
        return;
    if (sl::Status saved = run_.Save(file); !saved)
        sl::LogError("GAME: the best run could not be kept: " + saved.error());
}

void RaceClock::PlaceGhost() {
    sl::Object* g = ghostCar.get();
    if (!g || !ghost_)
        return;
    // The ghost follows the attempt's own timer, so it waits until the driver starts and stands
    // still while the time does. When there is no pose for that time it stays where it was.
    GhostPose pose;
    if (!ghost_->PoseAt(timer_.elapsedSeconds() * 1000.0, pose))
        return;
    g->transform().SetPosition(pose.position);
    g->transform().SetRotation(pose.rotation);
}

// The model of the car the run was driven with: a run is shown as it was driven, whatever car
// races against it now. A car number the table does not have (a file from a build with more
// cars) shows the first model rather than none.
void RaceClock::ShowGhostModel(int car) {
    sl::Object* g = ghostCar.get();
    if (!g || g->childCount() == 0)
        return;
    const size_t shown =
        car >= 0 && static_cast<size_t>(car) < g->childCount() ? static_cast<size_t>(car) : 0;
    for (size_t i = 0; i < g->childCount(); ++i) {
        if (sl::Object* model = g->child(i); model && model->activeSelf() != (i == shown))
            model->SetActive(i == shown);
    }
}

sl::Routine RaceClock::AfterEachStep() {
    for (;;) {
        co_await sl::NextPhysicsStep();
        Step();
    }
}

// The order matters: end states first, then the controls, the start, the splits and the pose, and
// last the step's time. Splits and poses therefore carry the time before this step is added.
void RaceClock::Step() {
    GameManager* gm = GameManager::instance.get();
    if (!gm || gm->destroyPending() || timer_.finished() || timedOut_)
        return;
    const GameState state = gm->currentState;
    if (timer_.running() &&
        (state == GameState::LevelComplete || state == GameState::GameComplete)) {
        // The finish was reached in the step before this one.
        timer_.Finish();
        EndRecording();
        return;
    }
    if (state == GameState::Failed) {
        // Stop, not Finish: the timer must not count as finished, or the failed run would be
        // stored with a finish time.
        timer_.Stop();
        EndRecording();
        return;
    }
    // Comes before the start check so that the step which starts the clock is already counted in
    // stepIndex_.
    Record(*gm);
    const sl::vehicle::CarController* car = CarOf(*gm);
    if (!timer_.started() && car && state == GameState::Playing) {
        const sl::vehicle::CarInput& in = car->appliedInput();
        // Throttle of either sign or the brake starts the clock; steering or the handbrake alone
        // does not.
        if (in.throttle != 0.0f || in.brake > 0.0f) {
            timer_.Start();
            // Record has already counted this step, hence the minus one: after 40 earlier steps
            // stepIndex_ is 41 and the clock starts at step 40.
            run_.clockStartStep = static_cast<uint32_t>(stepIndex_ - 1);
        }
    }
    if (!timer_.started())
        return;
    // A checkpoint passed in the step before: its split is the time up to here.
    while (seenCheckPoints_ < gm->currentCheckPoint) {
        // If the count rose by two since the last look, both splits get the same time, and split
        // indices stay in line with checkpoints.
        timer_.Split();
        ShowSplit(seenCheckPoints_);
        ++seenCheckPoints_;
    }
    // Holds back the time alone; the controls of such steps have already been recorded above.
    const bool counting = state == GameState::Playing && !Up(gm->revivePanel);
    // The car stands where this step starts: its pose belongs to the time so far.
    if (car && timer_.elapsedMs() >= nextPoseMs_) {
        const sl::Transform& t = car->object().transform();
        run_.AddPose({timer_.elapsedMs(), t.position(), t.rotation()});
        // Counted from the pose just taken, so poses are at least one interval apart. As
        // nextPoseMs_ begins at 0, the first pose falls on the starting step, and none is repeated
        // while the time stands still.
        nextPoseMs_ = timer_.elapsedMs() + GhostRun::kPoseIntervalMs;
    }
    if (counting)
        timer_.Step(engine().time().deltaTime());
    // A limit of 0 means none. Reaching the limit exactly already ends the attempt: 60000 ms of
    // 60000 is out of time.
    if (limitMs_ > 0 && timer_.elapsedMs() >= limitMs_ && state == GameState::Playing)
        TimeUp();
}

void RaceClock::TimeUp() {
    GameManager* gm = GameManager::instance.get();
    if (!gm)
        return;
    // Makes Step return at once from now on and tells ShowResult to write the out-of-time line.
    timedOut_ = true;
    timer_.Stop();
    EndRecording();
    sl::LogInfo("GAME: time is up on level " + std::to_string(level_) + " after " +
                FormatRaceTime(timer_.elapsedMs()));
    // The same end as a fall with no revive on offer: a revive would not give the time back.
    if (sl::Object* revive = gm->revivePanel.get())
        revive->SetActive(false);
    gm->SetCarControllerEnabled(false);
    gm->LevelFailed();
}

void RaceClock::ShowSplit(int k) {
    if (!splitText.get())
        return;
    const int now = timer_.elapsedMs();
    sl::Store& store = sl::Store::Of(engine());
    // A stored split counts only if the level has a best time; 0 stands for nothing to compare
    // with.
    const int best = level_ >= 0 && store.GetInt(savekeys::LevelBestMs(level_)) > 0
                         ? store.GetInt(savekeys::LevelSplitMs(level_, k))
                         : 0;
    std::string& text = resultScratch_;
    text.clear();
    text += "CP ";
    text += std::to_string(k + 1);
    text += "  ";
    text += FormatRaceTime(now);
    if (best > 0) {
        text += "  ";
        // Negative when faster: 12340 ms against 12500 gives -160 and the ahead colour, which an
        // equal time gets as well.
        text += FormatSplitDelta(now - best);
        SetColor(splitText, now <= best ? kAhead : kBehind);
    } else {
        SetColor(splitText, kPlain);
    }
    SetText(splitText, text);
    SetShown(splitText, true);
    splitLeft_ = splitShowSeconds;
}

void RaceClock::OnFrame() {
    // The finish seen at once, not at the next step: no step was added after it either way.
    if (GameManager* gm = GameManager::instance.get();
        gm && timer_.running() &&
        (gm->currentState == GameState::LevelComplete ||
         gm->currentState == GameState::GameComplete)) {
        timer_.Finish();
        EndRecording();
    }
    ReadKeys();
    ShowHud();
    if (splitLeft_ > 0.0f) {
        // Unscaled time, so slow motion does not keep the split up longer.
        splitLeft_ -= engine().time().unscaledDeltaTime();
        if (splitLeft_ <= 0.0f)
            SetShown(splitText, false);
    }
    // Asked again on each frame until an end panel is up, as the panels open some time after the
    // attempt ends.
    if (!resultShown_)
        ShowResult();
    // Polled because the record arrives later, through KeepRecord.
    if (!recording_ && !runSaved_)
        SaveRuns();
    PlaceGhost();
    if (timer_.finished() && !finishShown_) {
        finishShown_ = true;
        // Hundredths are held at 0 or above, so -1 matches none of them and the next ShowHud
        // writes the label again.
        shownHundredths_ = -1;  // shown again in the plain colour
    }
}

// Each label is formatted only when what it shows changes: the time in hundredths (and whether it
// is late), the speed in whole km/h, the checkpoints passed.
void RaceClock::ShowHud() {
    const int ms = timer_.elapsedMs();
    // 17239 ms becomes 1723, so the label is rewritten at most once per hundredth.
    const int hundredths = std::max(ms, 0) / 10;
    // With a limit of 60000 ms and 10 s of warning the clock turns red from 50000 ms on; once
    // finished it is no longer late.
    const bool late = !timer_.finished() && limitMs_ > 0 &&
                      ms >= limitMs_ - static_cast<int>(limitWarnSeconds * 1000.0f);
    if (hundredths != shownHundredths_ || late != shownLate_) {
        shownHundredths_ = hundredths;
        shownLate_ = late;
        SetText(timeText, FormatRaceTime(ms));
        SetColor(timeText, late ? kBehind : kPlain);
    }
    GameManager* gm = GameManager::instance.get();
    if (!gm)
        return;
    const sl::vehicle::CarController* car = CarOf(*gm);
    // The factor turns metres per second into km/h, 10 into 36. The absolute value keeps reversing
    // from showing a minus, and no car reads as 0.
    const int kmh = car ? static_cast<int>(std::lround(std::abs(car->speed()) * 3.6f)) : 0;
    if (kmh != shownKmh_) {
        shownKmh_ = kmh;
        SetText(speedText, std::to_string(kmh) + " km/h");
    }
    // Held to the course's total so that the label cannot read something like 4/3.
    const int passed = std::min(gm->currentCheckPoint, checkPointTotal_);
    if (passed != shownCheckPoints_ || checkPointTotal_ != shownCheckPointTotal_) {
        shownCheckPoints_ = passed;
        shownCheckPointTotal_ = checkPointTotal_;
        SetText(checkPointsText,
                "CP " + std::to_string(passed) + "/" + std::to_string(checkPointTotal_));
    }
}

void RaceClock::ShowResult() {
    GameManager* gm = GameManager::instance.get();
    if (!gm)
        return;
    const bool complete = Up(gm->levelCompletePanel) || Up(gm->gameCompletePanel);
    const bool failed = Up(gm->levelFailPanel);
    if (!complete && !failed)
        return;
    // The panel is filled once, so whatever it shows must be settled by the time it opens.
    resultShown_ = true;
    sl::Store& store = sl::Store::Of(engine());
    const int best = level_ >= 0 ? store.GetInt(savekeys::LevelBestMs(level_)) : 0;
    // With no time kept yet a failed run says so, rather than showing an empty best.
    // Written into one string kept from the scene's start: the lines are longer than a
    // string's own buffer.
    std::string& text = resultScratch_;
    text.clear();
    const int ms = timer_.elapsedMs();
    auto appendBest = [&] {
        // With no time kept yet a failed run says so, rather than showing an empty best.
        if (best > 0) {
            text += "    Best ";
            text += FormatRaceTime(best);
        } else {
            text += "    No best time yet";
        }
    };
    if (complete) {
        text += "Time ";
        text += FormatRaceTime(ms);
        appendBest();
        const Medal medal = MedalFor(ms, parMs_);
        text += '\n';
        text += medal == Medal::None ? "No medal" : MedalName(medal);
        if (medal != Medal::None)
            text += " medal";
        text += "    +";
        // The store's total now less the one at the start: 120 then and 170 now reads "+50 coins".
        text += std::to_string(store.GetInt(savekeys::kCoins) - coinsAtStart_);
        text += " coins";
        SetText(resultText, text);
        SetColor(resultText, medal == Medal::Gold ? kGold : kPlain);
        // Relies on KeepRecord having run before the panel opened, since this is not looked at
        // again.
        SetShown(newBestBadge, record_.newBest);
    } else {
        text += timedOut_ ? "Out of time at " : "Time ";
        text += FormatRaceTime(ms);
        appendBest();
        SetText(failResultText, text);
    }
}

void RaceClock::ReadKeys() {
    const sl::Input& in = sl::Input::Of(engine());
    const sl::Key restart = restart_.Of(restartKey);
    const sl::Key pause = pause_.Of(pauseKey);
    // The scene's named key and the player's own key both work; Key::None means unbound and is
    // skipped. Restart comes first, so it wins when both keys go down in one frame.
    if ((restart != sl::Key::None && in.GetKeyDown(restart)) ||
        (boundRestart_ != sl::Key::None && in.GetKeyDown(boundRestart_))) {
        Restart();
        return;
    }
    if ((pause != sl::Key::None && in.GetKeyDown(pause)) ||
        in.GetPadButtonDown(sl::PadButton::Start))
        TogglePause();
}

void RaceClock::Restart() {
    GameManager* gm = GameManager::instance.get();
    if (!gm || gm->destroyPending() || restarting_)
        return;
    // Completed with no end panel up yet is the celebration, when a restart is refused.
    const bool ended =
        gm->currentState == GameState::LevelComplete || gm->currentState == GameState::GameComplete;
    if (ended && !Up(gm->levelCompletePanel) && !Up(gm->gameCompletePanel))
        return;
    // Not set back in this clock, so further presses do nothing until the reloaded scene brings a
    // new one.
    restarting_ = true;
    // The level being played, whatever the completion did to the stored choice.
    sl::Store& store = sl::Store::Of(engine());
    // The completion may have moved the stored number on, and the reload would then open another
    // level.
    if (store.GetInt(savekeys::kCurrentLevelNum) != gm->currentLevel)
        store.SetInt(savekeys::kCurrentLevelNum, gm->currentLevel);
    gm->StartCoroutine(gm->WaitForSceneLoad());
}

void RaceClock::TogglePause() {
    GameManager* gm = GameManager::instance.get();
    if (!gm || gm->destroyPending())
        return;
    // Resumes from the pause menu itself. With settings or the exit question open on top, control
    // falls through to the loop below, which finds a panel up and does nothing.
    if (gm->currentState == GameState::Pause && Up(gm->pausePanel) && !Up(gm->settingPanel) &&
        !Up(gm->exitPanel)) {
        gm->ResumeButton();
        return;
    }
    // Only while driving with nothing else on screen.
    const sl::Handle<sl::Object>* panels[] = {
        &gm->pausePanel,         &gm->settingPanel,   &gm->exitPanel,         &gm->revivePanel,
        &gm->levelCompletePanel, &gm->levelFailPanel, &gm->gameCompletePanel, &gm->loadingPanel};
    for (const auto* p : panels) {
        if (Up(*p))
            return;
    }
    if (gm->currentState == GameState::Playing)
        gm->PauseButton();
}

RaceClock::FinishedRun RaceClock::FinishRun() {
    RaceClock* clock = instance.get();
    if (!clock || clock->destroyPending())
        return {};
    // A timer that Step or OnFrame has already finished is left as it is, and so is one that never
    // started. EndRecording must follow, as it reads the finish time.
    if (clock->timer_.running())
        clock->timer_.Finish();
    clock->EndRecording();
    // The timer goes out by value, so the batch needs nothing from the clock afterwards.
    return {true, clock->timer_, clock->parMs_};
}

RaceRecordResult RaceClock::RecordFinishedRun(sl::StoreBatch& batch, int level,
                                              const FinishedRun& run) {
    // No live clock at the finish means no time to write, and the batch is left untouched.
    if (!run.live)
        return {};
    return WriteRaceRecord(batch, level, run.timer, run.parMs);
}

void RaceClock::KeepRecord(const RaceRecordResult& record, int level) {
    if (record.newBest) {
        sl::LogInfo("GAME: new best on level " + std::to_string(level) + ": " +
                    FormatRaceTime(record.timeMs));
    }
    RaceClock* clock = instance.get();
    // This is what SaveRuns and the new-best badge wait for, so it must not be called before the
    // batch has committed.
    if (clock && !clock->destroyPending())
        clock->record_ = record;
}

// ---------------------------------------------------------------------------------------------
// Automation: "expect engine race.timeMs > 0", "expect engine race.bestMs == 17230".

namespace {

sl::Value RaceState(sl::Engine& engine) {
    sl::Value::Table t;
    RaceClock* clock = RaceClock::instance.get();
    if (!clock || clock->destroyPending()) {
        // Without a clock this is the sole entry, so a script should test race.scene before
        // relying on the others.
        t.emplace_back("scene", false);
        return t;
    }
    const RaceTimer& timer = clock->timer();
    t.emplace_back("scene", true);
    t.emplace_back("started", timer.started());
    t.emplace_back("running", timer.running());
    t.emplace_back("finished", timer.finished());
    t.emplace_back("timedOut", clock->timedOut());
    t.emplace_back("timeMs", timer.elapsedMs());
    t.emplace_back("limitMs", clock->limitMs());
    t.emplace_back("parMs", clock->parMs());
    sl::Value::List splits;
    for (int k = 0; k < timer.splitCount(); ++k) splits.emplace_back(timer.split(k));
    t.emplace_back("splits", std::move(splits));
    const int level = clock->level();
    sl::Store& store = sl::Store::Of(engine);
    // Level -1, a clock not yet set up, has no stored best and reads as 0.
    const int best = level >= 0 ? store.GetInt(savekeys::LevelBestMs(level)) : 0;
    t.emplace_back("bestMs", best);
    t.emplace_back(
        "bestMedal",
        MedalName(static_cast<Medal>(level >= 0 ? store.GetInt(savekeys::LevelMedal(level)) : 0)));
    // The medal of this attempt, None until it finishes; bestMedal above comes from the store.
    t.emplace_back("medal", MedalName(timer.finished() ? MedalFor(timer.elapsedMs(), clock->parMs())
                                                       : Medal::None));
    t.emplace_back("newBest", clock->record().newBest);
    t.emplace_back("ghost", clock->ghost() != nullptr);
    t.emplace_back("ghostMs", clock->ghost() ? clock->ghost()->finishMs : 0);
    t.emplace_back("replaying", clock->replaying());
    t.emplace_back("replayFinishMs", clock->replayFinishMs());
    // The replay reached the finish at the recorded time, to the millisecond.
    t.emplace_back("replayMatches", clock->replaying() && timer.finished() &&
                                        clock->replayFinishMs() > 0 &&
                                        timer.elapsedMs() == clock->replayFinishMs());
    t.emplace_back("recordedSteps", static_cast<int>(clock->recording().stepCount()));
    return t;
}

}  // namespace

void AddRaceClockState(sl::Registry& registry) {
    registry.Check(sl::ScriptCommands::Of(registry).AddStateProvider("race", &RaceState));
}

}  // namespace game
