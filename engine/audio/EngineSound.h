#pragma once
// A running engine's sound: a looping clip on the object's AudioSource whose pitch and volume
// follow the engine speed that the vehicle feeds in every frame with SetRpm01 (0 = idle,
// 1 = the limiter). The followed value eases towards the fed one so that gear changes and
// wheel spin do not step the pitch. Adds an AudioSource to its object if there is none.
#include <memory>

#include <engine/audio/AudioClip.h>
#include <engine/core/Component.h>

namespace sl {

class AudioSource;

class EngineSound : public Component {
  public:
    std::shared_ptr<AudioClip> clip;
    float idlePitch = 0.6f;    // playback speed at rpm 0
    float maxPitch = 1.8f;     // playback speed at rpm 1
    float idleVolume = 0.35f;  // 0..1 at rpm 0
    float maxVolume = 0.85f;   // 0..1 at rpm 1
    float response = 0.08f;    // seconds (real time) to close about two thirds of a change
    int priority = 64;
    // Times the volume curve (0..1): the game's effects volume.
    float volumeScale = 1.0f;

    // Engine speed as a fraction of its range; clamped to 0..1.
    void SetRpm01(float rpm01);
    float targetRpm01() const { return target_; }
    // The eased value that pitch and volume follow now.
    float rpm01() const { return current_; }
    float currentPitch() const;
    // The curve's volume at the eased engine speed, times volumeScale.
    float currentVolume() const;
    AudioSource* source() const;

    void OnEnable() override;
    void OnFrame() override;
    void OnDisable() override;

  private:
    void Apply();
    float target_ = 0.0f;
    float current_ = 0.0f;
};

}  // namespace sl
