#pragma once
// The run-long registry of shared game assets: the sound table, the car table (ratings, prices,
// bought flags) and the background music on its object's audio source. The first registry that
// comes into being serves the whole run (GameAssets::instance) and survives scene loads; a later
// copy (a scene that carries its own so that it can be started alone) removes itself at creation.
#include <memory>
#include <vector>

#include <engine/core/Component.h>
#include <engine/core/Handle.h>
#include <game/SoundManager.h>

namespace sl {
class AudioClip;
class AudioSource;
}  // namespace sl

namespace game {

class GameAssets : public sl::Component {
  public:
    struct SoundAudioClip {
        SoundManager::Sound sound = SoundManager::Sound::ButtonClick;
        std::shared_ptr<sl::AudioClip> audioClip;
    };

    // One row per car index. Ratings are 0..100 and only shown; price in coins.
    struct CarData {
        int speed = 0;
        int accel = 0;
        int handling = 0;
        int price = 0;
        bool isBought = false;
    };

    // The registry that serves the run; empty before the first one is created.
    static sl::Handle<GameAssets> instance;
    // True while sound is off: every effect is muted.
    static bool isSoundOff;

    std::vector<SoundAudioClip> soundAudioArray;
    std::vector<CarData> carDataArray;

    // Applies the stored "Sound" entry (1 = off) to the music and isSoundOff.
    void CheckSoundStatus();
    void StartBGMusic();
    void StopBGMusic();

    // The audio source on the registry's object that plays the music (null without one).
    sl::AudioSource* musicSource() const;

    void OnCreate() override;
    void OnFirstFrame() override;
};

}  // namespace game
