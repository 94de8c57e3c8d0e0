// The car's effects on a real run of level 1 with the autopilot: the landing after the jump throws
// a puff and shakes the view briefly, the view widens at speed and settles back; the low render
// quality keeps the particle effects off but the view still widens and shakes (they cost nothing
// to draw).
#include <gtest/gtest.h>

#include <engine/render/Camera.h>
#include <engine/render/ParticleSystem.h>
#include <engine/render/RenderQuality.h>
#include <game/CarEffects.h>
#include <game/GameAutopilot.h>
#include <kit/vehicle/CarController.h>
#include <kit/vehicle/ChaseCamera.h>

#include "GamePlayWorld.h"

namespace game::test {
namespace {

struct EffectsRun {
    int puffs = 0;
    float widestFov = 0.0f, baseFov = 0.0f;
    int shakes = 0;
    float shakeStrength = 0.0f;
    int framesShakingBeforeTheLanding = 0;
    double longestShake = 0.0;  // s of real time the chase camera's shake lasted
};

EffectsRun DriveLevelOne(sl::RenderQuality quality) {
    GamePlayWorld::Options o;
    o.online = false;
    GamePlayWorld w(o);
    sl::SetRenderQuality(w.engine, quality);
    EffectsRun run;
    EXPECT_TRUE(SetGameAutopilot(true));
    w.Simulate(0.1);
    sl::Camera* cam = sl::Camera::main();
    EXPECT_NE(cam, nullptr);
    if (!cam)
        return run;
    run.baseFov = cam->fieldOfView;
    auto* fx = w.car().GetComponent<CarEffects>();
    auto* chase = w.Get("ChaseCamera").GetComponent<sl::vehicle::ChaseCamera>();
    EXPECT_NE(fx, nullptr) << "every car carries its effects";
    if (!fx || !chase)
        return run;
    double shaking = 0.0;
    for (int i = 0; i < 60 * 14 && w.gm().currentState == GameState::Playing; ++i) {
        w.Simulate(1.0 / 60.0);
        if (sl::Camera* c = sl::Camera::main())
            run.widestFov = std::max(run.widestFov, c->fieldOfView);
        if (chase->shake.active() && fx->landingShakes() == 0)
            ++run.framesShakingBeforeTheLanding;
        shaking = chase->shake.active() ? shaking + 1.0 / 60.0 : 0.0;
        run.longestShake = std::max(run.longestShake, shaking);
    }
    run.puffs = fx->landingPuffs();
    run.shakes = fx->landingShakes();
    run.shakeStrength = fx->lastShakeStrength();
    return run;
}

TEST(CarEffects, HardLandingPuffsAndTheViewWidensAtSpeed) {
    EffectsRun high = DriveLevelOne(sl::RenderQuality::High);
    EXPECT_GE(high.puffs, 1) << "level 1's jump ends in a hard landing";
    EXPECT_GT(high.widestFov, high.baseFov + 2.0f) << "wider at the jump's speed";
    EXPECT_LT(high.widestFov, high.baseFov + 8.5f) << "but only a little";
    EXPECT_GE(high.shakes, 1) << "the hard landing shakes the view";
    EXPECT_GT(high.shakeStrength, 0.1f);
    EXPECT_LE(high.shakeStrength, 1.0f);
    EXPECT_EQ(high.framesShakingBeforeTheLanding, 0) << "still while driving and flying";
    EXPECT_GT(high.longestShake, 0.1);
    EXPECT_LT(high.longestShake, 0.5 * high.shakes + 0.05) << "brief";

    EffectsRun low = DriveLevelOne(sl::RenderQuality::Low);
    EXPECT_EQ(low.puffs, 0) << "no effects at the low quality";
    EXPECT_GT(low.widestFov, low.baseFov + 2.0f);
    EXPECT_EQ(low.shakes, high.shakes) << "the shake costs nothing to draw";
}

}  // namespace
}  // namespace game::test
