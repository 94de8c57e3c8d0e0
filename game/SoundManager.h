#pragma once
// Plays the game's sound effects by id through one shared one-shot audio source. The source lives
// on an object named "Sound" that belongs to the scene it was first needed in; the next effect
// after a scene change makes a new one. Silent while GameAssets::isSoundOff is set, and for an id
// without a row in the registry's sound table.
#include <cstdint>
#include <memory>

#include <engine/core/Handle.h>

namespace sl {
class AudioClip;
class AudioSource;
class Engine;
class Object;
}  // namespace sl

namespace game {

class SoundManager {
  public:
    enum class Sound : int32_t {
        ButtonClick = 0,
        BGMusic = 1,
        LevelFail = 2,
        LevelComplete = 3,
        GameComplete = 4
    };

    SoundManager() = delete;

    // In the engine's current scene (its one-shot source is made there when it has none).
    static void PlaySound(sl::Engine& engine, Sound sound);
    // Makes the scene's one-shot source now (at a level's start), so that the first effect in
    // play (the finish's) makes no object.
    static void Prepare(sl::Engine& engine);
    // The clip of the first row of the sound table with this id, or null.
    static std::shared_ptr<sl::AudioClip> GetAudioClip(Sound sound);

    // The player's effects volume (0..1) for every one-shot sound.
    static float effectsVolume;
    // Empty until the first effect of a scene (or Prepare); read empty again once that scene is
    // gone.
    static sl::Handle<sl::Object> oneShotObject;
    static sl::Handle<sl::AudioSource> oneShotAudioSource;
};

}  // namespace game
