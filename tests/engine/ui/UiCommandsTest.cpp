#include "UiFixture.h"

#include <engine/automation/ScriptDriver.h>

namespace sl::test {
namespace {

struct UiCommandsTest : UiFixture {
    UiCommandsTest() {
        canvas = MakeCanvas();
        MakeButton(&canvas->object(), "Play Button", {100, 100}, {200, 100}, clicks);
        MakeButton(&canvas->object(), "Locked", {400, 100}, {200, 100}, lockedClicks)
            ->interactable = false;
        driver.quitWhenFinished = false;
        driver.SetOutput([this](const std::string& line) { output.push_back(line); });
    }
    ~UiCommandsTest() override { engine.RemoveSystem(&driver); }
    void Run(const char* script) {
        ASSERT_TRUE(driver.LoadText(script).ok());
        driver.RunToEnd(100);
    }
    ui::Canvas* canvas = nullptr;
    int clicks = 0, lockedClicks = 0;
    ScriptDriver driver{engine};
    std::vector<std::string> output;
};

TEST_F(UiCommandsTest, PressTapAndDrag) {
    Run("press \"Canvas/Play Button\"\ntap 150 150\ntap 1000 1000\ndrag 150 150 900 900 4\n");
    EXPECT_EQ(driver.failures(), 0);
    EXPECT_EQ(clicks, 2);
    auto has = [&](const std::string& s) {
        return std::find(output.begin(), output.end(), s) != output.end();
    };
    EXPECT_TRUE(has(R"({"clicked":"Canvas/Play Button"})"));
    EXPECT_TRUE(has(R"({"clicked":null})")) << "a tap on nothing, and the drag off the button";
}

TEST_F(UiCommandsTest, PressThatAPlayerCouldNotDoFailsTheRunWithTheReason) {
    Run("press Canvas/Locked\npress Canvas/Nothing\n");
    EXPECT_EQ(lockedClicks, 0);
    ASSERT_GE(driver.failures(), 1);
    std::string all;
    for (auto& m : driver.failureMessages()) all += m + "\n";
    EXPECT_NE(all.find("is not interactable"), std::string::npos) << all;
}

TEST_F(UiCommandsTest, DumpListsWhatAPlayerCouldPress) {
    int hiddenClicks = 0, coveredClicks = 0;
    MakeButton(&canvas->object(), "Hidden", {700, 100}, {100, 100}, hiddenClicks)
        ->object()
        .SetActive(false);
    MakeButton(&canvas->object(), "Covered", {1000, 100}, {100, 100}, coveredClicks);
    MakePanel(&canvas->object(), "Cover", {950, 50}, {300, 300});
    Run("dump engine\n");
    ASSERT_FALSE(output.empty());
    EXPECT_NE(output.back().find(R"("ui":{"pressable":["Canvas/Play Button"]})"), std::string::npos)
        << output.back();
}

}  // namespace
}  // namespace sl::test
