// The car's effects on a real run of level 1 with the autopilot: the landing after the jump throws
// a puff, the view widens at speed and settles back; the low render quality keeps the effects off
// but the view still widens (it costs nothing to draw).
#include <gtest/gtest.h>

#include <engine/render/Camera.h>
#include <engine/render/ParticleSystem.h>
#include <engine/render/RenderQuality.h>
#include <game/CarEffects.h>
#include <game/GameAutopilot.h>
#include <kit/vehicle/CarController.h>

#include "GamePlayWorld.h"

namespace game::test {
namespace {

struct EffectsRun {
    int puffs = 0;
    float widestFov = 0.0f, baseFov = 0.0f;
};

EffectsRun DriveLevelOne(sl::RenderQuality quality) {
    sl::SetRenderQuality(quality);
    GamePlayWorld::Options o;
    o.online = false;
    GamePlayWorld w(o);
    EffectsRun run;
    EXPECT_TRUE(SetGameAutopilot(true));
    w.Simulate(0.1);
    sl::Camera* cam = sl::Camera::main();
    EXPECT_NE(cam, nullptr);
    if (!cam)
        return run;
    run.baseFov = cam->fieldOfView;
    for (int i = 0; i < 60 * 14 && w.gm().currentState == GameState::Playing; ++i) {
        w.Simulate(1.0 / 60.0);
        if (sl::Camera* c = sl::Camera::main())
            run.widestFov = std::max(run.widestFov, c->fieldOfView);
    }
    auto* fx = w.car().GetComponent<CarEffects>();
    EXPECT_NE(fx, nullptr) << "every car carries its effects";
    if (fx)
        run.puffs = fx->landingPuffs();
    sl::SetRenderQuality(sl::RenderQuality::High);
    return run;
}

TEST(CarEffects, HardLandingPuffsAndTheViewWidensAtSpeed) {
    EffectsRun high = DriveLevelOne(sl::RenderQuality::High);
    EXPECT_GE(high.puffs, 1) << "level 1's jump ends in a hard landing";
    EXPECT_GT(high.widestFov, high.baseFov + 2.0f) << "wider at the jump's speed";
    EXPECT_LT(high.widestFov, high.baseFov + 8.5f) << "but only a little";

    EffectsRun low = DriveLevelOne(sl::RenderQuality::Low);
    EXPECT_EQ(low.puffs, 0) << "no effects at the low quality";
    EXPECT_GT(low.widestFov, low.baseFov + 2.0f);
}

}  // namespace
}  // namespace game::test
