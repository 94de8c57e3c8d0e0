// When a run's side effects happen: the sound after its delay, each particle copy going after its
// own stagger, the out-in destination the fresh copies steer to, and the end of the last target's
// homing once the run is over. Null backend: only times and states matter here.
#include "BreakupWorld.h"

#include <engine/audio/AudioClip.h>
#include <engine/audio/AudioRecording.h>
#include <engine/audio/AudioSource.h>
#include <engine/audio/AudioSystem.h>

namespace breakup::test {
namespace {

using FOM = flurrix::FOM;

// The sound plays soundDelay seconds of game time after the effect is switched on.
class SoundDelay : public ::testing::TestWithParam<float> {};

TEST_P(SoundDelay, TheSoundStartsThatLongAfterEnabling) {
    const float delay = GetParam();
    BreakupWorld w;
    sl::AudioSystem audio{w.engine, sl::AudioSettings{sl::AudioBackendKind::Recording}};
    sl::Object* speaker = w.engine.CreateObject("Whoosh", w.templates);
    speaker->AddComponent<sl::AudioSource>()->playOnAwake = false;
    auto* cube = w.AddCube("Cube", {0, 0, 0}, BreakupWorld::Unlit({1, 0, 0, 1}));
    std::vector<float> samples(48000, 0.1f);
    auto clip = sl::AudioClip::FromSamples(samples, 1, 48000, "whoosh");
    flurrix* fx = w.AddEffect({&cube->object()}, [&](flurrix& f) {
        f.audioSource = speaker->GetComponent<sl::AudioSource>();
        f.audioClip = clip;
        f.soundDelay = delay;
    });
    const double enabledAt = w.engine.time().time();
    w.EnableInFrame(*fx);
    w.Run(delay + 0.3);
    auto plays = audio.recording()->PlaysOf("whoosh");
    ASSERT_EQ(plays.size(), 1u) << "delay " << delay;
    EXPECT_NEAR(plays[0]->startTime - enabledAt, delay, 1.5 * kFrame) << "delay " << delay;
}

INSTANTIATE_TEST_SUITE_P(Delays, SoundDelay, ::testing::Values(0.0f, 0.5f, 1.2f),
                         [](const auto& info) {
                             return "ms" + std::to_string(static_cast<int>(info.param * 1000));
                         });

// With fresh copies each run, copy i destroys itself executionInterval x i + destroyDelay after the
// run starts: the copies go one after another, as their targets started.
TEST(SelfDestroyStagger, EachCopyGoesAfterItsOwnTargetsStagger) {
    BreakupWorld w;
    std::vector<sl::Object*> targets;
    for (int i = 0; i < 3; ++i) {
        targets.push_back(&w.AddCube("Cube", {static_cast<float>(i) * 2.0f, 0, 0},
                                     BreakupWorld::Unlit({1, 0, 0, 1}))
                               ->object());
    }
    flurrix* fx = w.AddEffect(targets, [](flurrix& f) {
        f.fadingMode = FOM::none;
        f.reinstantiate = true;
        f.executionInterval = 0.5f;
        f.destroyDelay = 1.0f;
    });
    const double start = w.engine.time().time();
    w.EnableInFrame(*fx);
    std::vector<sl::Handle<sl::Object>> copies(Working(fx)._PS_clones.begin(),
                                               Working(fx)._PS_clones.end());
    ASSERT_EQ(copies.size(), 3u);
    std::vector<double> goneAt(3, -1.0);
    while (w.engine.time().time() - start < 3.0) {
        w.engine.RunFrame(kFrame);
        for (size_t k = 0; k < copies.size(); ++k) {
            if (goneAt[k] < 0.0 && !copies[k])
                goneAt[k] = w.engine.time().time() - start;
        }
    }
    EXPECT_NEAR(goneAt[0], 1.0, 2 * kFrame);
    EXPECT_NEAR(goneAt[1], 1.5, 2 * kFrame);
    EXPECT_NEAR(goneAt[2], 2.0, 2 * kFrame);
}

// The out-in group hands outInNewPosition to the template's homecoming, so copies made for the
// run steer their particles towards it; other groups leave the template's own destination.
struct DestinationCase {
    const char* what;
    FOM mode;
    glm::vec3 destination;
};

class OutInDestination : public ::testing::TestWithParam<DestinationCase> {};

TEST_P(OutInDestination, FreshCopiesSteerTowardsIt) {
    const DestinationCase& c = GetParam();
    BreakupWorld w;
    auto* homing = w.particles->object().AddComponent<particleHomecoming>();
    homing->teleport = true;
    homing->homingDelay = 0.1f;
    homing->newPositionVector = {-4, 0, 1};
    auto* cube = w.AddCube("Cube", {1, 0, 0}, BreakupWorld::Unlit({1, 0, 0, 1}));
    flurrix* fx = w.AddEffect({&cube->object()}, [](flurrix& f) {
        f.reinstantiate = true;
        f.outInNewPosition = {5, 1, -3};
        f.destroyDelay = 5.0f;
    });
    fx->fadingMode = c.mode;
    w.EnableInFrame(*fx);
    particleHomecoming* copy = Working(fx)._particleHomecomings[0].get();
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy, homing);
    w.Run(0.3);  // past the snapshot and the homing delay
    EXPECT_LT(
        glm::distance(Working(copy).positionDiff, c.destination - copy->transform().position()),
        1e-4f)
        << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Groups, OutInDestination,
    ::testing::Values(DestinationCase{"outIn", FOM::outInInstantly, {5, 1, -3}},
                      DestinationCase{"out", FOM::outInstantly, {-4, 0, 1}}),
    [](const auto& info) { return std::string(info.param.what); });

// Kept copies (no fresh copies, none destroyed on disable): destroyDelay after the last target's
// particles are coloured, that target's homing is switched off and its particles cleared.
TEST(RunEnd, TheLastTargetsHomingStopsDestroyDelayAfterItsTint) {
    BreakupWorld w;
    auto* homing = w.particles->object().AddComponent<particleHomecoming>();
    homing->homingDelay = 0.1f;
    auto* a = w.AddCube("A", {-1, 0, 0}, BreakupWorld::Unlit({1, 0, 0, 1}));
    auto* b = w.AddCube("B", {1, 0, 0}, BreakupWorld::Unlit({0, 0, 1, 1}));
    flurrix* fx = w.AddEffect({&a->object(), &b->object()}, [](flurrix& f) {
        f.fadingMode = FOM::none;
        f.destroyDelay = 0.5f;
    });
    w.EnableInFrame(*fx);
    particleHomecoming* last = Working(fx)._particleHomecomings[1].get();
    sl::ParticleSystem* lastSystem = Working(fx)._PS_components[1].get();
    ASSERT_TRUE(last && lastSystem);
    w.Run(0.3);
    EXPECT_TRUE(last->enabled()) << "homing while the run goes on";
    EXPECT_TRUE(lastSystem->isPlaying());
    w.Run(0.35);
    EXPECT_FALSE(last->enabled()) << "switched off at the end of the run";
    EXPECT_FALSE(lastSystem->isPlaying());
    EXPECT_EQ(lastSystem->particleCount(), 0);
    EXPECT_TRUE(Working(fx)._PS_clones[1]) << "the kept copy stays for the next run";
}

}  // namespace
}  // namespace breakup::test
