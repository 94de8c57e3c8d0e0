// The coin balance never overflows: every payout is held at the int's maximum, and an addition
// never stores a negative balance.
#include "GamePlayWorld.h"

#include <climits>

#include <game/Coins.h>

namespace game::test {
namespace {

struct AddCase {
    int balance;
    int amount;
    int expected;
};

class SaturatingAdd : public ::testing::TestWithParam<AddCase> {};

TEST_P(SaturatingAdd, HoldsAtTheMaximum) {
    const AddCase& c = GetParam();
    EXPECT_EQ(coins::SaturatingAdd(c.balance, c.amount), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Table, SaturatingAdd,
                         ::testing::Values(AddCase{0, 250, 250}, AddCase{150, 50, 200},
                                           AddCase{INT_MAX - 100, 100, INT_MAX},
                                           AddCase{INT_MAX - 100, 101, INT_MAX},
                                           AddCase{INT_MAX - 10, 3750, INT_MAX},
                                           AddCase{INT_MAX, 500, INT_MAX},
                                           // A damaged negative balance counts as none.
                                           AddCase{-1000, 500, 500}, AddCase{INT_MIN, 50, 50}));

// The completion and the coins video on a save that already holds nearly the maximum.
TEST(Coins, CompletionAndVideoHoldAtTheMaximum) {
    GamePlayWorld::Options o;
    o.saved = {{"Coins", INT_MAX - 100}};
    GamePlayWorld w(o);
    w.Enter(w.Finish());
    w.Simulate(5.7);
    ASSERT_TRUE(w.Active("Canvas/LevelCompletePanel"));
    EXPECT_EQ(w.Saved("Coins"), INT_MAX);
    EXPECT_EQ(w.CoinsText(), std::to_string(INT_MAX));
    EXPECT_EQ(w.Saved("Level0Complete"), 1) << "the progress is saved with the held balance";
    w.Press("Canvas/LevelCompletePanel/CoinsVideo");
    w.Simulate(0.5);
    EXPECT_FALSE(w.gm().coinVid) << "the video was paid";
    EXPECT_EQ(w.Saved("Coins"), INT_MAX);
}

// A repeat completion (+50) from the maximum.
TEST(Coins, RepeatCompletionAtTheMaximumStaysThere) {
    GamePlayWorld::Options o;
    o.saved = {{"Coins", INT_MAX}, {"Level0Complete", 1}, {"LevelsCompleted", 1}};
    GamePlayWorld w(o);
    w.Enter(w.Finish());
    w.Simulate(5.7);
    EXPECT_EQ(w.Saved("Coins"), INT_MAX);
    EXPECT_EQ(w.Saved("CurrentLevelNum"), 1);
}

}  // namespace
}  // namespace game::test
