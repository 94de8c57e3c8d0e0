// The loading bars of the main menu's Play and of a level button: the fill is the asynchronous
// load's progress divided by 0.9, set once a frame until the new scene replaces the old.
#include "FrontendWorld.h"

#include <frontend/FrontendLinks.h>
#include <frontend/LevelManager.h>
#include <frontend/MainMenuManager.h>

namespace fetest {
namespace {

TEST(LoadingBar, FillIsTheProgressOverPointNineClamped) {
    struct Row {
        float progress, fill;
    };
    const Row rows[] = {{0.0f, 0.0f}, {0.45f, 0.5f}, {0.9f, 1.0f}, {1.0f, 1.0f}, {-0.2f, 0.0f}};
    for (const Row& r : rows) EXPECT_FLOAT_EQ(LoadingBarFill(r.progress), r.fill) << r.progress;
}

struct LoadCase {
    const char* scene;
    const char* button;
    const char* bar;
    const char* next;
};

class LoadingBarScenes : public ::testing::TestWithParam<LoadCase> {};

TEST_P(LoadingBarScenes, FollowsTheLoadFrameByFrame) {
    const LoadCase& c = GetParam();
    FrontendWorld w(c.scene);
    w.Frames(3);
    // One piece of loading work a frame, so the load spreads over many frames.
    w.engine.scenes().asyncBudgetSeconds = 0.0;
    w.Press(c.button);
    auto* menu = w.engine.FindComponent<MainMenuManager>();
    auto* levels = w.engine.FindComponent<LevelManager>();
    std::shared_ptr<sl::AsyncSceneLoad> load = menu ? menu->sceneLoad() : levels->sceneLoad();
    ASSERT_TRUE(load);
    EXPECT_EQ(load->sceneName(), c.next);
    EXPECT_FLOAT_EQ(w.Fill(c.bar), 0.0f) << "set in the frame the load starts";

    // Held at 0.9 for a moment, to see the bar full before the switch.
    load->allowSceneActivation = false;
    std::vector<float> fills;
    float progressBefore = load->progress();
    while (progressBefore < 0.9f && fills.size() < 5000) {
        w.Frames(1);
        // This frame's routine step saw the progress the load had when the frame began.
        EXPECT_FLOAT_EQ(w.Fill(c.bar), LoadingBarFill(progressBefore)) << "frame " << fills.size();
        fills.push_back(w.Fill(c.bar));
        progressBefore = load->progress();
    }
    ASSERT_GE(fills.size(), 3u) << "the load took too few frames to watch";
    EXPECT_LT(fills.front(), 0.5f);
    for (size_t i = 1; i < fills.size(); ++i) EXPECT_GE(fills[i], fills[i - 1]);
    w.Frames(1);
    EXPECT_FLOAT_EQ(w.Fill(c.bar), 1.0f) << "full once the load reports 0.9";
    EXPECT_EQ(w.scene(), c.scene);

    load->allowSceneActivation = true;
    w.Frames(2);
    EXPECT_TRUE(load->isDone());
    EXPECT_EQ(w.scene(), c.next);
}

INSTANTIATE_TEST_SUITE_P(Loads, LoadingBarScenes,
                         ::testing::Values(LoadCase{"MainMenu", "Canvas/PlayButton",
                                                    "Canvas/LoadingPanel/Bar", "PlayerSelection"},
                                           LoadCase{"Levels", "Canvas/LevelButtons/Level00",
                                                    "Canvas/LoadingScreen/Bar", "GamePlay"}),
                         [](const auto& info) { return std::string(info.param.scene); });

}  // namespace
}  // namespace fetest
