// The effect's companions: homecoming particles, the staggered initiator, self-destroying copies
// and the colour-flash switch.
#include "BreakupWorld.h"

#include <cmath>

#include <effects/breakup/effectController.h>
#include <effects/breakup/flurrixInitiator.h>
#include <kit/camfilter/ColorFlash.h>

namespace breakup::test {
namespace {

struct SteerCase {
    glm::vec3 position;  // the particle; its start position is the origin
    glm::vec3 velocity;
    float seconds;  // of steering
    glm::vec3 expected;
    const char* what;
};

class HomingVelocity : public ::testing::TestWithParam<SteerCase> {};

// The wanted velocity is the way back to the start times speed. The old velocity is blended
// towards it by the steering seconds, limited to 1, and the result is cut to maxSpeed. For a
// particle at x 3 with velocity (0, 8, 0) after 0.5 s, wanted is (-30, 0, 0), halfway is (-15, 4,
// 0), and its length of about 15.5 is under 50.
TEST_P(HomingVelocity, BlendsTowardsTheWantedVelocityAndClampsIt) {
    const SteerCase& c = GetParam();
    // The component belongs to no object here, so SteeredVelocity has to work from its arguments
    // and the speed fields alone.
    particleHomecoming h;  // defaults: speed 10, maxSpeed 50
    glm::vec3 v = h.SteeredVelocity(glm::vec3(0.0f), c.position, c.velocity, c.seconds);
    EXPECT_NEAR(v.x, c.expected.x, 1e-4f) << c.what;
    EXPECT_NEAR(v.y, c.expected.y, 1e-4f) << c.what;
    EXPECT_NEAR(v.z, c.expected.z, 1e-4f) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Table, HomingVelocity,
    ::testing::Values(
        SteerCase{
            {10, 0, 0}, {0, 0, 0}, 1.0f, {-50, 0, 0}, "10 units away: wanted 100, clamped to 50"},
        SteerCase{{3, 0, 0}, {0, 0, 0}, 1.0f, {-30, 0, 0}, "3 units away: 30, under the limit"},
        SteerCase{{0, 0, 4}, {0, 0, 0}, 5.0f, {0, 0, -40}, "the blend is clamped at full strength"},
        SteerCase{
            {3, 0, 0}, {0, 8, 0}, 0.0f, {0, 8, 0}, "before steering has run, the velocity stays"},
        SteerCase{{3, 0, 0}, {0, 8, 0}, 0.5f, {-15, 4, 0}, "halfway through the first second"},
        SteerCase{{0, 0, 0},
                  {0, 80, 0},
                  0.0f,
                  {0, 50, 0},
                  "even an untouched velocity keeps to maxSpeed"}));

// A particle system with particles placed by hand, and homing on it.
struct HomingWorld {
    BreakupWorld w;
    sl::ParticleSystem* ps = nullptr;
    particleHomecoming* homing = nullptr;

    explicit HomingWorld(glm::vec3 at = {0, 0, 0}) {
        sl::Object* o = w.engine.CreateObject("Homing");
        o->SetActive(false);
        o->transform().SetPosition(at);
        ps = o->AddComponent<sl::ParticleSystem>();
        ps->main.playOnAwake = false;
        // In world space the placed and the read positions are world coordinates, even when the
        // object itself isn't at the origin.
        ps->main.simulationSpace = sl::ParticleSimulationSpace::World;
        ps->main.maxParticles = 100;
        homing = o->AddComponent<particleHomecoming>();
        homing->SetEnabled(false);
        homing->homingDelay = 0.1f;
        o->SetActive(true);
    }
    void Place(const std::vector<sl::Particle>& particles) { ps->SetParticles(particles); }
    void RunUntilSnapshot() {
        // Runs until the first frame on which start positions have been recorded, and gives up
        // after 30 frames, half a second. It reports nothing, so the caller has to check that
        // there is a snapshot.
        for (int k = 0; k < 30 && Working(homing).startPosition.empty(); ++k)
            w.engine.RunFrame(kFrame);
    }
};

sl::Particle At(glm::vec3 position, glm::vec3 velocity, float lifetime) {
    sl::Particle p;
    p.position = position;
    p.velocity = velocity;
    p.remainingLifetime = p.startLifetime = lifetime;
    return p;
}

TEST(Homecoming, ParticlesKeepTheirOwnStartPositionsWhenOthersDie) {
    HomingWorld h;
    std::vector<sl::Particle> particles;
    // Ten particles on a row drifting up; every other one dies between the snapshot and steering.
    for (int k = 0; k < 10; ++k) {
        particles.push_back(
            At({static_cast<float>(k), 0, 0}, {0, 1, 0}, k % 2 == 0 ? 0.1f : 100.0f));
    }
    h.Place(particles);
    h.homing->SetEnabled(true);
    h.RunUntilSnapshot();
    // The rest depends on all ten being in the snapshot, including the five that live for just 0.1
    // s.
    ASSERT_EQ(Working(h.homing).numParticlesAlive, 10);
    // One born after the snapshot: not steered.
    std::vector<sl::Particle> now = h.ps->particles();
    now.push_back(At({20, 0, 0}, {0, 0, 1}, 100.0f));
    h.ps->SetParticles(now);

    h.w.Run(1.6);
    ASSERT_TRUE(h.homing->steering());
    const auto& live = h.ps->particles();
    ASSERT_EQ(live.size(), 6u) << "five survivors and the late one";
    for (const auto& p : live) {
        // The row occupies x 0 to 9 and the late particle was placed at x 20, so 15 separates
        // them.
        if (p.position.x > 15.0f) {
            EXPECT_EQ(p.velocity, glm::vec3(0, 0, 1)) << "the late particle is left alone";
            continue;
        }
        // The particles drift along y only, so the rounded x is still the index a survivor was
        // created with.
        float k = std::round(p.position.x);
        EXPECT_EQ(static_cast<int>(k) % 2, 1) << "only odd particles survive";
        EXPECT_FLOAT_EQ(p.position.x, k)
            << "each survivor is pulled back to its own start, never sideways";
        // NaN compares equal to nothing, so a survivor whose id isn't in the snapshot fails the
        // check below instead of passing with a default of 0.
        glm::vec3 start(std::nanf(""));
        // startId and startPosition run in parallel. The lookup goes by id, because the deaths
        // have shifted the survivors to other places in the live list.
        for (size_t j = 0; j < Working(h.homing).startId.size(); ++j) {
            if (Working(h.homing).startId[j] == p.id)
                start = Working(h.homing).startPosition[j];
        }
        EXPECT_FLOAT_EQ(start.x, k);
        EXPECT_NEAR(p.position.y, start.y, 0.005f) << "and is back where it was at the snapshot";
        EXPECT_NEAR(p.velocity.x, 0.0f, 1e-5f);
    }
}

TEST(Homecoming, TheDestinationComesFromTheTeleportSettings) {
    struct Case {
        bool teleport;
        bool transform;
        glm::vec3 expectedDiff;
        const char* what;
    };
    // The system stands away from the origin so that leaving out the subtraction of its position
    // would show: the expected shifts are (1, 2, -2) for the vector and (-1, 5, 0) for the
    // transform.
    const glm::vec3 systemAt{1, 0, 0};
    const Case cases[] = {
        {false, false, {0, 0, 0}, "teleport off: back to the birth positions"},
        {true, false, glm::vec3(2, 2, -2) - systemAt,
         "teleport on: shifted by the new position minus the system's"},
        {true, true, glm::vec3(0, 5, 0) - systemAt,
         "teleport on with a transform: that transform's position"},
    };
    for (const Case& c : cases) {
        HomingWorld h(systemAt);
        h.homing->teleport = c.teleport;
        // Set in every case, so the first also proves that the vector is ignored with teleport
        // off, and the last that a transform takes precedence over it.
        h.homing->newPositionVector = {2, 2, -2};
        if (c.transform) {
            sl::Object* marker = h.w.engine.CreateObject("Marker");
            marker->transform().SetPosition({0, 5, 0});
            h.homing->newPositionTransform = marker;
        }
        h.Place({At({1, 0, 0}, {0, 0, 0}, 100.0f)});
        h.homing->SetEnabled(true);
        h.w.Run(0.3);
        ASSERT_TRUE(h.homing->steering()) << c.what;
        EXPECT_EQ(Working(h.homing).positionDiff, c.expectedDiff) << c.what;
        h.w.Run(2.0);
        glm::vec3 p = h.ps->particles().at(0).position;
        // The destination is the particle's own start plus the shift: (1, 0, 0) + (1, 2, -2) gives
        // (2, 2, -2) in the second case.
        EXPECT_NEAR(glm::length(p - (glm::vec3(1, 0, 0) + c.expectedDiff)), 0.0f, 0.05f) << c.what;
    }
}

TEST(Homecoming, SwitchingItOffStopsTheSteering) {
    HomingWorld h;
    h.Place({At({0, 0, 0}, {3, 0, 0}, 100.0f)});
    h.homing->SetEnabled(true);
    h.w.Run(0.3);
    ASSERT_TRUE(h.homing->steering());
    h.homing->SetEnabled(false);
    EXPECT_FALSE(h.homing->steering());
    // Read after the switch-off. Steering that went on would turn this velocity back towards the
    // start, so exact equality half a second later shows that it has ended.
    glm::vec3 v = h.ps->particles().at(0).velocity;
    h.w.Run(0.5);
    EXPECT_EQ(h.ps->particles().at(0).velocity, v) << "no one steers it any more";
}

TEST(Homecoming, TheRoutineEndsWhenNoParticleIsLeft) {
    HomingWorld h;
    // With a life of 0.4 s the particle is still there at the first check, at 0.3 s, and gone by
    // the second, at 0.6 s.
    h.Place({At({0, 0, 0}, {0, 0, 0}, 0.4f)});
    h.homing->SetEnabled(true);
    h.w.Run(0.3);
    ASSERT_TRUE(h.homing->steering());
    h.w.Run(0.3);
    EXPECT_FALSE(h.homing->steering());
}

struct StaggerCase {
    float interval;
    // Counted in frames after the initiator is switched on; 0 means that the effect was already on
    // when SetEnabled returned.
    int framesUntilOn[3];
    const char* what;
};

class InitiatorStagger : public ::testing::TestWithParam<StaggerCase> {};

TEST_P(InitiatorStagger, SwitchesEffectsOnOneAfterAnother) {
    const StaggerCase& c = GetParam();
    BreakupWorld w;
    std::vector<flurrix*> effects;
    for (int i = 0; i < 3; ++i) {
        auto* cube =
            w.AddCube("Cube", {static_cast<float>(i), 0, 0}, BreakupWorld::Unlit({1, 0, 0, 1}));
        effects.push_back(
            w.AddEffect({&cube->object()}, [](flurrix& f) { f.fadingMode = flurrix::FOM::none; }));
    }
    sl::Object* o = w.engine.CreateObject("Initiator");
    o->SetActive(false);
    auto* init = o->AddComponent<flurrixInitiator>();
    init->executionInterval = c.interval;
    for (flurrix* f : effects) init->flurrixObjects.emplace_back(f);
    init->SetEnabled(false);
    o->SetActive(true);

    init->SetEnabled(true);
    int onAt[3] = {-1, -1, -1};
    // Pass 0 looks before a frame has been run and so catches immediate starts. Twenty frames
    // leave room beyond the latest expected start, on frame 12.
    for (int frame = 0; frame <= 20; ++frame) {
        if (frame > 0)
            w.engine.RunFrame(kFrame);
        for (int i = 0; i < 3; ++i) {
            if (onAt[i] < 0 && effects[static_cast<size_t>(i)]->enabled())
                onAt[i] = frame;
        }
    }
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(onAt[i], c.framesUntilOn[i]) << c.what << ", effect " << i;

    init->SetEnabled(false);
    for (flurrix* f : effects) EXPECT_FALSE(f->enabled()) << "all off together";
}

// Effect i is due at i times the interval and starts on the first frame that has reached that
// time. With 0.01 s the third is due at 0.02 s: frame 1 is at 0.0167 s, too early, so it starts on
// frame 2 at 0.033 s.
INSTANTIATE_TEST_SUITE_P(
    Table, InitiatorStagger,
    ::testing::Values(
        // 0, 0.01 and 0.02 s: the first at once, the others on the first frames past them.
        StaggerCase{0.01f, {0, 1, 2}, "the default interval"},
        StaggerCase{0.1f, {0, 6, 12}, "0.1 s is six frames"},
        StaggerCase{0.0f, {0, 0, 0}, "no interval: all at once"}));

TEST(Initiator, SwitchingItOffCancelsTheStartsStillWaiting) {
    BreakupWorld w;
    auto* a = w.AddCube("A", {0, 0, 0}, BreakupWorld::Unlit({1, 0, 0, 1}));
    auto* b = w.AddCube("B", {2, 0, 0}, BreakupWorld::Unlit({0, 0, 1, 1}));
    flurrix* first = w.AddEffect({&a->object()});
    flurrix* second = w.AddEffect({&b->object()});
    sl::Object* o = w.engine.CreateObject("Initiator");
    auto* init = o->AddComponent<flurrixInitiator>();
    init->SetEnabled(false);
    init->executionInterval = 0.5f;
    init->flurrixObjects = {first, second};
    init->SetEnabled(true);
    w.Run(0.2);
    init->SetEnabled(false);
    // This takes the time to 0.8 s after the start, past the 0.5 s at which the second effect was
    // due.
    w.Run(0.6);
    EXPECT_FALSE(first->enabled());
    EXPECT_FALSE(second->enabled()) << "the second start was cancelled with the initiator";
}

TEST(SelfDestroy, DestroysItsObjectAfterTheDelayInGameTime) {
    BreakupWorld w;
    sl::Object* o = w.engine.CreateObject("Copy");
    auto* sd = o->AddComponent<selfDestroy>();
    sd->SetEnabled(false);
    sd->delayInSecond = 0.5f;
    // The handle turns false once the object is destroyed; the plain pointer couldn't be tested
    // after that.
    sl::Handle<sl::Object> handle = o;
    sd->SetEnabled(true);
    w.engine.time().SetTimeScale(0.0f);
    w.Run(1.0);
    EXPECT_TRUE(handle) << "game time stands still at scale 0";
    w.engine.time().SetTimeScale(1.0f);
    // The second spent at scale 0 doesn't count, so the delay has 0.45 of its 0.5 s behind it here
    // and 0.55 s after the next run.
    w.Run(0.45);
    EXPECT_TRUE(handle);
    w.Run(0.1);
    EXPECT_FALSE(handle);
}

TEST(EffectController, SwitchesTheColourFlashOnFiveRealSecondsAfterItsFirstFrame) {
    BreakupWorld w;
    sl::Object* cam = &w.mainCamera->object();
    auto* flash = cam->AddComponent<sl::camfilter::ColorFlash>();
    flash->SetEnabled(false);
    // The controller gets no reference to the flash; in this test the two are connected just by
    // sharing the camera's object.
    cam->AddComponent<effectController>();
    w.engine.time().SetTimeScale(0.0f);  // real time: a paused game gets its flash too
    // The checks at 4.9 and 5.1 s enclose the five seconds, with room for the frame on which the
    // count starts.
    w.Run(4.9);
    EXPECT_FALSE(flash->enabled());
    w.Run(0.2);
    EXPECT_TRUE(flash->enabled());
}

}  // namespace
}  // namespace breakup::test
