#pragma once
// The ear of the scene. Sound is not placed in space, so the component itself only marks where
// the listener is (content puts it on the main camera); the volume and pause switch are the
// engine's and hold whether or not a listener exists. Main thread.
#include <engine/core/Component.h>

namespace sl {

class AudioListener : public Component {
  public:
    // Scales everything the engine plays, 0..1 (values outside are clamped); 1 until set.
    static void SetVolume(Engine& engine, float volume);
    static float volume(const Engine& engine);
    // Holds every voice where it is, and lets them go on when lifted; off until set.
    static void SetPause(Engine& engine, bool paused);
    static bool paused(const Engine& engine);
};

}  // namespace sl
