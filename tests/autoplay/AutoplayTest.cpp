// The campaign run's decisions: which car to buy and drive, what the completions pay, where the
// autopilot picks a course up after a revive, and the run's own save file.
#include <app/Autoplay.h>

#include <fstream>
#include <numeric>

#include <gtest/gtest.h>

namespace sl {
namespace {

// The game's car table: ratings 175, 193, 210, 254 at 0, 2000, 5000, 12000 coins.
std::vector<CarOffer> GameCars(std::vector<bool> owned) {
    std::vector<CarOffer> cars = {
        {175, 0, false}, {193, 2000, false}, {210, 5000, false}, {254, 12000, false}};
    for (size_t i = 0; i < owned.size(); ++i) cars[i].owned = owned[i];
    return cars;
}

TEST(AutoplayCars, BuysTheBestAffordableCarBetterThanTheOwnedOnes) {
    struct Case {
        const char* what;
        std::vector<CarOffer> cars;
        int coins;
        int expected;
    };
    const Case cases[] = {
        {"nothing affordable", GameCars({true}), 1999, -1},
        {"the price exactly", GameCars({true}), 2000, 1},
        {"the best of two affordable cars", GameCars({true}), 5000, 2},
        {"one coin short of the better car keeps the owned one", GameCars({true, true}), 4999, -1},
        {"an affordable car rated below the owned one is not bought", GameCars({true, false, true}),
         2500, -1},
        {"enough for everything", GameCars({true}), 1000000, 3},
        {"a cheaper car rated higher beats a dearer one",
         {{100, 0, true}, {300, 1000, false}, {200, 3000, false}},
         5000,
         1},
        {"an equal rating is no improvement", {{200, 0, true}, {200, 10, false}}, 100, -1},
        {"with nothing owned, the best affordable", {{150, 500, false}, {180, 900, false}}, 600, 0},
        {"an empty table", {}, 100, -1},
    };
    for (const Case& c : cases) EXPECT_EQ(ChooseCarToBuy(c.cars, c.coins), c.expected) << c.what;
}

TEST(AutoplayCars, DrivesTheBestRatedOwnedCar) {
    EXPECT_EQ(BestOwnedCar(GameCars({true})), 0);
    EXPECT_EQ(BestOwnedCar(GameCars({true, true, false, true})), 3);
    // Ratings, not positions, decide; the first of equals.
    EXPECT_EQ(BestOwnedCar({{300, 0, true}, {100, 0, true}}), 0);
    EXPECT_EQ(BestOwnedCar({{100, 0, false}, {200, 0, true}, {200, 0, true}}), 1);
    EXPECT_EQ(BestOwnedCar(GameCars({false})), -1);
}

TEST(AutoplayCoins, FirstCompletionsPay250TimesTheLevelNumber) {
    EXPECT_EQ(FirstCompletionPay(0), 250);
    EXPECT_EQ(FirstCompletionPay(14), 3750);
    int campaign = 0;
    for (int level = 0; level < 15; ++level) campaign += FirstCompletionPay(level);
    EXPECT_EQ(campaign, 30000);
}

TEST(AutoplayResume, PicksTheCourseUpAtTheLegNearestTheCar) {
    // A straight run, a ramp up to 3 m, a top stretch, then a drop to a stretch that runs back
    // 8 m underneath the first one.
    const std::vector<glm::vec3> path = {{0, 0, 0},  {0, 0, 40},  {0, 3, 52},
                                         {0, 3, 80}, {2, -8, 90}, {2, -8, 10}};
    struct Case {
        const char* what;
        glm::vec3 position;
        size_t expected;
    };
    const Case cases[] = {
        {"on the first leg", {0, 2, 15}, 1},
        {"behind the start", {0, 2, -10}, 1},
        {"on the ramp", {0, 3.5f, 46}, 2},
        {"2 m above a checkpoint on the top stretch", {0, 5, 70}, 3},
        {"past the end", {2, -9, 5}, 5},
        // As close to the first leg as to the lower one in plan view: the height decides.
        {"under the first leg, on the lower stretch", {1, -7, 30}, 5},
    };
    for (const Case& c : cases) EXPECT_EQ(ResumeIndex(path, c.position), c.expected) << c.what;
    EXPECT_EQ(ResumeIndex({{0, 0, 0}}, {0, 0, 5}), 0u);
    EXPECT_EQ(ResumeIndex({}, {0, 0, 5}), 0u);
}

TEST(AutoplaySave, WithoutAPathTheRunGetsAFreshFileThatGoesAway) {
    std::filesystem::path folder;
    {
        AutoplaySaveFile save(std::nullopt);
        ASSERT_FALSE(save.path().empty());
        folder = save.path().parent_path();
        EXPECT_TRUE(std::filesystem::is_directory(folder));
        EXPECT_FALSE(std::filesystem::exists(save.path()));
        AutoplaySaveFile other(std::nullopt);
        EXPECT_NE(other.path(), save.path());
        // The store's side files go with it.
        std::ofstream(save.path()) << "db";
        std::ofstream(save.path().string() + "-wal") << "wal";
    }
    EXPECT_FALSE(std::filesystem::exists(folder));
}

TEST(AutoplaySave, AGivenPathIsUsedAndKept) {
    const std::filesystem::path file =
        std::filesystem::path(STUNTLINE_BINARY_DIR) / "tests" / "autoplay" / "given_save.db";
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << "keep";
    {
        AutoplaySaveFile save(file);
        EXPECT_EQ(save.path(), file);
    }
    EXPECT_TRUE(std::filesystem::exists(file));
    std::filesystem::remove(file);
}

}  // namespace
}  // namespace sl
