/*
 * Checks that an engine sound runs as one looping voice whose pitch and volume ease between their
 * idle and full values as the rpm changes. EngineSoundRig wakes a car carrying the component, the
 * tests set the rpm or switch the component and run frames, and the results are read from the
 * source and from the recorded plays and output. The output is addressed by frame number, so
 * adding or removing a run of frames shifts the later checks.
 */
#include <gtest/gtest.h>

#include <engine/audio/EngineSound.h>
#include <engine/core/Object.h>

#include "AudioRig.h"

namespace sl::test {
namespace {

struct EngineSoundRig : AudioRig {
    EngineSoundRig() {
        Object* car = engine.CreateObject("Car");
        // The component is added while the object is off, so the clip is in place before anything
        // can start.
        car->SetActive(false);
        sound = car->AddComponent<EngineSound>();
        sound->clip = Constant(0.5f, 0.2, "engine loop");
        car->SetActive(true);
    }
    EngineSound* sound = nullptr;
};

TEST(EngineSound, LoopsOnItsOwnSourceWhilePitchAndVolumeFollowTheRpm) {
    EngineSoundRig rig;
    AudioSource* source = rig.sound->source();
    ASSERT_NE(source, nullptr) << "adds a source when its object has none";
    rig.Frames(1);
    ASSERT_EQ(rig.rec().plays().size(), 1u);
    EXPECT_TRUE(rig.rec().plays()[0].loop);
    EXPECT_EQ(rig.rec().plays()[0].sourceName, "Car");
    EXPECT_NEAR(rig.rec().plays()[0].pitch, rig.sound->idlePitch, 1e-6);

    rig.sound->SetRpm01(1.0f);
    rig.Frames(2);
    EXPECT_GT(source->pitch, rig.sound->idlePitch);
    EXPECT_LT(source->pitch, rig.sound->maxPitch) << "eases towards the new speed, no jump";
    rig.Frames(60);
    EXPECT_NEAR(source->pitch, rig.sound->maxPitch, 1e-3);
    EXPECT_NEAR(source->volume, rig.sound->maxVolume, 1e-3);
    // 1 + 2 + 60 = 63 frames have run, so block 62 lies well after the easing has settled.
    EXPECT_NEAR(rig.rec().Mean(AudioRig::At(62), kBlock), 0.5f * rig.sound->maxVolume, 1e-3)
        << "the mix follows the volume";

    rig.sound->SetRpm01(-3.0f);  // clamped to idle
    rig.Frames(60);
    EXPECT_NEAR(source->pitch, rig.sound->idlePitch, 1e-3);
    EXPECT_NEAR(rig.rec().Mean(AudioRig::At(123), kBlock), 0.5f * rig.sound->idleVolume, 1e-3);
    EXPECT_TRUE(source->isPlaying());
    EXPECT_EQ(rig.rec().plays().size(), 1u) << "one loop all along, never restarted";
}

TEST(EngineSound, StopsWhenSwitchedOffAndStartsAgainWhenSwitchedOn) {
    EngineSoundRig rig;
    rig.Frames(2);
    rig.sound->SetEnabled(false);
    rig.Frames(1);
    EXPECT_FALSE(rig.sound->source()->isPlaying());
    EXPECT_EQ(rig.rec().plays()[0].stopReason, AudioStopReason::Stopped);
    rig.sound->SetEnabled(true);
    rig.Frames(1);
    EXPECT_TRUE(rig.sound->source()->isPlaying());
    // Switching on again makes a second play record; the stopped one stays in the list.
    EXPECT_EQ(rig.rec().plays().size(), 2u);
}

}  // namespace
}  // namespace sl::test
