#pragma once
// The level list's records: under each level button, the medal and best time the player holds
// for that level (nothing for a level never finished). Reads the saved race records on the first
// frame; the level buttons themselves stay LevelManager's.
#include <engine/core/Component.h>
#include <engine/core/Handle.h>

namespace sl {
class Object;
}

class LevelRecords : public sl::Component {
  public:
    // Parent of the level buttons, in level order; each button's child "Record" holds a Text.
    sl::Handle<sl::Object> levelsParent;

    void OnFirstFrame() override;
};
