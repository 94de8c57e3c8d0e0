/*
 * Finds the clip for a sound id in the game's asset table and plays it on one shared audio source
 * that is made on demand. PlaySound looks the clip up before it asks OneShotSource for the source,
 * so a muted game or an id without a clip creates no object. The two static handles carry the
 * source from one call to the next, and each call checks them again before it reuses what they
 * point to.
 */
#include <game/SoundManager.h>

#include <engine/audio/AudioSource.h>
#include <engine/core/Engine.h>
#include <engine/core/TypeRegistry.h>
#include <game/GameAssets.h>

namespace game {

float SoundManager::effectsVolume = 1.0f;
sl::Handle<sl::Object> SoundManager::oneShotObject;
sl::Handle<sl::AudioSource> SoundManager::oneShotAudioSource;

}  // namespace game

// These names and numbers repeat the enum in the header by hand, so a change there has to be made
// here as well.
SL_REGISTRATION(game::SoundManager::Sound) {
    registry.Check(registry.types().RegisterEnum<game::SoundManager::Sound>({{"ButtonClick", 0},
                                                                             {"BGMusic", 1},
                                                                             {"LevelFail", 2},
                                                                             {"LevelComplete", 3},
                                                                             {"GameComplete", 4}}));
}

namespace game {

namespace {
sl::AudioSource& OneShotSource(sl::Engine& engine) {
    sl::Object* holder = SoundManager::oneShotObject.get();
    sl::AudioSource* source = SoundManager::oneShotAudioSource.get();
    // A source kept from another engine (a test's earlier one) is not this engine's to play on.
    if (!holder || holder->destroyPending() || !source || source->destroyPending() ||
        &holder->engine() != &engine) {
        holder = engine.CreateObject("Sound");
        source = holder->AddComponent<sl::AudioSource>();
        source->playOnAwake = false;
        source->volume = 1.0f;
        source->priority = 1;
        // Stored so that the next call finds this source instead of making a second one.
        SoundManager::oneShotObject = holder;
        SoundManager::oneShotAudioSource = source;
    }
    return *source;
}
}  // namespace

void SoundManager::Prepare(sl::Engine& engine) {
    OneShotSource(engine);
}

void SoundManager::PlaySound(sl::Engine& engine, Sound sound) {
    if (GameAssets::isSoundOff)
        return;
    if (auto clip = GetAudioClip(sound))
        OneShotSource(engine).PlayOneShot(clip, effectsVolume);
}

std::shared_ptr<sl::AudioClip> SoundManager::GetAudioClip(Sound sound) {
    GameAssets* assets = GameAssets::instance.get();
    if (!assets)
        return nullptr;
    for (const auto& row : assets->soundAudioArray) {
        // The first matching row decides: if its clip is null, a later row with the same id is not
        // tried.
        if (row.sound == sound)
            return row.audioClip;
    }
    return nullptr;
}

}  // namespace game
