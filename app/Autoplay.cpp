/*
 * Plays the whole game by itself as a state machine stepped once per frame from OnFrameBegin, then
 * checks what the store holds against what the run should have earned. The active scene name picks
 * the handler, while step_ remembers how far the run has got and which clock applies. Handlers tap
 * through PressSoon and come back on a later frame when a tap does not take. Level attempts are
 * told apart by the scene load count, and completed levels collect in results_. Fail and Finish
 * both set finished_ and ask the engine to quit; Report then prints the outcome and gives the exit
 * code.
 */
#include <app/Autoplay.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <limits>
#include <system_error>

#include <glm/glm.hpp>

#include <engine/automation/ScriptDriver.h>
#include <engine/core/Log.h>
#include <engine/core/Object.h>
#include <engine/store/Store.h>
#include <engine/ui/Button.h>
#include <engine/ui/UiSystem.h>
#include <frontend/PlayerSelectionManager.h>
#include <frontend/SplashManager.h>
#include <game/CourseBuilder.h>
#include <game/GameAssets.h>
#include <game/GameAutopilot.h>
#include <game/GameManager.h>
#include <game/SaveKeys.h>
#include <kit/adsdk/SimulatedAdNetworks.h>
#include <kit/vehicle/Autopilot.h>
#include <kit/vehicle/CarController.h>

namespace sl {

// ---------------------------------------------------------------------------------------------
// Decisions

int ChooseCarToBuy(const std::vector<CarOffer>& cars, int coins) {
    int bestOwned = BestOwnedCar(cars);
    // With no owned car the floor is the lowest int, so rating rules out practically nothing and
    // price decides what is left.
    int floor = bestOwned >= 0 ? cars[static_cast<size_t>(bestOwned)].rating
                               : std::numeric_limits<int>::min();
    int pick = -1;
    for (size_t i = 0; i < cars.size(); ++i) {
        const CarOffer& c = cars[i];
        // With an owned car rated 10 and offers rated 14 for 500 and 18 for 900, 600 coins drop
        // the 900 car here and the 500 car is picked.
        if (c.owned || c.price > coins || c.rating <= floor)
            continue;
        // The strict comparison keeps the lowest index among equally rated cars, as BestOwnedCar
        // does.
        if (pick < 0 || c.rating > cars[static_cast<size_t>(pick)].rating)
            pick = static_cast<int>(i);
    }
    return pick;
}

int BestOwnedCar(const std::vector<CarOffer>& cars) {
    int pick = -1;
    for (size_t i = 0; i < cars.size(); ++i) {
        if (!cars[i].owned)
            continue;
        if (pick < 0 || cars[i].rating > cars[static_cast<size_t>(pick)].rating)
            pick = static_cast<int>(i);
    }
    return pick;
}

int FirstCompletionPay(int levelIndex) {
    // Index 0 pays 250 and index 3 pays 1000, so the default 15 levels add up to 250 * 120 = 30000
    // coins.
    return 250 * (levelIndex + 1);
}

size_t ResumeIndex(const std::vector<glm::vec3>& path, const glm::vec3& position) {
    // A single point forms no leg. ResumeAutopilot raises this 0 to 1, which leaves it an empty
    // course for such a path.
    if (path.size() < 2)
        return 0;
    size_t best = 1;
    float bestDistance = std::numeric_limits<float>::max();
    for (size_t i = 1; i < path.size(); ++i) {
        glm::vec3 a = path[i - 1], leg = path[i] - a;
        float len2 = glm::dot(leg, leg);
        // t is how far along the leg the nearest point lies, clamped so that it stays between the
        // two ends. For a leg from (0,0,0) to (10,0,0) and a car at (4,0,3), t is 40 / 100 = 0.4
        // and the distance is 3. Two coinciding points would divide by zero, so they count as the
        // point a.
        float t = len2 > 1e-6f ? std::clamp(glm::dot(position - a, leg) / len2, 0.0f, 1.0f) : 0.0f;
        float d = glm::length(a + leg * t - position);
        // At a corner shared by two legs both distances are equal, and the strict comparison keeps
        // the earlier leg, so the corner itself is the index returned.
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    return best;
}

// ---------------------------------------------------------------------------------------------
// The run

namespace {

// How many seconds of trying to tap a button count as "it cannot be tapped".
constexpr double kPressPatience = 3.0;
// Real seconds without a revive (and without the video on screen) before giving up on it.
constexpr double kReviveVideoPatience = 10.0;
// Frames a scene gets before it is acted on (its first-frame set-up has to have run).
constexpr int kSettleFrames = 2;

std::string LevelName(int index) {
    return "level " + std::to_string(index + 1);
}

game::GameManager* LiveGameManager() {
    // A manager waiting to be destroyed, as during a scene change, counts as none, so callers do
    // not read state that is about to go.
    game::GameManager* gm = game::GameManager::instance.get();
    return gm && !gm->destroyPending() ? gm : nullptr;
}

bool Up(const Handle<Object>& panel) {
    // A handle that leads to no object counts as a panel that is down.
    const Object* p = panel.get();
    return p && p->activeInHierarchy();
}

std::string Position(const glm::vec3& p) {
    char buf[96];
    // snprintf cuts the text at the buffer size, so huge coordinates shorten the message instead
    // of writing past the end.
    std::snprintf(buf, sizeof buf, "(%.1f, %.1f, %.1f)", static_cast<double>(p.x),
                  static_cast<double>(p.y), static_cast<double>(p.z));
    return buf;
}

const char* StepName(int step) {
    // Indexed by the numeric value of Autoplay::Step, so the order here must match the enum, and a
    // new step needs its name at the same place.
    static const char* names[] = {"start",   "splash",   "main menu", "showroom", "level selection",
                                  "driving", "reviving", "level end", "leaving"};
    return step >= 0 && step < static_cast<int>(std::size(names)) ? names[step] : "?";
}

}  // namespace

Autoplay::Autoplay(Engine& engine, AutoplayOptions options) : engine_(engine), options_(options) {
    engine_.AddSystem(this);
    engine_.Provide<Autoplay>(this);
}

Autoplay::~Autoplay() {
    engine_.RemoveSystem(this);
    // Withdraws the registration just when it still points here, so another run provided in the
    // meantime stays reachable.
    if (engine_.Get<Autoplay>() == this)
        engine_.Provide<Autoplay>(nullptr);
}

void Autoplay::Fail(std::string message) {
    // The first failure is the one kept; a later one is often just its consequence. Fail does not
    // stop the caller, which has to return by itself.
    if (finished_)
        return;
    failure_ = std::move(message);
    finished_ = true;
    engine_.Quit();
}

void Autoplay::Enter(Step step) {
    step_ = step;
    // Restarts the screen clock and the button patience together. Flags such as movedOn_ and
    // bought_ are left alone; the handlers reset those on arrival.
    stepStartReal_ = engine_.time().realTime();
    pressFirstTry_ = -1.0;
}

std::string Autoplay::Context() const {
    return LevelName(nextLevel_) + ", " + StepName(static_cast<int>(step_)) + " in scene '" +
           engine_.scenes().activeSceneName() + "'";
}

double Autoplay::ScreenSeconds() const {
    return engine_.time().realTime() - stepStartReal_;
}

bool Autoplay::AdOnScreen() const {
    // A game without the simulated ad networks simply has no ad on screen.
    adsdk::SimulatedAdNetworks* ads = engine_.Get<adsdk::SimulatedAdNetworks>();
    return ads && (ads->display().core().showing() || ads->video().core().showing());
}

bool Autoplay::AdCoversTheGame() {
    if (!AdOnScreen())
        return false;
    // WhileReviving counts its wait from this moment, so the length of a video does not use up the
    // patience with the revive.
    lastAdSeen_ = engine_.time().realTime();
    pressFirstTry_ = -1.0;
    return true;
}

bool Autoplay::Press(const std::string& handler, std::optional<int> argument, std::string* why) {
    ui::UiSystem* uiSystem = engine_.Get<ui::UiSystem>();
    if (!uiSystem) {
        *why = "no UI runs";
        return false;
    }
    std::string firstReason;
    bool bound = false;
    // Several buttons may carry the same handler, for instance one per level, so the search goes
    // on past a button that refuses the tap and ends at the first one that takes it.
    for (ui::Button* button : engine_.FindComponents<ui::Button>()) {
        for (const ui::UiCall& call : button->onClick) {
            if (call.handler != handler)
                continue;
            // The bound number is cut to an int before the comparison, so a stored 3.0 matches the
            // argument 3. A binding without a number does not match when an argument is asked for.
            if (argument && !(call.hasArgument && call.argument.isNumber() &&
                              static_cast<int>(call.argument.asDouble()) == *argument)) {
                continue;
            }
            bound = true;
            Status tapped = uiSystem->PressButton(button->object());
            if (tapped) {
                LogInfo("AUTOPLAY: tapped " + button->object().Path() + " (" + handler + ")");
                return true;
            }
            if (firstReason.empty())
                firstReason = tapped.error();
            // One try per button is enough; a further binding of the same handler on it would
            // press the same button again.
            break;
        }
    }
    std::string what = handler + (argument ? "(" + std::to_string(*argument) + ")" : "");
    *why = bound ? firstReason : "no active button on the screen calls " + what;
    return false;
}

bool Autoplay::PressSoon(const std::string& handler, std::optional<int> argument) {
    std::string why;
    if (Press(handler, argument, &why)) {
        pressFirstTry_ = -1.0;
        return true;
    }
    double now = engine_.time().realTime();
    // A negative value means no miss is pending. If the first miss comes at 100.0 s, misses up to
    // 103.0 s are retried and one at 103.1 s fails the run. False therefore means either "try
    // again next frame" or "the run has just failed".
    if (pressFirstTry_ < 0.0) {
        pressFirstTry_ = now;
    } else if (now - pressFirstTry_ > kPressPatience) {
        std::string what = handler + (argument ? "(" + std::to_string(*argument) + ")" : "");
        Fail(Context() + ": the button for " + what + " cannot be tapped: " + why);
    }
    return false;
}

std::vector<CarOffer> Autoplay::Cars() const {
    std::vector<CarOffer> cars;
    // Without the assets the list is empty, which OnShowroom reports as having no owned car.
    game::GameAssets* assets = game::GameAssets::instance.get();
    if (!assets)
        return cars;
    for (const game::GameAssets::CarData& c : assets->carDataArray) {
        // The fields are filled in the order of CarOffer: rating, price, owned. The three figures
        // weigh the same in the rating.
        cars.push_back({c.speed + c.accel + c.handling, c.price, c.isBought});
    }
    return cars;
}

bool Autoplay::WorthShopping() const {
    return ChooseCarToBuy(Cars(), Store::Of(engine_).GetInt(game::savekeys::kCoins)) >= 0;
}

void Autoplay::OnFrameBegin() {
    // Frames that still come after the request to quit must not tap anything or change the result.
    if (finished_)
        return;
    if (step_ == Step::Start) {
        startFrame_ = engine_.time().frameCount();
        // Progress in the store would make the table and the coin check meaningless; a player's
        // save is never played over.
        for (const auto& [key, value] : Store::Of(engine_).All()) {
            // Consent and sound settings are not progress, and a stored 0 counts the same as a
            // missing key: saved coins of 0 pass, saved coins of 250 stop the run.
            if (key == game::savekeys::kUserAgreed || key == game::savekeys::kSound || value == 0)
                continue;
            Fail("the save file already holds progress (" + key + " = " + std::to_string(value) +
                 "); the campaign plays from a fresh store: give a new --save path, or none for a "
                 "temporary one");
            return;
        }
        Enter(Step::Splash);
    }

    SceneManager& scenes = engine_.scenes();
    const std::string& scene = scenes.activeSceneName();
    if (scene != lastScene_) {
        lastScene_ = scene;
        // The count is 0 on the frame the name changes, so with kSettleFrames at 2 a handler first
        // runs on the third frame under that name.
        sceneFrames_ = 0;
    } else {
        ++sceneFrames_;
    }
    // A level attempt has its own limits in WhileDriving and is exempt from the screen limit.
    // Driving ends the frame here, while Reviving goes on below, because the ad check has to
    // refresh lastAdSeen_ before WhileReviving looks at it.
    if (step_ == Step::Driving || step_ == Step::Reviving) {
        WhileDriving();
        if (finished_ || step_ != Step::Reviving)
            return;
    } else if (ScreenSeconds() > options_.screenTimeLimit) {
        Fail(Context() + ": nothing moved on for " + std::to_string(int(options_.screenTimeLimit)) +
             " s");
        return;
    }
    // This comes after the time limit, so a load that does not end still fails the run instead of
    // waiting for good.
    if (scenes.loadPending() || sceneFrames_ < kSettleFrames)
        return;
    // A player can tap nothing while a full-screen ad covers the game, and the patience with a
    // button starts again once it has gone.
    if (AdCoversTheGame())
        return;

    // The scene, not the step, chooses the handler; each menu handler then enters its own step on
    // the first call of a visit.
    if (scene == "Splash")
        OnSplash();
    else if (scene == "MainMenu")
        OnMainMenu();
    else if (scene == "PlayerSelection")
        OnShowroom();
    else if (scene == "Levels")
        OnLevelSelect();
    else if (scene == "GamePlay")
        OnGamePlay();
    else
        Fail(Context() + ": the campaign reached a scene it does not know");
}

void Autoplay::OnSplash() {
    if (step_ != Step::Splash)
        Enter(Step::Splash);
    SplashManager* splash = engine_.FindComponent<SplashManager>();
    // A returning player's splash loads on by itself; a first launch waits for the consent.
    if (splash && Up(splash->userConsentPanel))
        PressSoon("UserAgree");
}

void Autoplay::OnMainMenu() {
    if (step_ != Step::MainMenu) {
        Enter(Step::MainMenu);
        movedOn_ = false;
    }
    // Once the tap has taken, movedOn_ keeps Play from being tapped again while the next scene is
    // on its way; from then on only the screen limit is running.
    if (!movedOn_ && PressSoon("Play"))
        movedOn_ = true;
}

void Autoplay::OnShowroom() {
    if (step_ != Step::Showroom) {
        Enter(Step::Showroom);
        bought_ = false;
        movedOn_ = false;
    }
    if (movedOn_)
        return;
    auto* showroom = engine_.FindComponent<PlayerSelectionManager>();
    if (!showroom) {
        Fail(Context() + ": the showroom scene has no PlayerSelectionManager");
        return;
    }
    // BuyItem is tapped just for a car that ChooseCarToBuy found affordable with the saved coins,
    // so a refusal means the showroom and the saved data disagree.
    if (Up(showroom->notEnoughCoinsPanel)) {
        const int car = showroom->spriteCount;
        const std::vector<CarOffer> cars = Cars();
        const std::string price = car >= 0 && static_cast<size_t>(car) < cars.size()
                                      ? std::to_string(cars[static_cast<size_t>(car)].price)
                                      : "?";
        Fail(Context() + ": the showroom refused car " + std::to_string(car) + " (price " + price +
             ") for lack of coins with " +
             std::to_string(Store::Of(engine_).GetInt(game::savekeys::kCoins)) + " coins saved");
        return;
    }
    std::vector<CarOffer> cars = Cars();
    if (Up(showroom->successPanel)) {
        int car = showroom->spriteCount;
        // The success panel can stay up for several frames. bought_ makes the purchase count once,
        // and it also ends the shopping for this visit.
        if (!bought_ && car >= 0 && static_cast<size_t>(car) < cars.size()) {
            purchases_.push_back(
                {car, cars[static_cast<size_t>(car)].price, static_cast<int>(results_.size())});
            bought_ = true;
        }
        PressSoon("CloseSuccessPanel");
        return;
    }
    // The goal is worked out afresh each frame. After a purchase the fallback to the best owned
    // car settles on the new one, since it was chosen for being rated above the others owned.
    int goal = shopping_ && !bought_
                   ? ChooseCarToBuy(cars, Store::Of(engine_).GetInt(game::savekeys::kCoins))
                   : -1;
    if (goal < 0)
        goal = BestOwnedCar(cars);
    if (goal < 0) {
        Fail(Context() +
             ": the showroom has no car that is owned (the car table is empty or car 0 is not "
             "owned)");
        return;
    }
    // One tap per frame, then the shown car is read again: with spriteCount 0 and goal 2, Right is
    // tapped until the two are equal.
    if (showroom->spriteCount < goal) {
        PressSoon("Right");
        return;
    }
    if (showroom->spriteCount > goal) {
        PressSoon("Left");
        return;
    }
    // An unowned goal can come only from ChooseCarToBuy. After the tap, later frames wait for one
    // of the two panels handled above.
    if (!cars[static_cast<size_t>(goal)].owned) {
        PressSoon("BuyItem");
        return;
    }
    if (PressSoon("LoadLevelScene")) {
        shopping_ = false;
        movedOn_ = true;
    }
}

void Autoplay::OnLevelSelect() {
    if (step_ != Step::LevelSelect) {
        Enter(Step::LevelSelect);
        movedOn_ = false;
    }
    // The argument is the 0-based level index, which singles out the button of the level the
    // campaign has reached.
    if (!movedOn_ && PressSoon("PlayLevel", nextLevel_))
        movedOn_ = true;
}

void Autoplay::OnGamePlay() {
    if (!LiveGameManager()) {
        Fail(Context() + ": the gameplay scene has no GameManager");
        return;
    }
    // Each load of the gameplay scene is one attempt at a level.
    const bool newLoad = engine_.scenes().loadCount() != attemptLoad_;
    if (step_ == Step::Leaving && !newLoad)
        return;  // the reload has not happened yet
    // LevelEnd and Reviving continue within one load of the scene. A new load, or arrival from
    // another step such as LevelSelect, begins a fresh attempt.
    if (newLoad || (step_ != Step::LevelEnd && step_ != Step::Reviving)) {
        StartAttempt();
        return;
    }
    if (step_ == Step::LevelEnd)
        AtLevelEnd();
    else
        WhileReviving();
}

void Autoplay::StartAttempt() {
    // OnGamePlay has already made sure that a live manager exists, so it is used here without a
    // check.
    game::GameManager* gm = LiveGameManager();
    attemptLoad_ = engine_.scenes().loadCount();
    if (gm->currentLevel != nextLevel_) {
        Fail("the gameplay scene started " + LevelName(gm->currentLevel) + "; the campaign is at " +
             LevelName(nextLevel_));
        return;
    }
    // Counted before the comparison: with maxTries at 5, the fifth attempt still drives and the
    // sixth start fails the run.
    if (++tries_ > options_.maxTries) {
        Fail(LevelName(nextLevel_) + ": not completed in " + std::to_string(options_.maxTries) +
             " attempts (every one ended in a fall without a revive)");
        return;
    }
    if (!game::SetGameAutopilot(true)) {
        Fail(LevelName(nextLevel_) +
             ": the autopilot cannot drive it (no car or no built course in the scene)");
        return;
    }
    // The attempt is timed by two clocks: game time from here, and real time from Enter, which
    // WhileDriving uses to notice a stopped clock.
    attemptStart_ = engine_.time().time();
    finishTime_ = -1.0;
    Enter(Step::Driving);
}

// Runs before the ad wait: the level's clock keeps going whatever is on the screen.
void Autoplay::WhileDriving() {
    game::GameManager* gm = LiveGameManager();
    // Between two loads there is no attempt to judge, so the limits wait until StartAttempt has
    // set them up.
    if (!gm || engine_.scenes().loadCount() != attemptLoad_)
        return;
    double elapsed = engine_.time().time() - attemptStart_;
    // Game time halts at time scale 0; real time catches a level that stopped the clock.
    bool stalled = ScreenSeconds() > options_.levelTimeLimit * 4.0;
    if (elapsed > options_.levelTimeLimit || stalled) {
        std::string where;
        if (const Object* car = gm->car())
            where = ", car at " + Position(car->transform().position());
        const Object* parent = gm->checkPointParent();
        Fail(LevelName(nextLevel_) + ": not at the finish after " +
             std::to_string(int(options_.levelTimeLimit)) + " s of " + (stalled ? "real" : "game") +
             " time (attempt " + std::to_string(tries_) + ", state " +
             game::GameStateName(gm->currentState) + where + ", checkpoint " +
             std::to_string(gm->currentCheckPoint) + " of " +
             std::to_string(parent ? parent->childCount() : 0) + ")");
        return;
    }
    // While reviving, just the time limits above apply; WhileReviving handles the rest later in
    // the same frame.
    if (step_ != Step::Driving)
        return;
    // The finish is checked before the ad, so an ad that appears with the end of the level does
    // not lengthen the recorded time.
    if (gm->currentState == game::GameState::LevelComplete ||
        gm->currentState == game::GameState::GameComplete) {
        finishTime_ = elapsed;
        checkPointsAtFinish_ = gm->currentCheckPoint;
        Enter(Step::LevelEnd);
        return;
    }
    if (AdCoversTheGame())
        return;
    if (Up(gm->revivePanel)) {
        if (PressSoon("ShowVideoForCar")) {
            reviveAsked_ = engine_.time().realTime();
            // The step is set directly, here and on the way back to Driving, because Enter would
            // restart the real-time clock and each revive would then extend the stall limit.
            step_ = Step::Reviving;
        }
        return;
    }
    if (Up(gm->levelFailPanel)) {
        if (PressSoon("ReplayButton"))
            Enter(Step::Leaving);
    }
}

void Autoplay::WhileReviving() {
    game::GameManager* gm = LiveGameManager();
    // Both signs are needed: the panel has closed and play has resumed. A revive is counted only
    // then, not when the video is asked for.
    if (!Up(gm->revivePanel) && gm->currentState == game::GameState::Playing) {
        ++revives_;
        if (!ResumeAutopilot()) {
            Fail(LevelName(nextLevel_) + ": the autopilot cannot drive on after the revive");
            return;
        }
        step_ = Step::Driving;
        return;
    }
    // No video came or it paid nothing (none could be shown, or it was cut short): the player
    // gives up on the revive.
    double waited = engine_.time().realTime() - std::max(reviveAsked_, lastAdSeen_);
    if (Up(gm->revivePanel) && waited > kReviveVideoPatience) {
        if (PressSoon("CloseRevivePanel"))
            step_ = Step::Driving;
    }
}

bool Autoplay::ResumeAutopilot() {
    // Switched on first, because the full course it lays is then replaced below by the part that
    // is still ahead.
    if (!game::SetGameAutopilot(true))
        return false;
    game::GameManager* gm = LiveGameManager();
    Object* car = gm ? gm->car() : nullptr;
    Object* level =
        gm && gm->currentLevel >= 0 && static_cast<size_t>(gm->currentLevel) < gm->Levels.size()
            ? gm->Levels[static_cast<size_t>(gm->currentLevel)].get()
            : nullptr;
    auto* builder = level ? level->GetComponent<game::CourseBuilder>() : nullptr;
    auto* pilot = car ? car->GetComponent<vehicle::Autopilot>() : nullptr;
    if (!builder || !pilot)
        return false;
    const std::vector<game::CoursePathPoint>& path = builder->path();
    std::vector<glm::vec3> points;
    for (const game::CoursePathPoint& p : path) points.push_back(p.position);
    // At least 1, so the starting point of the path is left out of the course.
    size_t from = std::max<size_t>(ResumeIndex(points, car->transform().position()), 1);
    // The same course the game's autopilot switch lays, from the car's place on.
    std::vector<vehicle::Waypoint> course;
    for (size_t i = from; i < path.size(); ++i) {
        // A speed of zero or less becomes 0.5, so that a waypoint does not ask the car to stand
        // still. With six points and the car nearest the leg ending at index 4, the course is
        // points 4 and 5.
        course.push_back({path[i].position, path[i].speed > 0.0f ? path[i].speed : 0.5f});
    }
    pilot->SetCourse(std::move(course));
    return true;
}

void Autoplay::AtLevelEnd() {
    game::GameManager* gm = LiveGameManager();
    bool levelPanel = Up(gm->levelCompletePanel), gamePanel = Up(gm->gameCompletePanel);
    // The level can be over before its end panel is shown; until then just the screen limit runs.
    if (!levelPanel && !gamePanel)
        return;
    // Records the level once, however many frames the panel stays up: at index 3 there are three
    // results before the push and four after it.
    if (static_cast<int>(results_.size()) == nextLevel_) {
        AutoplayLevelResult r;
        r.level = nextLevel_;
        const Object* car = gm->car();
        r.car = car ? car->name() : "car " + std::to_string(gm->selectedPlayer);
        r.seconds = finishTime_;
        r.checkPoints = checkPointsAtFinish_;
        const Object* parent = gm->checkPointParent();
        r.checkPointTotal = parent ? static_cast<int>(parent->childCount()) : 0;
        r.revives = revives_;
        r.tries = tries_;
        r.coinsAfter = Store::Of(engine_).GetInt(game::savekeys::kCoins);
        results_.push_back(r);
    }
    // With 15 levels, index 14 is the last. The kind of panel has to agree with that, so a game
    // that ends too early or too late fails the run.
    const bool last = nextLevel_ + 1 >= options_.levels;
    if (gamePanel && !last) {
        Fail("the game-complete panel came up after " + LevelName(nextLevel_) + " of " +
             std::to_string(options_.levels));
        return;
    }
    if (last) {
        if (!gamePanel) {
            Fail(
                "after the last level the level-complete panel came up, not the game-complete "
                "panel");
            return;
        }
        Finish();
        return;
    }
    // A visit to the shop goes by way of the main menu and the showroom; otherwise the Next button
    // leads straight on.
    shopping_ = WorthShopping();
    if (PressSoon(shopping_ ? "GoToMainMenu" : "NextLvlButton")) {
        // The campaign advances only after the tap has taken, so a missed tap comes back here for
        // the same level.
        ++nextLevel_;
        tries_ = 0;
        revives_ = 0;
        Enter(Step::Leaving);
    }
}

void Autoplay::Finish() {
    const int completed = Store::Of(engine_).GetInt(game::savekeys::kLevelsCompleted);
    int earned = 0, spent = 0;
    // The saved coins must equal the pay minus the purchases: three levels pay 250 + 500 + 750 =
    // 1500, and a car for 600 leaves 900.
    for (const auto& r : results_) earned += FirstCompletionPay(r.level);
    for (const auto& p : purchases_) spent += p.price;
    const int coins = Store::Of(engine_).GetInt(game::savekeys::kCoins);
    // Set before the checks, so a mismatch goes straight into failure_; Fail would return at once
    // on a finished run.
    finished_ = true;
    engine_.Quit();
    if (completed != options_.levels) {
        failure_ = "all " + std::to_string(options_.levels) +
                   " levels were driven, but LevelsCompleted is " + std::to_string(completed);
    } else if (coins != earned - spent) {
        failure_ = "the saved coins are " + std::to_string(coins) + ", the payout rules give " +
                   std::to_string(earned - spent);
    }
}

int Autoplay::Report(std::ostream& out, std::ostream& err) {
    // The engine can stop for other reasons, such as a closed window. That counts as a failure, so
    // the exit code cannot be 0 for a campaign cut short.
    if (!finished_) {
        failure_ = "the run ended before the campaign did (" + std::to_string(results_.size()) +
                   " of " + std::to_string(options_.levels) + " levels completed, at the " +
                   StepName(static_cast<int>(step_)) + " step)";
        finished_ = true;
    }
    char line[160];
    out << "Autoplay: the campaign from a fresh store\n";
    // The column widths must match those of the rows below, or the table no longer lines up.
    std::snprintf(line, sizeof line, "%5s  %-6s %9s  %11s  %7s  %5s  %11s\n", "level", "car",
                  "time (s)", "checkpoints", "revives", "tries", "coins after");
    out << line;
    double total = 0.0;
    for (const auto& r : results_) {
        std::string cps = std::to_string(r.checkPoints) + "/" + std::to_string(r.checkPointTotal);
        std::snprintf(line, sizeof line, "%5d  %-6s %9.2f  %11s  %7d  %5d  %11d\n", r.level + 1,
                      r.car.c_str(), r.seconds, cps.c_str(), r.revives, r.tries, r.coinsAfter);
        out << line;
        // Sums the successful attempts alone; time spent in attempts that ended in a replay is not
        // in it.
        total += r.seconds;
    }
    int earned = 0, spent = 0;
    for (const auto& r : results_) earned += FirstCompletionPay(r.level);
    std::string bought;
    for (const auto& p : purchases_) {
        spent += p.price;
        bought += (bought.empty() ? "" : ", ") + std::string("car ") + std::to_string(p.car) +
                  " for " + std::to_string(p.price) + " after level " +
                  std::to_string(p.afterLevel);
    }
    const int coins = Store::Of(engine_).GetInt(game::savekeys::kCoins);
    const int completed = Store::Of(engine_).GetInt(game::savekeys::kLevelsCompleted);
    out << "Cars bought: " << (bought.empty() ? "none" : bought) << "\n";
    // Both checks are printed with their own verdicts, also after a failed run, whereas Finish
    // keeps just the first mismatch as the failure.
    out << "Coins check: first completions pay " << earned << ", cars cost " << spent
        << ", expected " << earned - spent << ", saved " << coins << ": "
        << (coins == earned - spent ? "OK" : "MISMATCH") << "\n";
    out << "LevelsCompleted: " << completed << " (expected " << options_.levels
        << "): " << (completed == options_.levels ? "OK" : "MISMATCH") << "\n";
    std::snprintf(line, sizeof line, "Driving time: %.1f s of game time; %llu frames in all\n",
                  total,
                  static_cast<unsigned long long>(engine_.time().frameCount() - startFrame_));
    out << line;
    // Flushed before the failure is written, so the table comes first when both streams go to the
    // same terminal.
    out.flush();
    if (!failure_.empty()) {
        err << "autoplay: FAILED: " << failure_ << "\n";
        err.flush();
        return 1;
    }
    out << "Autoplay: all " << options_.levels << " levels completed\n";
    out.flush();
    return 0;
}

// What a script sees of the run ("wait-until engine autoplay.finished == true").
Status AddAutoplayState(ScriptCommands& commands) {
    return commands.AddStateProvider("autoplay", [](Engine& engine) {
        Value::Table t;
        Autoplay* run = engine.Get<Autoplay>();
        // Without a run this is the sole entry, so a script has to expect the other names to be
        // absent.
        t.emplace_back("running", run != nullptr);
        if (run) {
            t.emplace_back("finished", run->finished());
            // Counts the results recorded in this run, not the LevelsCompleted value in the store.
            t.emplace_back("levelsCompleted", static_cast<int>(run->results().size()));
            t.emplace_back("failure", run->failure());
        }
        return Value(std::move(t));
    });
}

// ---------------------------------------------------------------------------------------------
// Save file

AutoplaySaveFile::AutoplaySaveFile(const std::optional<std::filesystem::path>& given) {
    if (given) {
        path_ = *given;
        // tempFolder_ stays empty for a given path, which is how the destructor knows to leave
        // that file alone.
        return;
    }
    std::error_code ec;
    std::filesystem::path base = std::filesystem::temp_directory_path(ec);
    if (ec)
        base = "/tmp";
    // A private folder of a name no one can guess beforehand, so nothing else is opened or removed.
    std::string pattern = (base / "stuntline-autoplay-XXXXXX").string();
    // mkdtemp creates the folder for this user alone and writes the chosen name over the X
    // characters in pattern, so it needs a buffer it may change. It returns null on failure, and
    // path_ then stays empty.
    if (char* made = mkdtemp(pattern.data())) {
        tempFolder_ = made;
        path_ = tempFolder_ / "save.db";
    } else {
        LogWarning("APP: no temporary folder for the autoplay save file (" + pattern +
                   "); the run keeps its progress in memory");
    }
}

std::unique_ptr<Store> AutoplaySaveFile::OpenStore() const {
    // An empty path and a file that will not open end the same way, in the memory store, so the
    // run can go on without a file.
    if (!path_.empty()) {
        auto store = Store::Open(path_);
        if (store)
            return std::move(store.value());
        LogError("STORE: the autoplay save file " + path_.string() + " cannot be used (" +
                 store.error() + "); the run keeps its progress in memory");
    }
    return Store::OpenInMemory();
}

AutoplaySaveFile::~AutoplaySaveFile() {
    if (tempFolder_.empty())
        return;
    std::error_code ec;
    // The error code form is used because a destructor must not throw; a folder that cannot be
    // removed is left behind without a message.
    std::filesystem::remove_all(tempFolder_, ec);
}

}  // namespace sl
