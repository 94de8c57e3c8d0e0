/*
 * Drives the object's transform from the mouse. After each frame, OnAfterFrame reads the two
 * movement axes, applies the six button-held motions whose settings are activated, then the wheel.
 * The codecs below convert the button and wheel settings to and from tables, sharing ReadTable for
 * the walk over the keys.
 */
#include <effects/breakup/demo/MouseCameraControl.h>

#include <engine/core/Engine.h>
#include <engine/core/TypeRegistry.h>
#include <engine/input/Input.h>

namespace breakup {

// None is ruled out before the cast, so its value 3 is not passed on as a button number. The
// modifiers must match exactly: by default yaw and pitch share the right button, but pitch also
// needs left Control and yaw needs it up, so the two don't run together.
bool MouseCameraControl::MouseMotion::isActivated(const sl::Input& input) const {
    if (!activate || mouseButton == MouseButton::None)
        return false;
    return input.GetMouseButton(static_cast<int>(mouseButton)) && modifiers.Match(input);
}

void MouseCameraControl::OnAfterFrame() {
    const sl::Input& input = sl::Input::Of(engine());
    float x = input.GetAxis(mouseHorizontalAxisName);
    float y = input.GetAxis(mouseVerticalAxisName);
    using breakup::Motion;
    // Refers to the member setting rather than copying it; the entries live just for this call.
    struct Entry {
        const MouseMotion& setting;
        Motion motion;
        float axis;
    };
    const Entry entries[] = {
        {yaw, Motion::yaw, x},
        {pitch, Motion::pitch, y},
        {roll, Motion::roll, x},
        {verticalTranslation, Motion::verticalTranslation, y},
        {horizontalTranslation, Motion::horizontalTranslation, x},
        {depthTranslation, Motion::depthTranslation, y},
    };
    // Several motions can apply in one frame: with the default buttons, and both switched on, a
    // middle drag moves vertically and horizontally at once. Turns are listed before translations,
    // so the translations follow the new rotation.
    for (const Entry& e : entries) {
        if (e.setting.isActivated(input))
            breakup::ApplyMotion(transform(), e.motion, e.axis * e.setting.sensitivity);
    }
    // The wheel needs no button, and its step adds to any depth movement made above. An axis value
    // of 0.1 with the default sensitivity of 2 moves 0.2 units along local z.
    if (scroll.isActivated(input)) {
        breakup::ApplyMotion(transform(), Motion::depthTranslation,
                             input.GetAxis(scrollAxisName) * scroll.sensitivity);
    }
}

}  // namespace breakup

namespace sl {

namespace {
// Checks that v is a table, then gives each entry to readKey, which stores the value or returns an
// error. The first error ends the walk and is returned as it is; entries already handled stay
// stored. An empty table succeeds and changes nothing.
template <class Fn>
Status ReadTable(const Value& v, const char* what, Fn&& readKey) {
    if (!v.isTable())
        return detail::Expected(what, v);
    for (auto& [key, value] : v.asTable()) {
        if (Status s = readKey(key, value); !s)
            return s;
    }
    return {};
}
}  // namespace

// Keys that are absent leave their fields in out alone, so a table can override a single default.
Status FieldCodec<breakup::MouseCameraControl::MouseMotion>::Read(
    const Value& v, breakup::MouseCameraControl::MouseMotion& out, FieldContext& ctx) {
    return ReadTable(v, "a table of activate, mouseButton, modifiers, sensitivity",
                     [&](const std::string& key, const Value& value) -> Status {
                         if (key == "activate")
                             return FieldCodec<bool>::Read(value, out.activate, ctx);
                         if (key == "mouseButton")
                             return FieldCodec<breakup::MouseCameraControl::MouseButton>::Read(
                                 value, out.mouseButton, ctx);
                         if (key == "modifiers")
                             return FieldCodec<breakup::Modifiers>::Read(value, out.modifiers, ctx);
                         if (key == "sensitivity")
                             return FieldCodec<float>::Read(value, out.sensitivity, ctx);
                         return Error{"unknown key '" + key +
                                      "' (expected activate, mouseButton, modifiers, sensitivity)"};
                     });
}

// Writes the same four keys that Read accepts, so the result can be read back; a key added to one
// must be added to the other.
Value FieldCodec<breakup::MouseCameraControl::MouseMotion>::Write(
    const breakup::MouseCameraControl::MouseMotion& m) {
    Value::Table t;
    t.emplace_back("activate", m.activate);
    t.emplace_back("mouseButton",
                   FieldCodec<breakup::MouseCameraControl::MouseButton>::Write(m.mouseButton));
    t.emplace_back("modifiers", FieldCodec<breakup::Modifiers>::Write(m.modifiers));
    t.emplace_back("sensitivity", m.sensitivity);
    return t;
}

// Has no mouseButton key: giving one here is reported as unknown rather than ignored.
Status FieldCodec<breakup::MouseCameraControl::ScrollMotion>::Read(
    const Value& v, breakup::MouseCameraControl::ScrollMotion& out, FieldContext& ctx) {
    return ReadTable(
        v, "a table of activate, modifiers, sensitivity",
        [&](const std::string& key, const Value& value) -> Status {
            if (key == "activate")
                return FieldCodec<bool>::Read(value, out.activate, ctx);
            if (key == "modifiers")
                return FieldCodec<breakup::Modifiers>::Read(value, out.modifiers, ctx);
            if (key == "sensitivity")
                return FieldCodec<float>::Read(value, out.sensitivity, ctx);
            return Error{"unknown key '" + key + "' (expected activate, modifiers, sensitivity)"};
        });
}

Value FieldCodec<breakup::MouseCameraControl::ScrollMotion>::Write(
    const breakup::MouseCameraControl::ScrollMotion& m) {
    Value::Table t;
    t.emplace_back("activate", m.activate);
    t.emplace_back("modifiers", FieldCodec<breakup::Modifiers>::Write(m.modifiers));
    t.emplace_back("sensitivity", m.sensitivity);
    return t;
}

}  // namespace sl

SL_REGISTER_COMPONENT(breakup::MouseCameraControl, "MouseCameraControl") {
    // The numbers must stay equal to the enum's values, since isActivated casts the same values to
    // button numbers.
    type.Enum<breakup::MouseCameraControl::MouseButton>(
        {{"Left", 0}, {"Right", 1}, {"Middle", 2}, {"None", 3}});
    SL_FIELD(yaw);
    SL_FIELD(pitch);
    SL_FIELD(roll);
    SL_FIELD(verticalTranslation);
    SL_FIELD(horizontalTranslation);
    SL_FIELD(depthTranslation);
    SL_FIELD(scroll);
    SL_FIELD(mouseHorizontalAxisName);
    SL_FIELD(mouseVerticalAxisName);
    SL_FIELD(scrollAxisName);
}
