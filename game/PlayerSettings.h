#pragma once
// The player's settings that stay from run to run: music and effects volume, the on-screen
// control scheme, the camera, the ghost, the graphics quality, and keys of their own for driving
// and restarting.
// Saved as integers under the keys below, all in one batch with "SettingsSaved" = 1 (before the
// first save the defaults hold, as absent keys read 0); applied when the game starts.
#include <array>
#include <optional>
#include <string_view>

#include <engine/input/Key.h>
#include <engine/render/RenderQuality.h>

namespace sl {
class Engine;
class StoreBatch;
}  // namespace sl

namespace game {

namespace settingkeys {
inline constexpr std::string_view kSaved = "SettingsSaved";                 // 1 once saved
inline constexpr std::string_view kMusicVolume = "SettingMusicVolume";      // 0..100 %
inline constexpr std::string_view kEffectsVolume = "SettingEffectsVolume";  // 0..100 %
inline constexpr std::string_view kControlScheme = "SettingControlScheme";  // 0 buttons, 1 wheel
inline constexpr std::string_view kCamera = "SettingCamera";                // 0 chase, 1 close
inline constexpr std::string_view kGhost = "SettingGhost";                  // 0 off, 1 on
// 0 the build's own (settings/app.toml), 1 high, 2 low (no shadows or effects: weak devices)
inline constexpr std::string_view kQuality = "SettingQuality";
// One per PlayerKey, in its order: the key's code (engine/input/Key.h), 0 = the default only.
inline constexpr std::array<std::string_view, 6> kKeys = {
    "SettingKeyThrottle", "SettingKeyBrake",     "SettingKeyLeft",
    "SettingKeyRight",    "SettingKeyHandbrake", "SettingKeyRestart"};
}  // namespace settingkeys

enum class PlayerKey : int { Throttle, Brake, Left, Right, Handbrake, Restart, Count };
const char* PlayerKeyName(PlayerKey key);

struct PlayerSettings {
    int musicVolume = 100;    // %
    int effectsVolume = 100;  // %
    bool steeringWheel = false;
    bool closeCamera = false;
    bool ghost = true;
    std::optional<sl::RenderQuality> quality;                           // none: the build's own
    std::array<sl::Key, static_cast<size_t>(PlayerKey::Count)> keys{};  // Key::None = default only

    // The engine's saved settings (defaults before the first save; values out of range are
    // pulled in).
    static PlayerSettings Load(sl::Engine& engine);
    // Writes every setting at once into the engine's store; false when the store refused.
    bool Save(sl::Engine& engine) const;
    void Write(sl::StoreBatch& batch) const;

    // Volumes to the music and the effects, the control scheme to the vehicle kit, the quality
    // chosen to the renderer, the driving keys to the engine's input. The camera, the ghost and the
    // restart key are read by the race clock.
    void Apply(sl::Engine& engine) const;
    sl::Key key(PlayerKey k) const { return keys[static_cast<size_t>(k)]; }
};

// The music's own volume before the setting scales it (the registry's source as content set it).
inline constexpr float kMusicBaseVolume = 0.45f;

}  // namespace game
