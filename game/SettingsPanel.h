#pragma once
// A panel of the player's settings (PlayerSettings): each control changes one setting, saves all
// of them at once and applies them. The main menu's panel has every row; the gameplay scene's
// settings panel has the volumes, the camera and the ghost (its fields for the others are unset).
// The graphics row shows the quality in use until the player has chosen one.
//
// Rebinding: a key row's button starts listening; the next key pressed becomes that control's
// key (Escape cancels). A key already bound to another control moves to this one.
#include <vector>

#include <engine/core/Component.h>
#include <engine/core/Handle.h>
#include <game/PlayerSettings.h>

namespace sl {
class Object;
}

namespace game {

class SettingsPanel : public sl::Component {
  public:
    // Labels (objects with a Text) showing the values; each optional.
    sl::Handle<sl::Object> musicValue;
    sl::Handle<sl::Object> effectsValue;
    sl::Handle<sl::Object> schemeValue;
    sl::Handle<sl::Object> cameraValue;
    sl::Handle<sl::Object> ghostValue;
    sl::Handle<sl::Object> qualityValue;
    // One label per PlayerKey, in its order.
    std::vector<sl::Handle<sl::Object>> keyValues;
    int volumeStep = 10;  // % per press

    void MusicDown();
    void MusicUp();
    void EffectsDown();
    void EffectsUp();
    void ToggleScheme();
    void ToggleCamera();
    void ToggleGhost();
    void ToggleQuality();
    void Rebind(int playerKey);
    void ResetKeys();

    const PlayerSettings& settings() const { return settings_; }
    // Reads the saved values again and shows them (something else has saved a setting).
    void Reload();
    int listening() const { return listening_; }

    void OnEnable() override;
    void OnFrame() override;

  private:
    void Changed();
    void Show();

    PlayerSettings settings_;
    int listening_ = -1;  // the PlayerKey waiting for a key, or -1
};

}  // namespace game
