// The four cars in the real scene: their ratings say how they drive, and each engine note follows
// its car's speed.
#include "GamePlayWorld.h"

#include <cstdio>
#include <vector>

#include <engine/audio/EngineSound.h>
#include <game/CarEngineSound.h>
#include <kit/vehicle/CarController.h>

namespace game::test {
namespace {

struct ThrottleRun {
    int speedRating = 0;
    int accelRating = 0;
    float after2s = 0.0f;  // m/s
    float after5s = 0.0f;  // m/s
    float rpmStill = 0.0f;
    float rpmMoving = 0.0f;
};

// Full throttle from the start of the first level, no steering: the first 120 m are straight and
// the fastest car covers about 100 m in the 5 s.
ThrottleRun FullThrottle(int carIndex) {
    GamePlayWorld::Options o;
    o.saved = {{"SelectedPlayer", carIndex}, {"Car" + std::to_string(carIndex) + "Bought", 1}};
    o.online = false;
    GamePlayWorld w(o);
    ThrottleRun run;
    EXPECT_EQ(w.gm().selectedPlayer, carIndex);
    const auto& table = GameAssets::instance->carDataArray;
    run.speedRating = table[static_cast<size_t>(carIndex)].speed;
    run.accelRating = table[static_cast<size_t>(carIndex)].accel;
    auto* cc = w.car().GetComponent<sl::vehicle::CarController>();
    auto* sound = w.car().GetComponent<sl::EngineSound>();
    EXPECT_NE(w.car().GetComponent<CarEngineSound>(), nullptr);
    if (!cc || !sound) {
        ADD_FAILURE() << "car " << carIndex << " lacks its controller or engine sound";
        return run;
    }
    w.Simulate(0.5);  // settle on the suspension
    run.rpmStill = sound->targetRpm01();
    cc->input.throttle = 1.0f;
    w.Simulate(2.0);
    run.after2s = cc->speed();
    w.Simulate(3.0);
    run.after5s = cc->speed();
    run.rpmMoving = sound->targetRpm01();
    std::printf("car %d: rating speed %d accel %d, %.1f m/s after 2 s, %.1f m/s after 5 s\n",
                carIndex, run.speedRating, run.accelRating, run.after2s, run.after5s);
    return run;
}

TEST(Cars, HigherRatingsDriveFasterOnTheSameStraight) {
    std::vector<ThrottleRun> runs;
    for (int i = 0; i < 4; ++i) runs.push_back(FullThrottle(i));
    for (size_t a = 0; a < runs.size(); ++a) {
        for (size_t b = 0; b < runs.size(); ++b) {
            if (runs[a].speedRating > runs[b].speedRating) {
                EXPECT_GT(runs[a].after5s, runs[b].after5s + 0.3f)
                    << "car " << a << " against car " << b;
            }
            if (runs[a].accelRating > runs[b].accelRating) {
                EXPECT_GT(runs[a].after2s, runs[b].after2s) << "car " << a << " against car " << b;
            }
        }
    }
    for (size_t i = 0; i < runs.size(); ++i) {
        EXPECT_LT(runs[i].rpmStill, 0.05f) << "car " << i << " idles at a standstill";
        EXPECT_GT(runs[i].rpmMoving, 0.3f) << "car " << i << " revs at speed";
    }
}

// The engine speed climbs through each gear, falls back at a change, and tops out at top speed.
TEST(Cars, EngineNoteClimbsThroughTheGears) {
    CarEngineSound gears;
    gears.gears = 4;
    gears.gearDrop = 0.35f;
    EXPECT_FLOAT_EQ(gears.RpmFor(0.0f), 0.0f);
    EXPECT_FLOAT_EQ(gears.RpmFor(1.0f), 1.0f);
    EXPECT_FLOAT_EQ(gears.RpmFor(2.0f), 1.0f) << "past top speed stays at the top";
    EXPECT_FLOAT_EQ(gears.RpmFor(-1.0f), 0.0f);
    EXPECT_GT(gears.RpmFor(0.249f), gears.RpmFor(0.251f) + 0.2f)
        << "the change to second drops the revs";
    for (float s = 0.0f; s < 0.24f; s += 0.02f) EXPECT_LT(gears.RpmFor(s), gears.RpmFor(s + 0.01f));
    gears.gears = 1;
    EXPECT_FLOAT_EQ(gears.RpmFor(0.4f), 0.4f);
}

}  // namespace
}  // namespace game::test
