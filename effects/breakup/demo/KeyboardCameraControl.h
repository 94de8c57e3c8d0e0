#pragma once
// Moves and turns its own object (a camera) with the keyboard axes: each motion follows its axis
// while exactly its modifier keys are held. Runs after every per-frame call.
#include <string>
#include <vector>

#include <engine/core/Component.h>

#include <effects/breakup/demo/CameraMotion.h>

namespace breakup {

class KeyboardCameraControl : public sl::Component {
  public:
    enum class KeyboardAxis { Horizontal = 0, Vertical = 1, None = 3 };

    struct KeyboardMotion {
        bool activate = false;
        KeyboardAxis keyboardAxis = KeyboardAxis::None;
        breakup::Modifiers modifiers;
        float sensitivity = 0.0f;
        bool isActivated(const sl::Input& input) const {
            return activate && keyboardAxis != KeyboardAxis::None && modifiers.Match(input);
        }
    };

    KeyboardMotion yaw{false, KeyboardAxis::Horizontal, {true, false, false}, 1.0f};
    KeyboardMotion pitch{false, KeyboardAxis::Vertical, {true, false, false}, 1.0f};
    KeyboardMotion roll{false, KeyboardAxis::Horizontal, {true, true, false}, 1.0f};
    KeyboardMotion verticalTranslation{false, KeyboardAxis::Vertical, {false, true, false}, 0.5f};
    KeyboardMotion horizontalTranslation{false, KeyboardAxis::Horizontal, {}, 0.5f};
    KeyboardMotion depthTranslation{false, KeyboardAxis::Vertical, {}, 0.5f};

    std::string keyboardHorizontalAxisName = "Horizontal";
    std::string keyboardVerticalAxisName = "Vertical";
    std::vector<std::string> keyboardAxesNames;  // built on the first frame: horizontal, vertical

    void OnFirstFrame() override;
    void OnAfterFrame() override;
};

}  // namespace breakup

template <>
struct sl::FieldCodec<breakup::KeyboardCameraControl::KeyboardMotion> {
    static constexpr const char* kind = "keyboard motion";
    static Status Read(const Value& v, breakup::KeyboardCameraControl::KeyboardMotion& out,
                       FieldContext& ctx);
    static Value Write(const breakup::KeyboardCameraControl::KeyboardMotion& m);
};
