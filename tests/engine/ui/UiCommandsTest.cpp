#include "UiFixture.h"

#include <engine/automation/ScriptDriver.h>
#include <engine/input/InputSystem.h>

namespace sl::test {
namespace {

// Script taps go through the input as a player's do: the UI reads it here.
struct UiCommandsTest : UiFixture {
    UiCommandsTest() {
        engine.AddSystem(&inputSystem);
        ui.readInput = true;
        canvas = MakeCanvas();
        MakeButton(&canvas->object(), "Play Button", {100, 100}, {200, 100}, clicks);
        MakeButton(&canvas->object(), "Locked", {400, 100}, {200, 100}, lockedClicks)
            ->interactable = false;
        driver.quitWhenFinished = false;
        driver.SetOutput([this](const std::string& line) { output.push_back(line); });
    }
    ~UiCommandsTest() override {
        engine.RemoveSystem(&driver);
        engine.RemoveSystem(&inputSystem);
    }
    void Run(const char* script) {
        ASSERT_TRUE(driver.LoadText(script).ok());
        driver.RunToEnd(100);
    }
    ui::Canvas* canvas = nullptr;
    int clicks = 0, lockedClicks = 0;
    InputSystem inputSystem{engine};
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

// A layer above the UI (a full-screen ad) that claims presses takes a script's tap as it takes a
// player's: the button beneath sees neither the press nor the release, and `press` says why.
TEST_F(UiCommandsTest, ALayerThatClaimsThePointerTakesTheScriptsTapsToo) {
    bool cardUp = true;
    int presses = 0;
    const int claimer = Input::Of(engine).AddPointerClaimer([&](glm::vec2) {
        ++presses;
        return cardUp;
    });
    Run("tap 150 150\npress \"Canvas/Play Button\"\n");
    EXPECT_EQ(clicks, 0) << "nothing under the card was clicked";
    EXPECT_GE(presses, 1) << "the tap was offered to the layer above";
    EXPECT_NE(std::find(output.begin(), output.end(), R"({"clicked":null})"), output.end());
    ASSERT_EQ(driver.failures(), 1);
    EXPECT_NE(driver.failureMessages()[0].find("is under an ad"), std::string::npos)
        << driver.failureMessages()[0];

    // The card gone, the same script clicks.
    cardUp = false;
    ScriptDriver again{engine};
    again.quitWhenFinished = false;
    again.SetOutput([](const std::string&) {});
    ASSERT_TRUE(again.LoadText("tap 150 150\npress \"Canvas/Play Button\"\n").ok());
    again.RunToEnd(100);
    engine.RemoveSystem(&again);
    EXPECT_EQ(again.failures(), 0);
    EXPECT_EQ(clicks, 2);
    Input::Of(engine).RemovePointerClaimer(claimer);
}

// A script's tap takes the frames a player's does: pressed in one frame, released in the next,
// and the script goes on once the click has run.
TEST_F(UiCommandsTest, TheScriptGoesOnOnceTheClickHasRun) {
    ASSERT_TRUE(driver.LoadText("press \"Canvas/Play Button\"\n").ok());
    int frames = 0;
    int clicksWhenDone = -1;
    while (!driver.finished() && frames < 20) {
        engine.RunFrame(1.0 / 60.0);
        ++frames;
        if (driver.finished())
            clicksWhenDone = clicks;
    }
    EXPECT_EQ(clicksWhenDone, 1) << "the click had run when the script went on";
    EXPECT_EQ(frames, 4) << "the command's frame, the press, the release, then the next line";
    EXPECT_EQ(driver.failures(), 0);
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
