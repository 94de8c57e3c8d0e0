/*
 * Drives the object's transform from two named input axes. After each frame, OnAfterFrame goes
 * through the six motion settings and passes those that are activated to ApplyMotion. The codec
 * below reads and writes one motion setting as a table, leaving the modifier keys to the Modifiers
 * codec.
 */
#include <effects/breakup/demo/KeyboardCameraControl.h>

#include <engine/core/TypeRegistry.h>
#include <engine/input/Input.h>

namespace breakup {

// Copies the two names once. OnAfterFrame reads the name fields themselves, so a later change to a
// name takes effect there but doesn't show in this list.
void KeyboardCameraControl::OnFirstFrame() {
    keyboardAxesNames = {keyboardHorizontalAxisName, keyboardVerticalAxisName};
}

void KeyboardCameraControl::OnAfterFrame() {
    const sl::Input& input = sl::Input::Of(engine());
    // Whatever isn't Horizontal reads the vertical axis. None doesn't get this far, because
    // isActivated rejects it before the axis is read.
    auto axis = [&](KeyboardAxis a) {
        return input.GetAxis(a == KeyboardAxis::Horizontal ? keyboardHorizontalAxisName
                                                           : keyboardVerticalAxisName);
    };
    using breakup::Motion;
    // The pairs refer to the member settings rather than copying them, and tie each to the motion
    // it drives.
    const std::pair<const KeyboardMotion&, Motion> entries[] = {
        {yaw, Motion::yaw},
        {pitch, Motion::pitch},
        {roll, Motion::roll},
        {verticalTranslation, Motion::verticalTranslation},
        {horizontalTranslation, Motion::horizontalTranslation},
        {depthTranslation, Motion::depthTranslation},
    };
    // Order matters: the turns come first, so a translation in the same frame moves along the
    // already turned axes. An axis value of 1 with the default sensitivity of 0.5 moves 0.5 units
    // in that frame.
    for (const auto& [setting, motion] : entries) {
        if (setting.isActivated(input)) {
            breakup::ApplyMotion(transform(), motion,
                                 axis(setting.keyboardAxis) * setting.sensitivity);
        }
    }
}

}  // namespace breakup

namespace sl {

// Changes only the settings named in the table; the others keep what out held before, such as the
// member's defaults. An unknown key is an error, so a misspelt name can't pass unnoticed.
Status FieldCodec<breakup::KeyboardCameraControl::KeyboardMotion>::Read(
    const Value& v, breakup::KeyboardCameraControl::KeyboardMotion& out, FieldContext& ctx) {
    if (!v.isTable())
        return detail::Expected("a table of activate, keyboardAxis, modifiers, sensitivity", v);
    for (auto& [key, value] : v.asTable()) {
        Status s;
        if (key == "activate") {
            s = FieldCodec<bool>::Read(value, out.activate, ctx);
        } else if (key == "keyboardAxis") {
            s = FieldCodec<breakup::KeyboardCameraControl::KeyboardAxis>::Read(
                value, out.keyboardAxis, ctx);
        } else if (key == "modifiers") {
            s = FieldCodec<breakup::Modifiers>::Read(value, out.modifiers, ctx);
        } else if (key == "sensitivity") {
            s = FieldCodec<float>::Read(value, out.sensitivity, ctx);
        } else {
            return Error{"unknown key '" + key +
                         "' (expected activate, keyboardAxis, modifiers, sensitivity)"};
        }
        // Prefixing the key at each level gives a nested path, such as "modifiers: leftAlt: ..."
        // for a bad flag.
        if (!s)
            return Error{key + ": " + s.error()};
    }
    return {};
}

Value FieldCodec<breakup::KeyboardCameraControl::KeyboardMotion>::Write(
    const breakup::KeyboardCameraControl::KeyboardMotion& m) {
    Value::Table t;
    t.emplace_back("activate", m.activate);
    t.emplace_back("keyboardAxis",
                   FieldCodec<breakup::KeyboardCameraControl::KeyboardAxis>::Write(m.keyboardAxis));
    t.emplace_back("modifiers", FieldCodec<breakup::Modifiers>::Write(m.modifiers));
    t.emplace_back("sensitivity", m.sensitivity);
    return t;
}

}  // namespace sl

SL_REGISTER_COMPONENT(breakup::KeyboardCameraControl, "KeyboardCameraControl") {
    // These numbers must match the enum's own values; None is 3, not 2.
    type.Enum<breakup::KeyboardCameraControl::KeyboardAxis>(
        {{"Horizontal", 0}, {"Vertical", 1}, {"None", 3}});
    SL_FIELD(yaw);
    SL_FIELD(pitch);
    SL_FIELD(roll);
    SL_FIELD(verticalTranslation);
    SL_FIELD(horizontalTranslation);
    SL_FIELD(depthTranslation);
    SL_FIELD(keyboardHorizontalAxisName);
    SL_FIELD(keyboardVerticalAxisName);
}
