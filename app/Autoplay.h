#pragma once
// The campaign run of `stuntline --autoplay`: the whole game from a fresh store, played the way a
// player would play it — consent, main menu, the showroom (buying the best car the coins allow),
// level selection, each level driven by the car's autopilot, a revive video after a fall when one
// is offered, a replay when not, Next after each completion — up to the last level. It prints a
// table of the run and the checks of the saved progress at the end.
//
// Rules: it acts only by tapping the buttons a player has (through the UI's press function, so a
// hidden, covered or locked button cannot be used) and by switching the autopilot on; it never
// writes game state or the store. It waits while a full-screen ad is up, as a player must. Every
// screen and every level attempt has a time limit, so a broken course or scene fails the run with
// a message that names the level and the reason instead of hanging it.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include <engine/core/Engine.h>

namespace sl {

// --- Decisions, apart from the engine so that tests can pin them ----------------------------

// A row of the car table as the showroom shows it.
struct CarOffer {
    int rating = 0;  // speed + acceleration + handling
    int price = 0;   // coins
    bool owned = false;
};

// The car worth buying with `coins`: the best-rated one that is affordable, not owned and rated
// above every owned car; -1 when there is none.
int ChooseCarToBuy(const std::vector<CarOffer>& cars, int coins);
// The best-rated owned car (the lowest index among equals); -1 when none is owned.
int BestOwnedCar(const std::vector<CarOffer>& cars);
// Coins a first completion of `levelIndex` (0-based) pays: 250 × its number counted from 1.
int FirstCompletionPay(int levelIndex);

// Where to pick a course up again after the car has been put back somewhere along it: the index
// of the end of the path leg nearest to `position` (so the car drives on from there, never back
// to the start). 0 for a path of fewer than two points.
size_t ResumeIndex(const std::vector<glm::vec3>& path, const glm::vec3& position);

// --- The run ---------------------------------------------------------------------------------

struct AutoplayOptions {
    int levels = 15;
    // Game seconds one attempt at a level may take from its start to the finish.
    double levelTimeLimit = 180.0;
    // Attempts at one level (the first one and the replays after falls without a revive).
    int maxTries = 5;
    // Real seconds a menu screen, a scene load or an end panel may take before the run gives up.
    double screenTimeLimit = 60.0;
};

struct AutoplayLevelResult {
    int level = 0;  // 0-based
    std::string car;
    double seconds = 0.0;  // game time from the start of the successful attempt to the finish
    int checkPoints = 0;
    int checkPointTotal = 0;
    int revives = 0;  // revive videos taken during the level (all attempts)
    int tries = 1;
    int coinsAfter = 0;
};

struct AutoplayPurchase {
    int car = 0;
    int price = 0;
    int afterLevel = 0;  // levels completed when it was bought
};

class Autoplay final : public EngineSystem {
  public:
    explicit Autoplay(Engine& engine, AutoplayOptions options = {});
    ~Autoplay() override;
    Autoplay(const Autoplay&) = delete;
    Autoplay& operator=(const Autoplay&) = delete;

    // The run that is going on is `engine.Get<Autoplay>()` (the automation driver's state dump
    // reads it).

    SystemPhase phase() const override { return SystemPhase::Automation; }
    void OnFrameBegin() override;

    bool finished() const { return finished_; }
    // The campaign was completed and the saved progress agrees with it.
    bool succeeded() const { return finished_ && failure_.empty(); }
    const std::string& failure() const { return failure_; }
    const std::vector<AutoplayLevelResult>& results() const { return results_; }
    const std::vector<AutoplayPurchase>& purchases() const { return purchases_; }

    // Prints the table and the checks (to `out`) and the failure, if any (to `err`). Returns the
    // exit code: 0 only for a completed campaign whose saved progress checks out.
    int Report(std::ostream& out, std::ostream& err);

  private:
    enum class Step {
        Start,
        Splash,
        MainMenu,
        Showroom,
        LevelSelect,
        Driving,
        Reviving,
        LevelEnd,
        Leaving,
    };

    void Fail(std::string message);
    void Finish();
    void Enter(Step step);
    double ScreenSeconds() const;
    // "level 4, showroom in scene 'PlayerSelection'", for failures.
    std::string Context() const;
    bool AdOnScreen() const;
    // An ad is up: nothing can be tapped, and the patience with a button starts again after it.
    bool AdCoversTheGame();
    // Taps the active button bound to `handler` (with `argument` when given). False (with the
    // reason in `why`) when no such button can be tapped now.
    bool Press(const std::string& handler, std::optional<int> argument, std::string* why);
    // Taps it, or fails the run once it has not been possible for a few seconds.
    bool PressSoon(const std::string& handler, std::optional<int> argument = std::nullopt);

    void OnSplash();
    void OnMainMenu();
    void OnShowroom();
    void OnLevelSelect();
    void OnGamePlay();
    void StartAttempt();
    void WhileDriving();
    void WhileReviving();
    void AtLevelEnd();
    // The autopilot drives on from where the car stands (after a revive).
    bool ResumeAutopilot();
    std::vector<CarOffer> Cars() const;
    bool WorthShopping() const;

    Engine& engine_;
    AutoplayOptions options_;
    Step step_ = Step::Start;
    double stepStartReal_ = 0.0;
    double pressFirstTry_ = -1.0;
    std::string lastScene_;
    int sceneFrames_ = 0;
    bool finished_ = false;
    std::string failure_;

    int nextLevel_ = 0;
    bool shopping_ = true;      // the next showroom visit looks for a car to buy
    bool bought_ = false;       // bought this visit (the success panel follows)
    uint64_t attemptLoad_ = 0;  // the scene load of the attempt going on
    double attemptStart_ = 0.0;
    double finishTime_ = -1.0;
    int checkPointsAtFinish_ = 0;
    int tries_ = 0;
    int revives_ = 0;
    double reviveAsked_ = 0.0;
    double lastAdSeen_ = -1.0;  // real time of the last frame with a full-screen ad up
    bool movedOn_ = false;      // the way on from this screen has been tapped

    std::vector<AutoplayLevelResult> results_;
    std::vector<AutoplayPurchase> purchases_;
    uint64_t startFrame_ = 0;
};

class Store;

// The save file of an autoplay run: the one given on the command line, else a fresh file in a
// private temporary folder that is removed with this object (so the store must close first).
class AutoplaySaveFile {
  public:
    explicit AutoplaySaveFile(const std::optional<std::filesystem::path>& given);
    ~AutoplaySaveFile();
    AutoplaySaveFile(const AutoplaySaveFile&) = delete;
    AutoplaySaveFile& operator=(const AutoplaySaveFile&) = delete;

    // Empty when no temporary folder could be made.
    const std::filesystem::path& path() const { return path_; }
    // The store on that file; in memory (with a "STORE: " error line) when it cannot be used.
    std::unique_ptr<Store> OpenStore() const;

  private:
    std::filesystem::path path_;
    std::filesystem::path tempFolder_;
};

}  // namespace sl
