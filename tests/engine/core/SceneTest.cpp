/*
 * Checks how scenes replace one another, at once, at the end of a frame or spread over several
 * frames, and which objects outlive the switch. The fixture registers two scenes that each create
 * one named object, so finding that object by name tells which scene is loaded. Two further tests
 * cover work handed to the main thread and the random number range.
 */
#include <gtest/gtest.h>

#include <thread>

#include <engine/core/Engine.h>
#include <engine/core/Log.h>
#include <engine/core/Random.h>

#include "Recorder.h"

namespace sl::test {
namespace {

struct SceneTest : ::testing::Test {
    SceneTest() {
        SetLogPrinting(false);
        engine.scenes().RegisterScene("One", [](Engine& e) { e.CreateObject("fromOne"); });
        // The last argument splits the load into five slices, which the progress test counts on.
        engine.scenes().RegisterScene(
            "Two", [](Engine& e) { e.CreateObject("fromTwo"); }, 5);
    }
    Engine engine;
};

TEST_F(SceneTest, PlainLoadReplacesTheSceneAtTheEndOfTheFrame) {
    ASSERT_TRUE(engine.scenes().LoadNow("One").ok());
    engine.scenes().LoadScene("Two");
    EXPECT_NE(engine.Find("fromOne"), nullptr) << "nothing changes before the end of the frame";
    engine.RunFrame(1.0 / 60);
    EXPECT_EQ(engine.Find("fromOne"), nullptr);
    EXPECT_NE(engine.Find("fromTwo"), nullptr);
    EXPECT_EQ(engine.scenes().activeSceneName(), "Two");
}

TEST_F(SceneTest, AsyncLoadReportsProgressUpTo09ThenDone) {
    ASSERT_TRUE(engine.scenes().LoadNow("One").ok());
    auto load = engine.scenes().LoadSceneAsync("Two");
    std::vector<float> progress;
    // The cap of 20 samples makes a load that never finishes fail the test instead of hanging it.
    while (!load->isDone() && progress.size() < 20) {
        progress.push_back(load->progress());
        EXPECT_NE(engine.Find("fromOne"), nullptr) << "the old scene runs until the switch";
        engine.RunFrame(1.0 / 60);
    }
    ASSERT_TRUE(load->isDone());
    EXPECT_EQ(progress.size(), 5u) << "five slices, one a frame";
    for (size_t i = 1; i < progress.size(); ++i) EXPECT_GT(progress[i], progress[i - 1]);
    EXPECT_LE(progress.back(), 0.9f);
    EXPECT_FLOAT_EQ(load->progress(), 1.0f);
    EXPECT_NE(engine.Find("fromTwo"), nullptr);
}

TEST_F(SceneTest, AsyncLoadWaitsAtNinetyPercentWithoutActivation) {
    auto load = engine.scenes().LoadSceneAsync("Two");
    load->allowSceneActivation = false;
    // Ten frames are twice the five that the slices need, so only the missing activation can be
    // holding the load back.
    engine.RunFrames(10);
    EXPECT_FALSE(load->isDone());
    EXPECT_FLOAT_EQ(load->progress(), 0.9f);
    load->allowSceneActivation = true;
    engine.RunFrame(1.0 / 60);
    EXPECT_TRUE(load->isDone());
}

TEST_F(SceneTest, ObjectsMarkedToSurviveLoadsAreKept) {
    ASSERT_TRUE(engine.scenes().LoadNow("One").ok());
    Object* keeper = engine.CreateObject("keeper");
    // Never marked itself: it must be kept because its parent is.
    Object* keptChild = engine.CreateObject("keptChild", keeper);
    engine.DontDestroyOnLoad(keeper);
    Handle<Object> child = keptChild;
    engine.scenes().LoadScene("Two");
    engine.RunFrame(1.0 / 60);
    EXPECT_NE(engine.Find("keeper"), nullptr);
    EXPECT_TRUE(child.alive());
    EXPECT_EQ(engine.Find("fromOne"), nullptr);
}

TEST_F(SceneTest, UnknownSceneLeavesTheCurrentSceneRunning) {
    LogCapture log;
    ASSERT_TRUE(engine.scenes().LoadNow("One").ok());
    engine.scenes().LoadScene("Nowhere");
    engine.RunFrame(1.0 / 60);
    EXPECT_NE(engine.Find("fromOne"), nullptr);
    EXPECT_TRUE(log.Contains("Nowhere"));
    // An unknown name still gives back a load object to ask, already failed before a frame has
    // run.
    auto load = engine.scenes().LoadSceneAsync("Nowhere");
    EXPECT_TRUE(load->failed());
}

TEST(DispatchQueueTest, WorkPostedFromAnotherThreadRunsOnTheMainThreadNextFrame) {
    SetLogPrinting(false);
    Engine engine;
    std::thread::id ranOn;
    std::thread worker(
        [&] { engine.dispatch().Post([&] { ranOn = std::this_thread::get_id(); }); });
    // Joining first makes sure the work is posted, so an unset ranOn means it is waiting for a
    // frame, not that the worker was late.
    worker.join();
    EXPECT_EQ(ranOn, std::thread::id{});
    engine.RunFrame(1.0 / 60);
    EXPECT_EQ(ranOn, std::this_thread::get_id());
}

TEST(RandomTest, IntegerRangeIncludesLowerAndExcludesUpper) {
    Random r(42);
    bool sawLo = false;
    for (int i = 0; i < 1000; ++i) {
        int v = r.Range(0, 3);
        ASSERT_GE(v, 0);
        ASSERT_LT(v, 3);
        sawLo |= v == 0;
    }
    EXPECT_TRUE(sawLo);
    // An empty range gives its lower bound, the one case where the upper bound's value comes back.
    EXPECT_EQ(r.Range(5, 5), 5);
    Random a(7), b(7);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(a.Range(0, 1000), b.Range(0, 1000)) << "same seed, same numbers";
}

}  // namespace
}  // namespace sl::test
