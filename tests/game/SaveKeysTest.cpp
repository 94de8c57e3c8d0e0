#include <gtest/gtest.h>

#include <game/SaveKeys.h>

namespace game::test {
namespace {

// The keys are the save file's format: each row is a key as saved files hold it.
TEST(SaveKeys, IndexedKeysAreDecimalWithoutPadding) {
    struct Case {
        std::string built;
        const char* expected;
    };
    const Case cases[] = {
        {savekeys::CarBought(0), "Car0Bought"},
        {savekeys::CarBought(3), "Car3Bought"},
        {savekeys::CarBought(10), "Car10Bought"},
        {savekeys::LevelComplete(0), "Level0Complete"},
        {savekeys::LevelComplete(3), "Level3Complete"},  // not Level03Complete
        {savekeys::LevelComplete(12), "Level12Complete"},
        {savekeys::LevelComplete(14), "Level14Complete"},  // the last level
        {savekeys::LevelBestMs(2), "Level2BestMs"},
        {savekeys::LevelSplitMs(12, 0), "Level12Split0Ms"},  // checkpoints from 0
        {savekeys::LevelMedal(0), "Level0Medal"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.built, c.expected);
}

}  // namespace
}  // namespace game::test
