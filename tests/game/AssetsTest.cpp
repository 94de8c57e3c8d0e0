// The run-long registry and the sound player.
#include "GamePlayWorld.h"

#include <engine/audio/AudioClip.h>
#include <engine/audio/AudioSource.h>
#include <game/SaveKeys.h>
#include <game/SoundManager.h>
#include <tests/support/Registration.h>

namespace game::test {
namespace {

// A small engine without the gameplay scene, for testing the registry and the sound player alone.
// A test writes its saved values into the store first, then calls Make, because the registry takes
// them in as it starts.
struct RegistryWorld {
    RegistryWorld() {
        sl::SetLogPrinting(false);
        // The flag is static and outlives each world, so a test that turned sound off would
        // otherwise mute the ones after it in the same process.
        GameAssets::isSoundOff = false;
        engine.Provide<sl::Store>(store.get());
    }
    GameAssets* Make(std::vector<GameAssets::CarData> cars) {
        sl::Object* o = engine.CreateObject("Registry");
        // Kept inactive while its arrays are filled, so that the registry wakes with its cars and
        // sound rows already in place.
        o->SetActive(false);
        auto* assets = o->AddComponent<GameAssets>();
        assets->carDataArray = std::move(cars);
        // 48000 samples at 48000 per second make each clip one second long, far longer than the
        // single frame a test runs after playing it.
        clickA = sl::AudioClip::FromSamples(std::vector<float>(48000, 0.5f), 1, 48000, "clickA");
        clickB = sl::AudioClip::FromSamples(std::vector<float>(48000, 0.25f), 1, 48000, "clickB");
        fail = sl::AudioClip::FromSamples(std::vector<float>(48000, 0.1f), 1, 48000, "fail");
        // ButtonClick has two rows with another id between them. The clips differ in name, so a
        // test can tell which row was chosen.
        assets->soundAudioArray = {{SoundManager::Sound::ButtonClick, clickA},
                                   {SoundManager::Sound::LevelFail, fail},
                                   {SoundManager::Sound::ButtonClick, clickB}};
        o->SetActive(true);
        engine.RunFrames(1);
        return assets;
    }
    // Members are destroyed in reverse order: the audio system goes before the engine it was built
    // on, and the store, lent to the engine as a raw pointer, goes last.
    std::unique_ptr<sl::Store> store = sl::Store::OpenInMemory();
    sl::Engine engine{sl::test::WithModules()};
    sl::AudioSystem audio{engine, sl::AudioSettings{sl::AudioBackendKind::Recording}};
    std::shared_ptr<sl::AudioClip> clickA, clickB, fail;
};

TEST(Registry, StoredPurchasesOnlyEverAddOwnedCars) {
    RegistryWorld w;
    // Car 1 gets no key at all, so the four cars cover a stored 1, a stored 0, another number and
    // an absent value.
    w.store->SetInt(savekeys::CarBought(2), 1);
    w.store->SetInt(savekeys::CarBought(0), 0);
    w.store->SetInt(savekeys::CarBought(3), 5);  // only 1 means bought
    GameAssets* assets = w.Make({{50, 50, 50, 0, true},
                                 {60, 60, 60, 100, false},
                                 {70, 70, 70, 200, false},
                                 {80, 80, 80, 300, false}});
    EXPECT_EQ(GameAssets::instance.get(), assets);
    EXPECT_TRUE(assets->carDataArray[0].isBought)
        << "configured as owned, whatever the store holds";
    EXPECT_FALSE(assets->carDataArray[1].isBought);
    EXPECT_TRUE(assets->carDataArray[2].isBought);
    EXPECT_FALSE(assets->carDataArray[3].isBought);
}

TEST(Registry, FirstRowOfAnIdWinsAndEffectsOverlap) {
    RegistryWorld w;
    w.Make({});
    EXPECT_EQ(SoundManager::GetAudioClip(SoundManager::Sound::ButtonClick), w.clickA);
    EXPECT_EQ(SoundManager::GetAudioClip(SoundManager::Sound::GameComplete), nullptr);
    SoundManager::PlaySound(w.engine, SoundManager::Sound::ButtonClick);
    SoundManager::PlaySound(w.engine, SoundManager::Sound::ButtonClick);
    SoundManager::PlaySound(w.engine, SoundManager::Sound::GameComplete);  // no row: silence
    w.engine.RunFrames(1);
    auto plays = w.audio.recording()->PlaysOn("Sound");
    // Three sounds were asked for, but the one without a row leaves no play, so two remain.
    ASSERT_EQ(plays.size(), 2u);
    EXPECT_TRUE(plays[0]->oneShot);
    EXPECT_EQ(plays[0]->clipName, "clickA");
    EXPECT_FALSE(plays[0]->stopped()) << "the second play mixes in, it does not cut the first";
    auto* source = SoundManager::oneShotAudioSource.get();
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->volume, 1.0f);
    EXPECT_EQ(source->priority, 1);
    EXPECT_EQ(SoundManager::oneShotObject.get()->name(), "Sound");
}

TEST(Registry, SoundOffMutesEveryEffect) {
    RegistryWorld w;
    // A stored 1 means sound off, not on.
    w.store->SetInt(savekeys::kSound, 1);
    w.Make({});
    EXPECT_TRUE(GameAssets::isSoundOff);
    SoundManager::PlaySound(w.engine, SoundManager::Sound::ButtonClick);
    // Both ids have rows in Make, so the silence comes from the flag and not from a missing clip.
    SoundManager::PlaySound(w.engine, SoundManager::Sound::LevelFail);
    w.engine.RunFrames(1);
    EXPECT_TRUE(w.audio.recording()->PlaysOn("Sound").empty());
}

// Reloading the gameplay scene brings the scene's registry copy: it goes at once, and the serving
// registry's music runs on without a restart. The one-shot "Sound" object is made as each level
// starts (not by its first sound, in play) and goes with its scene.
TEST(Registry, ReloadKeepsTheServingRegistryAndItsMusic) {
    GamePlayWorld w;
    w.Frames(2);
    GameAssets* serving = GameAssets::instance.get();
    ASSERT_NE(serving, nullptr);
    sl::Object* firstSound = SoundManager::oneShotObject.get();
    ASSERT_NE(firstSound, nullptr) << "made when the level starts, before any sound";
    // The id is copied now because the object goes with its scene, and the pointer must not be
    // followed after the reload.
    const sl::HandleId firstHandle = firstSound->handleId();
    w.Press("Canvas/HUD/PauseButton");
    EXPECT_EQ(SoundManager::oneShotObject.get(), firstSound) << "a sound makes no object";
    // By handle, not by address: the new controller may be allocated where the old one was.
    const sl::HandleId old = w.gm().handleId();
    // False also while no controller is registered, as can happen between the two scenes.
    auto reloaded = [&] {
        GameManager* now = GameManager::instance.get();
        return now && !(now->handleId() == old);
    };
    w.Press("Canvas/PausePanel/Replay");
    // Bounded at 300 frames, so a reload that never comes fails the assertion below instead of
    // hanging the test.
    for (int i = 0; i < 300 && !reloaded(); ++i) w.Frames(1);
    ASSERT_TRUE(reloaded());
    w.Frames(2);
    EXPECT_EQ(GameAssets::instance.get(), serving);
    EXPECT_EQ(w.engine.FindComponents<GameAssets>(true).size(), 1u);
    auto music = w.audio.recording()->PlaysOf("sounds/music_loop.wav");
    // A restart would show up as a second play of the loop, so one play that is still running
    // proves that the music carried on.
    ASSERT_EQ(music.size(), 1u);
    EXPECT_FALSE(music[0]->stopped());
    sl::Object* secondSound = SoundManager::oneShotObject.get();
    ASSERT_NE(secondSound, nullptr) << "the new scene's, made at its start";
    EXPECT_FALSE(secondSound->handleId() == firstHandle) << "the old scene's went with it";
    w.Press("Canvas/HUD/PauseButton");
    EXPECT_EQ(SoundManager::oneShotObject.get(), secondSound);
    // Plays are looked up by object name, so the count spans both scenes' "Sound" objects.
    EXPECT_EQ(w.audio.recording()->PlaysOn("Sound").size(), 3u)
        << "pause, replay and pause again all sounded";
}

}  // namespace
}  // namespace game::test
