#pragma once
// The ear of the scene. Sound is not placed in space, so the component itself only marks where
// the listener is (content puts it on the main camera); the volume and pause switch are global
// and hold whether or not a listener exists. Main thread.
#include <engine/core/Component.h>

namespace sl {

class AudioListener : public Component {
  public:
    // Scales everything that is heard, 0..1 (values outside are clamped).
    static void SetVolume(float volume);
    static float volume();
    // Holds every voice where it is, and lets them go on when lifted.
    static void SetPause(bool paused);
    static bool paused();
};

}  // namespace sl
