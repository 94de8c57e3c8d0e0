// Every level, driven by the autopilot from the scene start to the finish, in the real scene with
// real physics: the courses are playable and each completion pays and advances as it should.
#include "GamePlayWorld.h"

#include <cstdio>
#include <cstdlib>

#include <engine/render/MeshRenderer.h>
#include <game/CourseBuilder.h>
#include <game/GameAutopilot.h>
#include <game/RaceClock.h>
#include <game/SaveKeys.h>
#include <kit/vehicle/Autopilot.h>
#include <kit/vehicle/CarController.h>

namespace game::test {
namespace {

class Campaign : public ::testing::TestWithParam<int> {};

TEST_P(Campaign, AutopilotDrivesTheLevelToTheFinish) {
    const int level = GetParam();
    GamePlayWorld::Options o;
    // Each level with another of the four cars, so that every tuning gets round some course.
    o.saved = {
        {"CurrentLevelNum", level}, {"LevelsCompleted", level}, {"SelectedPlayer", level % 4}};
    // No ads: a full-screen ad would not stop the car, but keeps the run short and plain.
    o.online = false;
    GamePlayWorld w(o);
    ASSERT_TRUE(SetGameAutopilot(true));
    auto* builder = w.gm().Levels[static_cast<size_t>(level)]->GetComponent<CourseBuilder>();
    ASSERT_TRUE(builder && builder->course);
    // The level's own limit counts game time, which slow-motion zones stretch.
    const double gameStart = w.engine.time().time();
    double gameTaken = -1.0;
    float slowest = 1.0f, lastScale = 1.0f;
    bool slowMotion = false;
    for (const CoursePiece& p : builder->course->pieces)
        slowMotion |= p.kind == CoursePieceKind::SlowMotion;
    double limit = 180.0;
    double t = 0.0;
    float lowest = 1e9f;
    while (t < limit && w.gm().currentState == GameState::Playing) {
        w.Simulate(0.5);
        t += 0.5;
        if (std::getenv("CAMPAIGN_TRACE")) {
            auto* cc = w.car().GetComponent<sl::vehicle::CarController>();
            auto* ap = w.car().GetComponent<sl::vehicle::Autopilot>();
            auto p = w.car().transform().position();
            std::printf(
                "t=%.1f pos=%.1f %.1f %.1f speed=%.1f grounded=%d thr=%.2f steer=%.2f target=%.1f "
                "wp=%d en=%d\n",
                t, p.x, p.y, p.z, cc ? cc->speed() : -1.f, cc ? cc->groundedWheels() : -1,
                cc ? cc->appliedInput().throttle : 0.f, cc ? cc->appliedInput().steer : 0.f,
                ap ? ap->targetSpeed() : -1.f, ap ? ap->nextWaypoint() : -1,
                cc ? (int)cc->isActiveAndEnabled() : -1);
        }
        lowest = std::min(lowest, w.car().transform().position().y);
        if (w.gm().currentState == GameState::Playing) {
            lastScale = w.engine.time().timeScale();
            slowest = std::min(slowest, lastScale);
        }
        if (gameTaken < 0.0 && w.gm().currentState != GameState::Playing)
            gameTaken = w.engine.time().time() - gameStart;
    }
    auto* pilot = w.car().GetComponent<sl::vehicle::Autopilot>();
    EXPECT_EQ(w.gm().currentState, GameState::LevelComplete)
        << "level " << level << " after " << t << " s: state " << GameStateName(w.gm().currentState)
        << ", waypoint " << (pilot ? pilot->nextWaypoint() : -1) << " of "
        << (pilot ? pilot->courseSize() : 0) << ", car at " << w.car().transform().position().x
        << " " << w.car().transform().position().y << " " << w.car().transform().position().z
        << ", checkpoints " << w.gm().currentCheckPoint;
    EXPECT_GT(gameTaken, 0.0);
    // A slow-motion zone slows the run down to its jump, and time is back to normal by the finish.
    if (slowMotion) {
        EXPECT_LT(slowest, 0.9f) << "level " << level << " never slowed down";
    }
    EXPECT_FLOAT_EQ(lastScale, 1.0f)
        << "level " << level << " still in slow motion before the finish";
    EXPECT_LE(gameTaken, builder->course->timeLimit)
        << "level " << level << " within its time limit";
    std::printf("level %d: %.1f s of game time, limit %.0f s\n", level, gameTaken,
                builder->course->timeLimit);
    // The race clock timed the run; the autopilot's perfect line earns gold, and the par asks no
    // less than a fifth above it, so that gold stays a feat.
    RaceClock* clock = RaceClock::instance.get();
    ASSERT_NE(clock, nullptr);
    const int raceMs = clock->timer().elapsedMs();
    std::printf("level %d: race clock %d ms, par %d ms\n", level, raceMs, clock->parMs());
    EXPECT_TRUE(clock->timer().finished());
    EXPECT_GT(raceMs, 0);
    EXPECT_LE(raceMs, static_cast<int>(gameTaken * 1000.0) + 20)
        << "the clock starts with the throttle, not before";
    EXPECT_EQ(MedalFor(raceMs, clock->parMs()), Medal::Gold)
        << "level " << level << ": the autopilot beats par";
    EXPECT_LE(clock->parMs(), raceMs * 6 / 5)
        << "level " << level << ": par within a fifth of the autopilot";
    w.Simulate(6.0);
    EXPECT_EQ(w.Saved(savekeys::LevelComplete(level)), 1);
    EXPECT_EQ(w.Saved("CurrentLevelNum"), level + 1);
    EXPECT_EQ(w.gm().currentCheckPoint, static_cast<int>(w.gm().checkPointParent()->childCount()))
        << "every checkpoint passed on the way";
}

INSTANTIATE_TEST_SUITE_P(AllLevels, Campaign, ::testing::Range(0, 15),
                         [](const auto& info) { return "level" + std::to_string(info.param); });

}  // namespace
}  // namespace game::test

namespace game::test {
namespace {

// A car that leaves the track falls into the fail zone under the course, through real physics:
// on every level, wherever it goes over the edge.
TEST(Campaign, CarOffTheEdgeFallsIntoTheFailZone) {
    for (int level : {0, 7, 14}) {
        GamePlayWorld::Options o;
        o.saved = {{"CurrentLevelNum", level}};
        o.online = false;
        GamePlayWorld w(o);
        sl::Object& car = w.car();
        // 30 m out to the side of the start, at track height.
        glm::vec3 side =
            w.gm().LevelsStartPosition[static_cast<size_t>(level)]->transform().right();
        car.transform().SetPosition(car.transform().position() + side * 30.0f);
        for (int i = 0; i < 20 && w.gm().currentState == GameState::Playing; ++i) w.Simulate(0.25);
        EXPECT_EQ(w.gm().currentState, GameState::Failed) << "level " << level;
        EXPECT_TRUE(w.Active("Canvas/LevelFailPanel")) << "level " << level;
    }
}

}  // namespace
}  // namespace game::test

namespace game::test {
namespace {

// The stunt car beside levels 2 and 6 stays hidden until it reaches its ramp, then shows itself
// with its lamps and leaps: the scene wires the show to the ramp named "Tramplin".
TEST(Campaign, StuntCarShowLeapsOffItsRamp) {
    for (int level : {1, 5}) {
        GamePlayWorld::Options o;
        o.saved = {{"CurrentLevelNum", level}};
        o.online = false;
        GamePlayWorld w(o);
        char show[64];
        std::snprintf(show, sizeof show, "Levels/Level%02d/RampShow", level);
        sl::Object& car = w.Get(std::string(show) + "/StuntCar");
        auto* body = w.Get(std::string(show) + "/StuntCar/Body").GetComponent<sl::MeshRenderer>();
        ASSERT_NE(body, nullptr);
        w.Frames(2);
        EXPECT_FALSE(body->enabled()) << "level " << level << ": hidden on its way to the ramp";
        EXPECT_FALSE(w.Active(std::string(show) + "/StuntCar/Lights"));
        float startY = car.transform().position().y;
        float highest = startY;
        bool shown = false;
        for (int i = 0; i < 40; ++i) {
            w.Simulate(0.125);
            shown |= body->enabled();
            highest = std::max(highest, car.transform().position().y);
        }
        EXPECT_TRUE(shown) << "level " << level << ": shows itself at the ramp";
        EXPECT_TRUE(w.Active(std::string(show) + "/StuntCar/Lights"));
        EXPECT_GT(highest, startY + 2.0f) << "level " << level << ": leaps off the ramp";
    }
}

}  // namespace
}  // namespace game::test
