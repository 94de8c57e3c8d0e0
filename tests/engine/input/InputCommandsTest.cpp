/*
 * Feeds a ScriptDriver text commands and checks which key states a component then reads in
 * OnFrame. The driver is created ahead of the InputSystem, so a key it feeds counts in that same
 * frame and the watcher can tally it.
 */
#include <gtest/gtest.h>

#include <engine/automation/ScriptDriver.h>
#include <engine/core/Engine.h>
#include <engine/core/Log.h>
#include <engine/input/Input.h>
#include <engine/input/InputSystem.h>
#include <tests/support/Registration.h>

namespace sl::test {
namespace {

struct KeyWatcher : Component {
    int spaceDowns = 0, spaceFrames = 0, wFrames = 0;
    void OnFrame() override {
        const Input& in = Input::Of(Engine::Current());
        spaceDowns += in.GetKeyDown(Key::Space);
        // A bool adds 0 or 1, so the total is the number of frames that read the key as held.
        spaceFrames += in.GetKey(Key::Space);
        wFrames += in.GetKey(Key::W);
    }
};

TEST(InputCommandsTest, KeyTapHoldsForOneFrameAndDownUpHold) {
    SetLogPrinting(false);
    Engine engine{sl::test::WithModules()};
    ScriptDriver driver(engine);  // feeds before input starts its frame
    InputSystem input(engine);
    driver.quitWhenFinished = false;
    driver.SetOutput([](const std::string&) {});
    auto* w = engine.CreateObject("w")->AddComponent<KeyWatcher>();
    ASSERT_TRUE(driver.LoadText("key tap space\nkey down w\nframes 3\nkey up w\nframes 2\n").ok());
    driver.RunToEnd(50);
    EXPECT_EQ(driver.failures(), 0);
    EXPECT_EQ(w->spaceDowns, 1);
    EXPECT_EQ(w->spaceFrames, 1);
    EXPECT_EQ(w->wFrames, 3);
    // An unknown key name still loads; it counts as a failure only once the command runs.
    ASSERT_TRUE(driver.LoadText("key tap nokey\n").ok());
    driver.RunToEnd(5);
    EXPECT_EQ(driver.failures(), 1);
    engine.RemoveSystem(&driver);
    Input::Of(Engine::Current()).Reset();
}

}  // namespace
}  // namespace sl::test
