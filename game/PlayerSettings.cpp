/*
 * Carries the player's options between the store and the running game. Load reads them, Save
 * writes them in one batch through Write, and Apply hands them to sound, controls, rendering and
 * input. Saving does not apply and applying does not save, so a change that should do both needs
 * both calls. Load and Write must use the same number for each choice.
 */
#include <game/PlayerSettings.h>

#include <algorithm>

#include <engine/audio/AudioSource.h>
#include <engine/core/Engine.h>
#include <engine/input/Input.h>
#include <engine/store/Store.h>
#include <game/GameAssets.h>
#include <game/SoundManager.h>
#include <game/internal/Kits.h>

namespace game {

// Count and values outside the enum fall through to "?", so the result is never null.
const char* PlayerKeyName(PlayerKey key) {
    switch (key) {
        case PlayerKey::Throttle:
            return "Throttle";
        case PlayerKey::Brake:
            return "Brake";
        case PlayerKey::Left:
            return "Left";
        case PlayerKey::Right:
            return "Right";
        case PlayerKey::Handbrake:
            return "Handbrake";
        case PlayerKey::Restart:
            return "Restart";
        case PlayerKey::Count:
            break;
    }
    return "?";
}

PlayerSettings PlayerSettings::Load(sl::Engine& engine) {
    PlayerSettings s;
    const sl::Store& store = sl::Store::Of(engine);
    // Without this mark nothing has been saved, and the defaults stand instead of whatever the
    // store gives for the other keys.
    if (store.GetInt(settingkeys::kSaved) != 1)
        return s;
    s.musicVolume = std::clamp(store.GetInt(settingkeys::kMusicVolume), 0, 100);
    s.effectsVolume = std::clamp(store.GetInt(settingkeys::kEffectsVolume), 0, 100);
    s.steeringWheel = store.GetInt(settingkeys::kControlScheme) == 1;
    s.closeCamera = store.GetInt(settingkeys::kCamera) == 1;
    s.ghost = store.GetInt(settingkeys::kGhost) != 0;
    // Write stores 0 when no quality was chosen; that and unknown numbers leave the default.
    switch (store.GetInt(settingkeys::kQuality)) {
        case 1:
            s.quality = sl::RenderQuality::High;
            break;
        case 2:
            s.quality = sl::RenderQuality::Low;
            break;
        default:
            break;
    }
    for (size_t i = 0; i < s.keys.size(); ++i) {
        const int code = store.GetInt(settingkeys::kKeys[i]);
        // Only codes from 1 to Key::Count - 1 are cast; others become None, so a bad stored number
        // cannot turn into an invalid key.
        s.keys[i] = code > 0 && code < static_cast<int>(sl::Key::Count) ? static_cast<sl::Key>(code)
                                                                        : sl::Key::None;
    }
    return s;
}

void PlayerSettings::Write(sl::StoreBatch& b) const {
    b.SetInt(settingkeys::kMusicVolume, std::clamp(musicVolume, 0, 100));
    b.SetInt(settingkeys::kEffectsVolume, std::clamp(effectsVolume, 0, 100));
    b.SetInt(settingkeys::kControlScheme, steeringWheel ? 1 : 0);
    b.SetInt(settingkeys::kCamera, closeCamera ? 1 : 0);
    b.SetInt(settingkeys::kGhost, ghost ? 1 : 0);
    b.SetInt(settingkeys::kQuality, !quality ? 0 : (*quality == sl::RenderQuality::High ? 1 : 2));
    for (size_t i = 0; i < keys.size(); ++i)
        b.SetInt(settingkeys::kKeys[i], static_cast<int>(keys[i]));
    // Belongs in the same batch as the values, because Load ignores them without it.
    b.SetInt(settingkeys::kSaved, 1);
}

bool PlayerSettings::Save(sl::Engine& engine) const {
    return sl::Store::Of(engine).Batch([&](sl::StoreBatch& b) { Write(b); });
}

void PlayerSettings::Apply(sl::Engine& engine) const {
    // Percent to a factor, so 50 gives 0.5. Clamped here as well, since Apply may run on values
    // that never went through the store.
    SoundManager::effectsVolume = static_cast<float>(std::clamp(effectsVolume, 0, 100)) / 100.0f;
    // Without the assets object or its music source, only the music volume is skipped.
    if (GameAssets* assets = GameAssets::instance.get()) {
        if (sl::AudioSource* music = assets->musicSource()) {
            music->volume =
                kMusicBaseVolume * static_cast<float>(std::clamp(musicVolume, 0, 100)) / 100.0f;
        }
    }
    if (steeringWheel) {
        gamekit::UseSteeringWheel(engine);
    } else {
        gamekit::UseTouchButtons(engine);
    }
    // With no choice made, the current render quality is left alone.
    if (quality)
        sl::SetRenderQuality(engine, *quality);
    sl::Input& in = sl::Input::Of(engine);
    // Only the five driving keys are bound here; Restart is not among them.
    in.BindDriveKey(sl::DriveControl::Throttle, key(PlayerKey::Throttle));
    in.BindDriveKey(sl::DriveControl::Brake, key(PlayerKey::Brake));
    in.BindDriveKey(sl::DriveControl::Left, key(PlayerKey::Left));
    in.BindDriveKey(sl::DriveControl::Right, key(PlayerKey::Right));
    in.BindDriveKey(sl::DriveControl::Handbrake, key(PlayerKey::Handbrake));
}

}  // namespace game
