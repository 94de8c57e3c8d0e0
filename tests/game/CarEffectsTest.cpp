// The car's effects on a real run of level 1: the landing after the jump throws a puff and shakes
// the view briefly, the view widens at speed and settles back, the wheels raise dust at speed and
// a wall hit throws sparks; the low render quality keeps the particle effects off but the view
// still widens and shakes (they cost nothing to draw).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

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
    sl::Camera* cam = sl::Camera::main(w.engine);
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
        if (sl::Camera* c = sl::Camera::main(w.engine))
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

// On the first straight: no dust standing still, dust once the car is up to speed; then full
// lock into the wall at speed throws sparks. Neither at the low quality (the drive is the same at
// both: the quality changes nothing of the physics, so the low run hits the same wall).
TEST(CarEffects, DustAtSpeedAndSparksWhenTheCarHitsAWall) {
    for (sl::RenderQuality q : {sl::RenderQuality::High, sl::RenderQuality::Low}) {
        const bool high = q == sl::RenderQuality::High;
        SCOPED_TRACE(high ? "high quality" : "low quality");
        GamePlayWorld::Options o;
        o.online = false;
        GamePlayWorld w(o);
        sl::SetRenderQuality(w.engine, q);
        auto& car = *w.car().GetComponent<sl::vehicle::CarController>();
        auto* fx = w.car().GetComponent<CarEffects>();
        sl::Object* dustObject = w.car().FindChild("Dust");
        sl::Object* sparksObject = w.car().FindChild("Sparks");
        ASSERT_TRUE(fx && dustObject && sparksObject);
        auto& dust = *dustObject->GetComponent<sl::ParticleSystem>();
        auto& sparks = *sparksObject->GetComponent<sl::ParticleSystem>();
        w.Simulate(1.0);
        EXPECT_EQ(dust.particleCount(), 0) << "standing at the start";
        int mostDust = 0;
        car.input.throttle = 1.0f;
        for (int i = 0; i < 150; ++i) {
            w.Simulate(1.0 / 60.0);
            mostDust = std::max(mostDust, dust.particleCount());
        }
        EXPECT_GT(std::abs(car.speed()), fx->dustFromSpeed) << "up to speed";
        int mostSparks = 0;
        car.input.steer = 1.0f;
        for (int i = 0; i < 180 && fx->sparkBursts() == 0; ++i) {
            w.Simulate(1.0 / 60.0);
            mostSparks = std::max(mostSparks, sparks.particleCount());
        }
        w.Simulate(1.0 / 60.0);
        mostSparks = std::max(mostSparks, sparks.particleCount());
        if (high) {
            EXPECT_GT(mostDust, 5) << "the wheels raise dust at speed";
            EXPECT_GE(fx->sparkBursts(), 1) << "the wall hit throws sparks";
            EXPECT_GT(mostSparks, 5);
        } else {
            EXPECT_EQ(mostDust, 0);
            EXPECT_EQ(fx->sparkBursts(), 0);
            EXPECT_EQ(mostSparks, 0);
        }
    }
}

}  // namespace
}  // namespace game::test
