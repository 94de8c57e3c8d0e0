// The people-like drivers of the driver table (bench/noisy_drivers) on the first level: each gets
// round, and a seed plays the same run again while another seed drives differently.
#include "GamePlayWorld.h"

#include <game/CarRescue.h>
#include <game/GameAutopilot.h>
#include <kit/vehicle/HumanDriver.h>

namespace game::test {
namespace {

using sl::vehicle::DriverStyle;
using sl::vehicle::HumanDriver;

// Plain values copied out of the world, so a result can still be compared after the world that
// produced it is gone.
struct Drive {
    GameState state;
    glm::vec3 at;
    int rescues;
};

// Builds a new offline world for each call, so no car or level is carried from one drive to the
// next. The drive ends when the state leaves Playing or the time runs out, whichever comes first.
Drive DriveLevel0(DriverStyle style, uint32_t seed, double seconds) {
    GamePlayWorld::Options o;
    o.online = false;
    GamePlayWorld w(o);
    if (style != DriverStyle::ThrottleOnly) {
        EXPECT_TRUE(SetGameAutopilot(true));
    }
    auto* driver = w.car().AddComponent<HumanDriver>();
    driver->style = style;
    driver->seed = seed;
    // Quarter-second steps add up exactly in a double: 6 s is at most 24 steps, 40 s at most 160.
    for (double t = 0.0; t < seconds && w.gm().currentState == GameState::Playing; t += 0.25)
        w.Simulate(0.25);
    return {w.gm().currentState, w.car().transform().position(),
            w.Get("Canvas/RescueFade").GetComponent<CarRescue>()->rescues()};
}

TEST(HumanDriver, EachStyleGetsRoundTheFirstLevel) {
    for (DriverStyle style : {DriverStyle::ThrottleOnly, DriverStyle::Noisy, DriverStyle::Keys}) {
        Drive d = DriveLevel0(style, 3, 40.0);
        // A drive that runs out of time is still Playing and fails here.
        EXPECT_EQ(d.state, GameState::LevelComplete) << static_cast<int>(style);
        EXPECT_EQ(d.rescues, 0) << static_cast<int>(style);
    }
}

TEST(HumanDriver, ASeedPlaysTheSameRunAgainAndAnotherDrivesDifferently) {
    for (DriverStyle style : {DriverStyle::Noisy, DriverStyle::Keys}) {
        Drive a = DriveLevel0(style, 5, 6.0);
        Drive b = DriveLevel0(style, 5, 6.0);
        Drive c = DriveLevel0(style, 6, 6.0);
        // Exact float equality, with no tolerance: the smallest drift between two runs of one seed
        // fails.
        EXPECT_EQ(a.at, b.at) << static_cast<int>(style) << ": the same seed, the same run";
        EXPECT_GT(glm::distance(a.at, c.at), 0.01f)
            << static_cast<int>(style) << ": another seed, another run";
    }
}

}  // namespace
}  // namespace game::test
