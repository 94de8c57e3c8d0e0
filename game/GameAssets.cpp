/*
 * Reads and writes the rows of the sound and car tables for content, and runs the registry object
 * that carries them. OnCreate settles which copy serves, publishes it through instance and reads
 * the sound flag. OnFirstFrame then applies the stored setting to the music and lays stored
 * purchases over the configured car rows. The store decides whether sound is on: CheckSoundStatus
 * rereads it at every call, so code that changes the setting has to write the store first and call
 * it afterwards.
 */
#include <game/GameAssets.h>

#include <engine/audio/AudioSource.h>
#include <engine/core/Engine.h>
#include <engine/core/TypeRegistry.h>
#include <engine/store/Store.h>
#include <game/SaveKeys.h>

namespace game {

sl::Handle<GameAssets> GameAssets::instance;
// Static, so it can be read without a registry at hand; GameManager::OnEnable picks the sound
// button's sprite from it.
bool GameAssets::isSoundOff = false;

}  // namespace game

// Table rows as content writes them: { sound = "ButtonClick", audioClip = "sounds/click.wav" } and
// { speed = 60, accel = 55, handling = 70, price = 0, isBought = true }.
template <>
struct sl::FieldCodec<game::GameAssets::SoundAudioClip> {
    static constexpr const char* kind = "sound row";
    // Overwrites only the keys that are present, so a row without audioClip keeps whatever clip
    // `out` already held. It stops at the first error, and keys read before that one stay written
    // in `out`.
    static Status Read(const Value& v, game::GameAssets::SoundAudioClip& out, FieldContext& ctx) {
        if (!v.isTable())
            return detail::Expected("a table { sound, audioClip }", v);
        for (const auto& [key, value] : v.asTable()) {
            Status s;
            if (key == "sound") {
                s = FieldCodec<game::SoundManager::Sound>::Read(value, out.sound, ctx);
            } else if (key == "audioClip") {
                s = FieldCodec<std::shared_ptr<AudioClip>>::Read(value, out.audioClip, ctx);
            } else {
                // A misspelt key is an error, because skipping it would silently leave the field
                // at its default.
                return Error{"unknown key '" + key + "' (expected sound, audioClip)"};
            }
            // The key is put in front of the codec's own message, so that the reader learns which
            // field of the row failed.
            if (!s)
                return Error{key + ": " + s.error()};
        }
        return {};
    }
    // Uses the same keys that Read accepts; a key renamed in one has to be renamed in the other,
    // or written rows no longer load.
    static Value Write(const game::GameAssets::SoundAudioClip& row) {
        Value::Table t;
        t.emplace_back("sound", FieldCodec<game::SoundManager::Sound>::Write(row.sound));
        t.emplace_back("audioClip", FieldCodec<std::shared_ptr<AudioClip>>::Write(row.audioClip));
        return t;
    }
};

template <>
struct sl::FieldCodec<game::GameAssets::CarData> {
    static constexpr const char* kind = "car row";
    // Works like the sound row's Read: { speed = 60, isBought = true } read into a fresh row
    // leaves accel, handling and price at 0.
    static Status Read(const Value& v, game::GameAssets::CarData& out, FieldContext& ctx) {
        if (!v.isTable())
            return detail::Expected("a table { speed, accel, handling, price, isBought }", v);
        for (const auto& [key, value] : v.asTable()) {
            Status s;
            if (key == "speed") {
                s = FieldCodec<int>::Read(value, out.speed, ctx);
            } else if (key == "accel") {
                s = FieldCodec<int>::Read(value, out.accel, ctx);
            } else if (key == "handling") {
                s = FieldCodec<int>::Read(value, out.handling, ctx);
            } else if (key == "price") {
                s = FieldCodec<int>::Read(value, out.price, ctx);
            } else if (key == "isBought") {
                s = FieldCodec<bool>::Read(value, out.isBought, ctx);
            } else {
                return Error{"unknown key '" + key +
                             "' (expected speed, accel, handling, price, isBought)"};
            }
            if (!s)
                return Error{key + ": " + s.error()};
        }
        return {};
    }
    static Value Write(const game::GameAssets::CarData& row) {
        Value::Table t;
        t.emplace_back("speed", row.speed);
        t.emplace_back("accel", row.accel);
        t.emplace_back("handling", row.handling);
        t.emplace_back("price", row.price);
        t.emplace_back("isBought", row.isBought);
        return t;
    }
};

SL_REGISTER_COMPONENT(game::GameAssets, "GameAssets") {
    SL_FIELD(soundAudioArray);
    SL_FIELD(carDataArray);
    type.Handler("CheckSoundStatus", &game::GameAssets::CheckSoundStatus);
    type.Handler("StartBGMusic", &game::GameAssets::StartBGMusic);
    type.Handler("StopBGMusic", &game::GameAssets::StopBGMusic);
}

namespace game {

void GameAssets::OnCreate() {
    GameAssets* serving = instance.get();
    // A registry already marked for destruction does not count as serving, so a new one can take
    // over from it. The whole object goes, not just this component, and the return comes before
    // instance or the flag is touched.
    if (serving && serving != this && !serving->destroyPending()) {
        // A later copy: the serving registry keeps its tables and its music runs on.
        engine().Destroy(&object());
        return;
    }
    instance = this;
    engine().DontDestroyOnLoad(&object());
    // The scene's own set-up (the sound button) may look at the flag before the first frame
    // applies the setting to the music.
    isSoundOff = sl::Store::Of(engine()).GetInt(savekeys::kSound) == 1;
}

void GameAssets::OnFirstFrame() {
    // A copy that lost in OnCreate must not start music or read purchases, should it still get a
    // first frame.
    if (instance.get() != this)
        return;
    CheckSoundStatus();
    sl::Store& store = sl::Store::Of(engine());
    // The save key is built from the row's index, so reordering carDataArray would hand a stored
    // purchase to a different car.
    for (size_t i = 0; i < carDataArray.size(); ++i) {
        // Only ever sets the flag: a car configured as owned stays owned.
        if (store.GetInt(savekeys::CarBought(static_cast<int>(i))) == 1)
            carDataArray[i].isBought = true;
    }
}

// Only a stored 1 silences the music; any other value starts it. The flag is set along with the
// music, so the two agree on return.
void GameAssets::CheckSoundStatus() {
    if (sl::Store::Of(engine()).GetInt(savekeys::kSound) == 1) {
        StopBGMusic();
        isSoundOff = true;
    } else {
        StartBGMusic();
        isSoundOff = false;
    }
}

// Looked up on each call instead of being cached, so StartBGMusic and StopBGMusic simply do
// nothing on an object without a source.
sl::AudioSource* GameAssets::musicSource() const {
    return object().GetComponent<sl::AudioSource>();
}

void GameAssets::StartBGMusic() {
    if (sl::AudioSource* music = musicSource())
        music->Play();
}

void GameAssets::StopBGMusic() {
    if (sl::AudioSource* music = musicSource())
        music->Stop();
}

}  // namespace game
