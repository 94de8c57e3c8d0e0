/*
 * Shared groundwork of the mouse and keyboard camera controls. A control asks Match whether the
 * held keys fit a motion, then passes axis value times sensitivity to ApplyMotion, which changes
 * the transform at once. The codec at the end converts the modifier flags to and from a settings
 * table.
 */
#include <effects/breakup/demo/CameraMotion.h>

#include <glm/gtc/quaternion.hpp>

#include <engine/input/Input.h>

namespace breakup {

// Compares for equality, so an extra key also fails: with leftAlt alone set, holding Alt and Shift
// together is no match. With no flag set, all three keys must be up.
bool Modifiers::Match(const sl::Input& input) const {
    return input.GetKey(sl::Key::LeftAlt) == leftAlt &&
           input.GetKey(sl::Key::LeftControl) == leftControl &&
           input.GetKey(sl::Key::LeftShift) == leftShift;
}

void ApplyMotion(sl::Transform& t, Motion motion, float amount) {
    auto turn = [&](glm::vec3 axis, float degrees) {
        t.RotateLocal(glm::angleAxis(glm::radians(degrees), axis));
    };
    // The axis is turned by the object's rotation first, so the step follows the way it faces:
    // after a yaw of 90 degrees, {0, 0, 1} becomes {1, 0, 0}.
    auto move = [&](glm::vec3 axis, float units) { t.Translate(t.rotation() * axis * units); };
    switch (motion) {
        case Motion::yaw:
            turn({0, 1, 0}, amount);
            break;
        // Pitch is negated: an amount of 10 turns by -10 degrees about local x.
        case Motion::pitch:
            turn({1, 0, 0}, -amount);
            break;
        case Motion::roll:
            turn({0, 0, 1}, amount);
            break;
        case Motion::verticalTranslation:
            move({0, 1, 0}, amount);
            break;
        case Motion::horizontalTranslation:
            move({1, 0, 0}, amount);
            break;
        case Motion::depthTranslation:
            move({0, 0, 1}, amount);
            break;
    }
}

}  // namespace breakup

namespace sl {

// Flags whose keys are absent keep the value already in out. Reading stops at the first bad key,
// with earlier ones already stored.
Status FieldCodec<breakup::Modifiers>::Read(const Value& v, breakup::Modifiers& out,
                                            FieldContext& ctx) {
    if (!v.isTable())
        return detail::Expected("a table of leftAlt, leftControl, leftShift", v);
    for (auto& [key, value] : v.asTable()) {
        bool* flag = key == "leftAlt"       ? &out.leftAlt
                     : key == "leftControl" ? &out.leftControl
                     : key == "leftShift"   ? &out.leftShift
                                            : nullptr;
        if (!flag)
            return Error{"unknown modifier '" + key +
                         "' (expected leftAlt, leftControl or leftShift)"};
        if (Status s = FieldCodec<bool>::Read(value, *flag, ctx); !s)
            return Error{key + ": " + s.error()};
    }
    return {};
}

Value FieldCodec<breakup::Modifiers>::Write(const breakup::Modifiers& m) {
    Value::Table t;
    t.emplace_back("leftAlt", m.leftAlt);
    t.emplace_back("leftControl", m.leftControl);
    t.emplace_back("leftShift", m.leftShift);
    return t;
}

}  // namespace sl
