#pragma once
// The motion settings shared by the mouse and keyboard camera controls: which modifier keys must
// be held, and how the six motions (yaw, pitch, roll and the three translations) turn an axis
// value into degrees or world units.
#include <engine/core/FieldCodec.h>
#include <engine/core/Transform.h>

namespace sl {
class Input;
}

namespace breakup {

struct Modifiers {
    bool leftAlt = false;
    bool leftControl = false;
    bool leftShift = false;

    // The left Alt, Control and Shift keys are held in `input` exactly as these flags say.
    bool Match(const sl::Input& input) const;
};

enum class Motion {
    yaw,
    pitch,
    roll,
    verticalTranslation,
    horizontalTranslation,
    depthTranslation
};

// Moves or turns `t` about or along its own axes by `amount` (the axis value times the
// sensitivity).
void ApplyMotion(sl::Transform& t, Motion motion, float amount);

}  // namespace breakup

template <>
struct sl::FieldCodec<breakup::Modifiers> {
    static constexpr const char* kind = "modifier keys";
    static Status Read(const Value& v, breakup::Modifiers& out, FieldContext& ctx);
    static Value Write(const breakup::Modifiers& m);
};
