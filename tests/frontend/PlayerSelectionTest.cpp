// The car showroom: entry state, the arrows for one, two and five cars, stats and prices,
// purchases, coins for videos, and the ways out.
#include "FrontendWorld.h"

#include <climits>

#include <engine/store/StoreFaults.h>
#include <frontend/PlayerSelectionManager.h>
#include <game/SaveKeys.h>
#include <game/SaveNotice.h>
#include <kit/adsdk/SimulationCore.h>

namespace fetest {
namespace {

// Paths into the scene, with child objects written under their parent: the price text sits below
// the buy button. A purchase panel's close button is reached by appending "/CloseButton" to the
// panel's path. The Showroom tests at the end spell their paths out as literals, so renaming a
// scene object means changing both places.
constexpr const char* kLeft = "Canvas/LeftButton";
constexpr const char* kRight = "Canvas/RightButton";
constexpr const char* kSelect = "Canvas/SelectButton";
constexpr const char* kBuy = "Canvas/BuyButton";
constexpr const char* kPrice = "Canvas/BuyButton/Price";
constexpr const char* kCoins = "Canvas/CoinsBar/CoinsValue";
constexpr const char* kSuccess = "Canvas/SuccessPanel";
constexpr const char* kNotEnough = "Canvas/NotEnoughCoinsPanel";
constexpr const char* kSpeed = "Canvas/Stats/Speed/Bar";
constexpr const char* kHandling = "Canvas/Stats/Handling/Bar";
constexpr const char* kAccel = "Canvas/Stats/Acceleration/Bar";

// Looks the component up anew on each call and throws when there is none, so a test fails with a
// message instead of dereferencing null. The reference must not be kept across a scene change,
// since the showroom's manager goes away with its scene.
PlayerSelectionManager& Manager(FrontendWorld& w) {
    auto* m = w.engine.FindComponent<PlayerSelectionManager>(true);
    if (!m)
        throw std::runtime_error("no PlayerSelectionManager");
    return *m;
}

// Index of the one car model shown, or -1 when none or several are.
int ShownModel(FrontendWorld& w) {
    // Starts at -1 so that a showroom with no model shown falls through to that answer. With
    // models 0 and 2 shown, the loop sets 0, then meets 2 with an index already held and returns
    // -1.
    int shown = -1;
    const auto& models = Manager(w).playerModels;
    for (size_t i = 0; i < models.size(); ++i) {
        // An empty slot in the table counts as a model that is not shown.
        if (!models[i] || !models[i]->activeInHierarchy())
            continue;
        if (shown >= 0)
            return -1;
        shown = static_cast<int>(i);
    }
    return shown;
}

// Before the first frame: the showroom as content builds it for `n` cars — n models in table
// order with only car 0 shown, n rows in the car table (car 0 owned), and the right arrow shown
// only when there is a second car.
void BuildShowroomFor(FrontendWorld& w, int n) {
    PlayerSelectionManager& m = Manager(w);
    auto& cars = w.Cars();
    sl::Object& stand = w.Get("Stand/Cars");
    // Surplus models go from the back, so cars 0 to n-1 keep their indexes: for n = 2 in a scene
    // of four, Car3 goes first and then Car2. The object is destroyed before the pop because its
    // pointer is read from the last slot.
    while (static_cast<int>(m.playerModels.size()) > n) {
        w.engine.Destroy(m.playerModels.back().get());
        m.playerModels.pop_back();
    }
    // Added models are named after the size before the push, which keeps name and index equal: the
    // fifth becomes Car4 at index 4. They start hidden so that car 0 remains the one on show.
    while (static_cast<int>(m.playerModels.size()) < n) {
        sl::Object* model =
            w.engine.CreateObject("Car" + std::to_string(m.playerModels.size()), &stand);
        model->SetActive(false);
        m.playerModels.emplace_back(model);
    }
    // New rows get distinct values derived from their index, so details taken from the wrong row
    // would show: row 4 is 54, 44, 64 and 4000, not owned.
    while (static_cast<int>(cars.size()) < n) {
        int k = static_cast<int>(cars.size());
        cars.push_back({50 + k, 40 + k, 60 + k, 1000 * k, false});
    }
    // The loop above has left at least n rows, so this can only cut the table down.
    cars.resize(static_cast<size_t>(n));
    w.Get(kRight).SetActive(n > 1);
}

TEST(PlayerSelection, TheSceneHasOneModelPerCarInTableOrder) {
    // No frame is run in this test, so it checks the scene as loaded, before entry can change what
    // is shown.
    FrontendWorld w("PlayerSelection");
    PlayerSelectionManager& m = Manager(w);
    // Stops the test on a mismatch, because the other tests use one index for both the models and
    // the car table.
    ASSERT_EQ(m.playerModels.size(), w.Cars().size());
    ASSERT_GE(m.playerModels.size(), 3u) << "the arrows' usual case needs three or more cars";
    for (size_t i = 0; i < m.playerModels.size(); ++i) {
        ASSERT_TRUE(m.playerModels[i]);
        EXPECT_EQ(m.playerModels[i]->name(), "Car" + std::to_string(i));
        EXPECT_EQ(m.playerModels[i]->activeSelf(), i == 0);
    }
    EXPECT_TRUE(w.Cars()[0].isBought) << "car 0 is the one every entry selects";
}

TEST(PlayerSelection, EntryResetsTheChoiceToCarZeroAndShowsItsDetails) {
    // The saved choice is 3 rather than absent, so reading 0 after the first frame proves that
    // entry wrote it.
    FrontendWorld w("PlayerSelection", {{"SelectedPlayer", 3}, {"Coins", 1234}});
    w.Frames(1);
    EXPECT_EQ(w.Saved("SelectedPlayer"), 0);
    EXPECT_EQ(w.TextOf(kCoins), "1234");
    const game::GameAssets::CarData car0 = w.Cars()[0];
    // A bar's fill is the rating divided by 100, so a speed of 75 fills 0.75 of it.
    EXPECT_FLOAT_EQ(w.Fill(kSpeed), car0.speed / 100.0f);
    EXPECT_FLOAT_EQ(w.Fill(kHandling), car0.handling / 100.0f);
    EXPECT_FLOAT_EQ(w.Fill(kAccel), car0.accel / 100.0f);
    EXPECT_EQ(w.TextOf(kPrice), std::to_string(car0.price));
    EXPECT_EQ(ShownModel(w), 0);
    EXPECT_FALSE(w.Active(kLeft));
    EXPECT_TRUE(w.Active(kRight));
    EXPECT_FALSE(w.Active(kBuy));
    EXPECT_TRUE(w.Interactable(kSelect));
    EXPECT_EQ(Manager(w).totalPlayers, static_cast<int>(w.Cars().size()));
}

// One press of an arrow and what must show after it.
struct Step {
    const char* arrow;  // kLeft or kRight
    // Index expected in three places at once: the manager's counter, the saved choice and the one
    // visible model.
    int car;
    bool left, right;  // arrows shown
};

struct ArrowCase {
    int cars;
    std::vector<Step> steps;
};

class PlayerSelectionArrows : public ::testing::TestWithParam<ArrowCase> {};

// The steps of a case run in one world, each starting at the car where the previous one ended, so
// their order matters. A frame is run after each press before anything is checked.
TEST_P(PlayerSelectionArrows, EachArrowIsShownExactlyWhenThereIsACarOnItsSide) {
    const ArrowCase& c = GetParam();
    FrontendWorld w("PlayerSelection");
    BuildShowroomFor(w, c.cars);
    w.Frames(1);
    EXPECT_FALSE(w.Active(kLeft));
    EXPECT_EQ(w.Active(kRight), c.cars > 1);
    // Baseline for the click sounds. The check at the end of the loop raises it by one before
    // comparing, so a press that plays no click, or two, fails at its own step.
    int clicks = w.Clicks();
    for (size_t i = 0; i < c.steps.size(); ++i) {
        const Step& s = c.steps[i];
        SCOPED_TRACE("step " + std::to_string(i) + " to car " + std::to_string(s.car));
        w.Press(s.arrow);
        w.Frames(1);
        EXPECT_EQ(Manager(w).spriteCount, s.car);
        EXPECT_EQ(w.Saved("SelectedPlayer"), s.car);
        EXPECT_EQ(ShownModel(w), s.car);
        EXPECT_EQ(w.Active(kLeft), s.left);
        EXPECT_EQ(w.Active(kRight), s.right);
        EXPECT_EQ(w.Clicks(), ++clicks);
    }
}

// Test names are built from the number of cars and must be unique within the suite, so a second
// case with the same count needs a different naming scheme.
INSTANTIATE_TEST_SUITE_P(
    Cars, PlayerSelectionArrows,
    ::testing::Values(
        // Five: right from 0 shows both; onto 4 hides the right one; back onto 0 hides the left.
        ArrowCase{5,
                  {{kRight, 1, true, true},
                   {kRight, 2, true, true},
                   {kRight, 3, true, true},
                   {kRight, 4, true, false},
                   {kLeft, 3, true, true},
                   {kLeft, 2, true, true},
                   {kLeft, 1, true, true},
                   {kLeft, 0, false, true},
                   {kRight, 1, true, true}}},
        // Two: at either car only the arrow towards the other is shown.
        ArrowCase{2, {{kRight, 1, true, false}, {kLeft, 0, false, true}, {kRight, 1, true, false}}},
        // The scene's own four.
        ArrowCase{4,
                  {{kRight, 1, true, true},
                   {kRight, 2, true, true},
                   {kRight, 3, true, false},
                   {kLeft, 2, true, true}}}),
    [](const auto& info) { return std::to_string(info.param.cars) + "Cars"; });

TEST(PlayerSelection, ASingleCarHasNoArrowsAndStepsGoNowhere) {
    FrontendWorld w("PlayerSelection");
    BuildShowroomFor(w, 1);
    w.Frames(1);
    EXPECT_FALSE(w.Active(kLeft));
    EXPECT_FALSE(w.Active(kRight));
    // Tap returns a result that can be checked, so it is used where the press is expected to be
    // refused.
    EXPECT_FALSE(w.Tap(kRight).ok());
    // A handler called all the same (a script's call, a stale tap) has no car to go to.
    Manager(w).Right();
    // With one car, Right must not move to 1 and Left must not move to -1. The counter, the saved
    // choice and the model stay at 0, and no click is played for a step that goes nowhere.
    Manager(w).Left();
    w.Frames(1);
    EXPECT_EQ(Manager(w).spriteCount, 0);
    EXPECT_EQ(w.Saved("SelectedPlayer"), 0);
    EXPECT_EQ(ShownModel(w), 0);
    EXPECT_EQ(w.Clicks(), 0);
}

TEST(PlayerSelection, BrowsingOntoACarNotOwnedOffersItForItsPrice) {
    FrontendWorld w("PlayerSelection");
    w.Frames(1);
    w.Press(kRight);
    w.Frames(1);
    const game::GameAssets::CarData car1 = w.Cars()[1];
    // The checks below mean something only for a car that is not owned, so the test stops here if
    // the table ever gives car 1 away.
    ASSERT_FALSE(car1.isBought);
    EXPECT_EQ(w.Saved("SelectedPlayer"), 1);
    EXPECT_TRUE(w.Active(kBuy));
    EXPECT_EQ(w.TextOf(kPrice), std::to_string(car1.price));
    EXPECT_FALSE(w.Interactable(kSelect));
    // Being greyed out is not enough: an actual tap on the button has to be refused as well.
    EXPECT_FALSE(w.Tap(kSelect).ok());
    EXPECT_FLOAT_EQ(w.Fill(kSpeed), car1.speed / 100.0f);
    EXPECT_FLOAT_EQ(w.Fill(kHandling), car1.handling / 100.0f);
    EXPECT_FLOAT_EQ(w.Fill(kAccel), car1.accel / 100.0f);
    // Going back to the owned car must undo the offer, so the buy button and the lock cannot be
    // left over from the car before.
    w.Press(kLeft);
    w.Frames(1);
    EXPECT_FALSE(w.Active(kBuy));
    EXPECT_TRUE(w.Interactable(kSelect));
}

TEST(PlayerSelection, StatsFillTheirBarsOnAHundredPointScale) {
    struct Row {
        int speed, handling, accel;
        // Expected fills are rating / 100 held within 0 to 1: 40 gives 0.4, 150 gives 1.0 and -5
        // gives 0.0.
        float speedFill, handlingFill, accelFill;
    };
    const Row rows[] = {
        {75, 40, 100, 0.75f, 0.4f, 1.0f},
        {0, 1, 99, 0.0f, 0.01f, 0.99f},
        {150, -5, 100, 1.0f, 0.0f, 1.0f},  // out-of-scale ratings stay within the bar
    };
    for (const Row& r : rows) {
        // A new world per row, because the ratings have to be in the table before the first frame
        // draws car 0's details.
        FrontendWorld w("PlayerSelection");
        w.Cars()[0].speed = r.speed;
        w.Cars()[0].handling = r.handling;
        w.Cars()[0].accel = r.accel;
        // Car 0 is owned and its buy button hidden, yet the price text is still expected to be
        // filled in, as plain digits with no separator.
        w.Cars()[0].price = 12345;
        w.Frames(1);
        EXPECT_FLOAT_EQ(w.Fill(kSpeed), r.speedFill) << r.speed;
        EXPECT_FLOAT_EQ(w.Fill(kHandling), r.handlingFill) << r.handling;
        EXPECT_FLOAT_EQ(w.Fill(kAccel), r.accelFill) << r.accel;
        EXPECT_EQ(w.TextOf(kPrice), "12345");
    }
}

struct PurchaseCase {
    const char* what;
    // Subtracted from the price to get the starting coins: with a price of 2000, 0 gives 2000
    // coins and 1 gives 1999, the two sides of the limit.
    int coinsLessThanPrice;
    bool bought;
};

class PlayerSelectionPurchase : public ::testing::TestWithParam<PurchaseCase> {};

TEST_P(PlayerSelectionPurchase, BuysOnlyWhenTheCoinsCoverThePrice) {
    const PurchaseCase& c = GetParam();
    int price = 0;
    {
        // The starting coins must be given when a world is built, but the price is known only from
        // a built world. A short-lived one is asked for it and is gone before the tested one
        // starts.
        FrontendWorld probe("PlayerSelection");
        price = probe.Cars()[1].price;
    }
    // A price of 0 would give the short case -1 coins and let the other case pass without spending
    // anything.
    ASSERT_GT(price, 0);
    const int coins = price - c.coinsLessThanPrice;
    FrontendWorld w("PlayerSelection", {{"Coins", coins}});
    w.Frames(1);
    w.Press(kRight);
    w.Frames(1);
    // Taken after the arrow press, which itself saves the new choice, so a later difference can
    // only come from the buy button.
    const auto before = sl::Store::Of(sl::Engine::Current()).All();
    const int clicks = w.Clicks();
    w.Press(kBuy);
    w.Frames(1);
    EXPECT_EQ(w.Clicks(), clicks + 1);
    // The model is hidden while either panel is up.
    EXPECT_EQ(ShownModel(w), -1);
    if (c.bought) {
        // Coins equal the price in the case that buys, so the balance ends at exactly 0.
        EXPECT_EQ(w.Saved("Coins"), coins - price);
        EXPECT_EQ(w.Saved(game::savekeys::CarBought(1)), 1);
        EXPECT_TRUE(w.Cars()[1].isBought);
        EXPECT_EQ(w.TextOf(kCoins), std::to_string(coins - price));
        EXPECT_FALSE(w.Active(kBuy));
        EXPECT_TRUE(w.Active(kSuccess));
        EXPECT_FALSE(w.Active(kNotEnough));
        // Usable at once, before the panel is closed.
        EXPECT_TRUE(w.Interactable(kSelect));
        // The path constants are plain character pointers, so one side has to be a std::string for
        // + to join them.
        w.Press(kSuccess + std::string("/CloseButton"));
    } else {
        EXPECT_EQ(sl::Store::Of(sl::Engine::Current()).All(), before) << "nothing is written";
        EXPECT_FALSE(w.Cars()[1].isBought);
        EXPECT_EQ(w.TextOf(kCoins), std::to_string(coins));
        EXPECT_TRUE(w.Active(kBuy));
        EXPECT_TRUE(w.Active(kNotEnough));
        EXPECT_FALSE(w.Active(kSuccess));
        EXPECT_FALSE(w.Interactable(kSelect));
        w.Press(kNotEnough + std::string("/CloseButton"));
    }
    w.Frames(1);
    // Two clicks on either path: one for the buy button and one for closing the panel.
    EXPECT_EQ(w.Clicks(), clicks + 2);
    EXPECT_FALSE(w.Active(kSuccess));
    EXPECT_FALSE(w.Active(kNotEnough));
    // Closing the panel brings back the model of the car being browsed, not car 0, and the saved
    // choice stays on it too.
    EXPECT_EQ(ShownModel(w), 1);
    EXPECT_EQ(w.Saved("SelectedPlayer"), 1);
}

INSTANTIATE_TEST_SUITE_P(Coins, PlayerSelectionPurchase,
                         ::testing::Values(PurchaseCase{"coins equal to the price", 0, true},
                                           PurchaseCase{"one coin less", 1, false}),
                         [](const auto& info) {
                             // Names come from the outcome alone, so another case with the same
                             // outcome would collide with an existing test name.
                             return info.param.bought ? "Enough" : "OneShort";
                         });

TEST(PlayerSelection, ABoughtCarStaysOwnedOnTheNextLaunch) {
    std::vector<std::pair<std::string, int>> saved;
    {
        FrontendWorld w("PlayerSelection", {{"Coins", 100000}});
        w.Frames(1);
        w.Press(kRight);
        w.Press(kBuy);
        w.Frames(1);
        // Copied while the first world still exists; the second one is built from these values
        // alone, as a new launch would be. Ownership therefore has to come back from the save and
        // not from a table left in memory.
        saved = SavedValues();
    }
    FrontendWorld w("PlayerSelection", saved);
    w.Frames(1);
    w.Press(kRight);
    w.Frames(1);
    EXPECT_FALSE(w.Active(kBuy));
    EXPECT_TRUE(w.Interactable(kSelect));
}

// A save file of its own in a fresh folder, current in place of the world's in-memory store.
class FileSave {
  public:
    // The store in use is remembered before it is replaced. The file store is opened and filled
    // first and handed to the engine last, so the engine never sees it without its starting
    // values.
    FileSave(sl::Engine& engine, const std::vector<std::pair<std::string, int>>& saved)
        : engine_(engine), previous_(engine.Get<sl::Store>()) {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "sl_showroom_XXXXXX").string();
        // mkdtemp writes the real name over the X's in the string's own buffer, so afterwards the
        // pattern is the path of the new folder.
        if (::mkdtemp(pattern.data()))
            folder_ = pattern;
        auto opened = sl::Store::Open(folder_ / "save.db");
        if (!opened.ok())
            throw std::runtime_error(opened.error());
        store_ = std::move(opened).value();
        for (const auto& [key, value] : saved) store_->SetInt(key, value);
        engine_.Provide<sl::Store>(store_.get());
    }
    // The order matters. The earlier store is put back before this one is destroyed, so the engine
    // is not left with a dangling pointer; the simulated faults are cleared so they do not reach
    // later tests; the store is closed before its folder is deleted. The error code keeps a failed
    // delete from throwing out of the destructor.
    ~FileSave() {
        engine_.Provide<sl::Store>(previous_);
        sl::storefaults::Reset();
        store_.reset();
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
    }
    sl::Store& store() { return *store_; }

  private:
    // Used again in the destructor, so the engine must outlive this object. Declare it after the
    // world, as locals are destroyed in reverse order.
    sl::Engine& engine_;
    // Not owned; kept only to be handed back to the engine.
    sl::Store* previous_;
    std::filesystem::path folder_;
    std::unique_ptr<sl::Store> store_;
};

TEST(PlayerSelection, APurchaseThatCannotBeSavedShowsNoSuccessAndChangesNothing) {
    FrontendWorld w("PlayerSelection");
    // Put in place before the first frame, so the showroom reads its 100000 coins from the file
    // store and not from the world's own.
    FileSave save(w.engine, {{"Coins", 100000}});
    game::SaveNotice notice(w.engine);
    w.Frames(1);
    w.Press(kRight);
    w.Frames(1);
    const auto before = save.store().All();

    // Switched on only now, because the arrow press above also writes to the store and has to
    // succeed.
    sl::storefaults::SetDiskFull(true);
    w.Press(kBuy);
    w.Frames(1);
    // The coins and the ownership are compared together: a failed purchase may leave neither half
    // behind.
    EXPECT_EQ(save.store().All(), before);
    EXPECT_FALSE(w.Cars()[1].isBought);
    EXPECT_FALSE(w.Active(kSuccess));
    EXPECT_FALSE(w.Active(kNotEnough));
    EXPECT_TRUE(w.Active(kBuy)) << "still for sale";
    EXPECT_FALSE(w.Interactable(kSelect)) << "the car cannot be driven";
    EXPECT_EQ(w.TextOf(kCoins), "100000");
    EXPECT_EQ(ShownModel(w), 1) << "no panel is up";
    EXPECT_EQ(notice.visibleText(), "could not save: disk full");

    // Once there is room again the same tap buys it.
    sl::storefaults::SetDiskFull(false);
    w.Press(kBuy);
    w.Frames(1);
    EXPECT_TRUE(w.Active(kSuccess));
    EXPECT_TRUE(w.Cars()[1].isBought);
    EXPECT_EQ(save.store().GetInt(game::savekeys::CarBought(1)), 1);
    // Read from the file store itself, so the payment is known to have landed there and not only
    // in the text on screen.
    EXPECT_EQ(save.store().GetInt(game::savekeys::kCoins), 100000 - w.Cars()[1].price);
}

TEST(PlayerSelection, EachRewardedVideoPaysFiveHundredCoins) {
    FrontendWorld w("PlayerSelection", {{"Coins", 40}});
    w.Frames(5);  // the video networks have their videos ready
    const int clicks = w.Clicks();
    // The balance goes from 40 to 540 with the first video and to 1040 with the second, so a
    // second reward in the same visit must not be lost.
    w.Press("Canvas/CoinsVideoButton");
    w.Frames(5);
    EXPECT_EQ(w.Saved("Coins"), 540);
    EXPECT_EQ(w.TextOf(kCoins), "540");
    w.Press("Canvas/CoinsVideoButton");
    w.Frames(5);
    EXPECT_EQ(w.Saved("Coins"), 1040);
    EXPECT_EQ(w.TextOf(kCoins), "1040");
    EXPECT_EQ(w.Shown("rewarded"), 2);
    EXPECT_EQ(w.Clicks(), clicks) << "the video button plays no click";
}

// An old or edited save near the maximum: the reward is held there, never wrapped negative.
TEST(PlayerSelection, TheVideoRewardHoldsAtTheLargestBalance) {
    // There is room for just one more coin, so adding 500 would overflow an int; the balance must
    // stop at INT_MAX.
    FrontendWorld w("PlayerSelection", {{"Coins", INT_MAX - 1}});
    w.Frames(5);
    w.Press("Canvas/CoinsVideoButton");
    w.Frames(5);
    EXPECT_EQ(w.Saved("Coins"), INT_MAX);
    EXPECT_EQ(w.TextOf(kCoins), std::to_string(INT_MAX));
}

// The player leaves the showroom while the "+500" video still plays: watched to the end, it pays
// once all the same, into the store the next scene reads.
TEST(PlayerSelection, AVideoThatEndsAfterTheShowroomHasGonePaysOnce) {
    FrontendWorld w("PlayerSelection", {{"Coins", 40}});
    // Both networks are slowed, so the timing below does not depend on which of them plays the
    // video.
    for (sl::adsdk::SimulationCore* core :
         {&w.networks.video().core(), &w.networks.display().core()}) {
        sl::adsdk::SimulationSettings slow = core->settings();
        slow.showSeconds = 2.0;
        core->SetSettings(slow);
    }
    w.Frames(5);
    w.Press("Canvas/CoinsVideoButton");
    // A quarter of the two-second video: it is on screen but has not paid yet. The two asserts
    // below confirm that, since a reward paid already would make the rest of the test meaningless.
    w.Simulate(0.5);
    ASSERT_EQ(w.Shown("rewarded"), 1);
    ASSERT_EQ(w.Saved("Coins"), 40) << "still playing";
    w.engine.scenes().LoadScene("MainMenu");
    w.RunUntilScene("MainMenu");
    // Confirms that the component that asked for the video no longer exists, so the reward cannot
    // be arriving through it.
    ASSERT_EQ(w.engine.FindComponent<PlayerSelectionManager>(true), nullptr)
        << "the showroom is gone";
    // Together with the 0.5 seconds before, this passes the end of the two-second video. The
    // further two seconds below leave time for a wrong second payment to show up.
    w.Simulate(2.0);
    EXPECT_EQ(w.Saved("Coins"), 540);
    w.Simulate(2.0);
    EXPECT_EQ(w.Saved("Coins"), 540) << "paid once";
}

TEST(PlayerSelection, NoCoinsWithoutAVideoWatchedToTheEnd) {
    {
        // The false option makes this world offline, as the message below says. The press must
        // then neither show a video nor pay.
        FrontendWorld w(FrontendWorld::Options{"PlayerSelection", {{"Coins", 40}}, false});
        w.Frames(5);
        w.Press("Canvas/CoinsVideoButton");
        w.Frames(5);
        EXPECT_EQ(w.Saved("Coins"), 40) << "offline";
        EXPECT_EQ(w.Shown("rewarded"), 0);
    }
    FrontendWorld w("PlayerSelection", {{"Coins", 40}});
    // Set on both networks, so the video is skipped whichever of them serves it.
    w.networks.display().core().SetOutcome(sl::adsdk::RewardOutcome::Skipped);
    w.networks.video().core().SetOutcome(sl::adsdk::RewardOutcome::Skipped);
    w.Frames(5);
    w.Press("Canvas/CoinsVideoButton");
    w.Frames(5);
    // A skipped video still counts as shown, which proves that the unchanged balance comes from
    // the skip and not from a video that never started.
    EXPECT_EQ(w.Shown("rewarded"), 1);
    EXPECT_EQ(w.Saved("Coins"), 40) << "skipped";
    EXPECT_EQ(w.TextOf(kCoins), "40");
}

struct LeaveCase {
    const char* button;
    const char* scene;
    // Number of full-screen ads expected by the time the new scene is up.
    int interstitials;
};

class PlayerSelectionLeave : public ::testing::TestWithParam<LeaveCase> {};

TEST_P(PlayerSelectionLeave, SwitchesHalfASecondAfterTheClick) {
    const LeaveCase& c = GetParam();
    FrontendWorld w("PlayerSelection");
    w.Frames(5);
    w.Press(c.button);
    // Brackets the half-second delay: after 0.45 seconds the showroom must still be there, and
    // after 0.55 the new scene must be. Changing the delay means changing both steps.
    w.Simulate(0.45);
    EXPECT_EQ(w.scene(), "PlayerSelection");
    w.Simulate(0.1);
    EXPECT_EQ(w.scene(), c.scene);
    EXPECT_EQ(w.Shown("interstitial"), c.interstitials);
    EXPECT_EQ(w.Clicks(), 1);
}

// The Select case works without a purchase because entry chooses car 0, which is owned. The scene
// name doubles as the test name, so it must be unique here and limited to characters allowed in
// one.
INSTANTIATE_TEST_SUITE_P(Ways, PlayerSelectionLeave,
                         ::testing::Values(LeaveCase{"Canvas/BackButton", "MainMenu",
                                                     1},                      // with an ad
                                           LeaveCase{kSelect, "Levels", 0}),  // without
                         [](const auto& info) { return std::string(info.param.scene); });

}  // namespace
}  // namespace fetest

namespace fetest {
namespace {

// Escape in the showroom goes back to the main menu as the back button does (with its ad
// request), but not while a purchase panel is up.
TEST(Showroom, EscapeGoesBackUnlessAPanelIsUp) {
    {
        FrontendWorld w("PlayerSelection");
        w.Frames(2);
        // The panel is opened directly rather than through a failed purchase, so the test depends
        // only on its being visible.
        w.Get("Canvas/NotEnoughCoinsPanel").SetActive(true);
        sl::Input::Of(sl::Engine::Current()).KeyDown(sl::Key::Escape);
        // The key is held down across a whole frame, so the showroom has a chance to see it before
        // it is released.
        w.Frames(1);
        sl::Input::Of(sl::Engine::Current()).KeyUp(sl::Key::Escape);
        // Longer than the half-second delay before a scene switch, so a wrongly accepted Escape
        // would have left the showroom by now.
        w.Simulate(0.8);
        EXPECT_EQ(w.scene(), "PlayerSelection");
    }
    // The same keys and waiting time without a panel do leave, which shows that the first half
    // passes because of the panel and not because Escape is ignored.
    FrontendWorld w("PlayerSelection");
    w.Frames(2);
    sl::Input::Of(sl::Engine::Current()).KeyDown(sl::Key::Escape);
    w.Frames(1);
    sl::Input::Of(sl::Engine::Current()).KeyUp(sl::Key::Escape);
    w.Simulate(0.8);
    EXPECT_EQ(w.scene(), "MainMenu");
}

}  // namespace
}  // namespace fetest

namespace fetest {
namespace {

// The car on show is named; a car not owned says on its Select button why it cannot be chosen,
// and a car owned says Select again.
TEST(Showroom, NamesTheCarAndSaysWhyALockedOneCannotBeSelected) {
    FrontendWorld w("PlayerSelection", {{"Coins", 250}});
    w.Frames(2);
    auto text = [&](const std::string& path) {
        auto* t = w.Get(path).GetComponent<sl::ui::Text>();
        // An object without a text component yields a marker that no check expects, so the
        // comparison fails readably instead of dereferencing null.
        return t ? t->text : std::string("<no text>");
    };
    EXPECT_EQ(text("Canvas/CarName"), "Rookie");
    EXPECT_EQ(text("Canvas/SelectButton/Label"), "Select");
    EXPECT_EQ(text("Canvas/LockReason"), "");
    w.Press("Canvas/RightButton");
    w.Frames(1);
    EXPECT_EQ(text("Canvas/CarName"), "Hornet");
    EXPECT_EQ(text("Canvas/SelectButton/Label"), "Locked");
    // The shortfall is the price less the balance: 2000 - 250 = 1750.
    EXPECT_EQ(text("Canvas/LockReason"), "Buy it first: 2000 coins (1750 more needed)");
    w.Press("Canvas/LeftButton");
    w.Frames(1);
    // Returning to the owned car must restore the label, so it has to be set for both states and
    // not only when a car is locked.
    EXPECT_EQ(text("Canvas/SelectButton/Label"), "Select");
}

}  // namespace
}  // namespace fetest
