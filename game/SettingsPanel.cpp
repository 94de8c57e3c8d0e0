/*
 * Edits a working copy of the player's settings, settings_, and mirrors it in the labels. A button
 * handler changes one value and calls Changed, which saves, applies and redraws. Rebinding takes
 * two steps: Rebind stores the waiting control in listening_, and OnFrame later picks up the key.
 * OnEnable and Reload replace the working copy with the saved values.
 */
#include <game/SettingsPanel.h>

#include <algorithm>
#include <string>

#include <engine/core/Log.h>
#include <engine/core/Object.h>
#include <engine/core/TypeRegistry.h>
#include <engine/input/Input.h>
#include <engine/ui/Text.h>
#include <game/RaceClock.h>
#include <game/SoundManager.h>

SL_REGISTER_COMPONENT(game::SettingsPanel, "SettingsPanel") {
    SL_FIELD(musicValue);
    SL_FIELD(effectsValue);
    SL_FIELD(schemeValue);
    SL_FIELD(cameraValue);
    SL_FIELD(ghostValue);
    SL_FIELD(qualityValue);
    SL_FIELD(keyValues);
    SL_FIELD(volumeStep);
    type.Handler("MusicDown", &game::SettingsPanel::MusicDown);
    type.Handler("MusicUp", &game::SettingsPanel::MusicUp);
    type.Handler("EffectsDown", &game::SettingsPanel::EffectsDown);
    type.Handler("EffectsUp", &game::SettingsPanel::EffectsUp);
    type.Handler("ToggleScheme", &game::SettingsPanel::ToggleScheme);
    type.Handler("ToggleCamera", &game::SettingsPanel::ToggleCamera);
    type.Handler("ToggleGhost", &game::SettingsPanel::ToggleGhost);
    type.Handler("ToggleQuality", &game::SettingsPanel::ToggleQuality);
    type.Handler("Rebind", &game::SettingsPanel::Rebind);
    type.Handler("ResetKeys", &game::SettingsPanel::ResetKeys);
}

namespace game {

namespace {

void Click(sl::Engine& engine) {
    SoundManager::PlaySound(engine, SoundManager::Sound::ButtonClick);
}

// Does nothing for an unset label, a destroyed object or one without a Text, so a panel may leave
// out rows. Equal text is not written again, which lets Show refresh all labels after any change.
void SetText(const sl::Handle<sl::Object>& holder, const std::string& text) {
    sl::Object* o = holder.get();
    auto* t = o ? o->GetComponent<sl::ui::Text>() : nullptr;
    if (t && t->text != text)
        t->text = text;
}

// The default keys of each control, shown beside the player's own.
const char* kDefaults[] = {"W / Up", "S / Down", "A / Left", "D / Right", "Space", "R"};

}  // namespace

// A panel closed while waiting for a key reopens with no row listening. The reset precedes Reload,
// whose Show would otherwise draw the prompt again.
void SettingsPanel::OnEnable() {
    // The saved values, whenever the panel comes up (the other scene's panel may have changed
    // them).
    listening_ = -1;
    Reload();
}

void SettingsPanel::Reload() {
    settings_ = PlayerSettings::Load(engine());
    Show();
}

// A failed save is logged and the settings are applied all the same, so the player's choice still
// takes effect; settings_ keeps it until the next Reload.
void SettingsPanel::Changed() {
    if (!settings_.Save(engine()))
        sl::LogError("GAME: the settings could not be saved");
    settings_.Apply(engine());
    // There may be no race clock to tell, hence the null check.
    if (RaceClock* clock = RaceClock::instance.get())
        clock->ApplySettings(settings_);
    Show();
}

void SettingsPanel::Show() {
    SetText(musicValue, std::to_string(settings_.musicVolume) + " %");
    SetText(effectsValue, std::to_string(settings_.effectsVolume) + " %");
    SetText(schemeValue, settings_.steeringWheel ? "Wheel" : "Buttons");
    SetText(cameraValue, settings_.closeCamera ? "Close" : "Chase");
    SetText(ghostValue, settings_.ghost ? "On" : "Off");
    const sl::RenderQuality quality =
        settings_.quality.value_or(sl::CurrentRenderQuality(engine()));
    SetText(qualityValue, quality == sl::RenderQuality::High ? "High" : "Low");
    // Bounded by both lists, so a panel with fewer labels than controls works. kDefaults is read
    // with the same index and needs an entry, in the same order, for every control that has a
    // label.
    for (size_t i = 0; i < keyValues.size() && i < settings_.keys.size(); ++i) {
        std::string text;
        if (listening_ == static_cast<int>(i)) {
            text = "press a key...";
        } else {
            text = kDefaults[i];
            if (settings_.keys[i] != sl::Key::None)
                text += " + " + std::string(sl::KeyName(settings_.keys[i]));
        }
        SetText(keyValues[i], text);
    }
}

// The volume stays within 0 to 100 whatever volumeStep is: with a step of 10, 5 goes down to 0,
// and 95 goes up to 100.
void SettingsPanel::MusicDown() {
    Click(engine());
    settings_.musicVolume = std::max(0, settings_.musicVolume - volumeStep);
    Changed();
}
void SettingsPanel::MusicUp() {
    Click(engine());
    settings_.musicVolume = std::min(100, settings_.musicVolume + volumeStep);
    Changed();
}
void SettingsPanel::EffectsDown() {
    settings_.effectsVolume = std::max(0, settings_.effectsVolume - volumeStep);
    Changed();
    Click(engine());  // at the new volume, so the player hears it
}
void SettingsPanel::EffectsUp() {
    settings_.effectsVolume = std::min(100, settings_.effectsVolume + volumeStep);
    Changed();
    Click(engine());
}
void SettingsPanel::ToggleScheme() {
    Click(engine());
    settings_.steeringWheel = !settings_.steeringWheel;
    Changed();
}
void SettingsPanel::ToggleCamera() {
    Click(engine());
    settings_.closeCamera = !settings_.closeCamera;
    Changed();
}
void SettingsPanel::ToggleGhost() {
    Click(engine());
    settings_.ghost = !settings_.ghost;
    Changed();
}

void SettingsPanel::ToggleQuality() {
    Click(engine());
    // With no choice made yet, the toggle starts from the quality in use, the one the label shows,
    // so the first press already switches. From then on settings_.quality holds a value.
    const sl::RenderQuality now = settings_.quality.value_or(sl::CurrentRenderQuality(engine()));
    settings_.quality =
        now == sl::RenderQuality::High ? sl::RenderQuality::Low : sl::RenderQuality::High;
    Changed();
}

// Only marks the control as waiting; nothing is saved until a key arrives. Pressing another row
// meanwhile moves the wait there. The range check matters because OnFrame uses listening_ as an
// index into settings_.keys.
void SettingsPanel::Rebind(int playerKey) {
    Click(engine());
    if (playerKey < 0 || playerKey >= static_cast<int>(PlayerKey::Count))
        return;
    listening_ = playerKey;
    Show();
}

void SettingsPanel::ResetKeys() {
    Click(engine());
    settings_.keys = {};
    // Also ends a pending rebind, or the next key pressed would be bound right after the reset.
    listening_ = -1;
    Changed();
}

void SettingsPanel::OnFrame() {
    if (listening_ < 0)
        return;
    const sl::Input& in = sl::Input::Of(engine());
    // Tested before the scan, which would otherwise take Escape as the new key.
    if (in.GetKeyDown(sl::Key::Escape)) {
        listening_ = -1;
        Show();
        return;
    }
    // Starts at 1 to pass over the zero value. If several keys go down in the same frame, the
    // lowest in the enum's order wins.
    for (int k = 1; k < static_cast<int>(sl::Key::Count); ++k) {
        const sl::Key key = static_cast<sl::Key>(k);
        if (!in.GetKeyDown(key))
            continue;
        // One control per key: taken from another control, it moves here.
        for (sl::Key& other : settings_.keys) {
            if (other == key)
                other = sl::Key::None;
        }
        // Set after the loop above, which would otherwise clear it again. If control 0 has J and
        // control 2 is listening, pressing J empties 0 and then gives J to 2.
        settings_.keys[static_cast<size_t>(listening_)] = key;
        // Cleared before Changed, because Show would still print the prompt in this row.
        listening_ = -1;
        Changed();
        return;
    }
}

}  // namespace game
