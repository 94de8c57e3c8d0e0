#pragma once
// Moves and turns its own object (a camera) with the mouse: each motion is active while its
// button is held with exactly its modifier keys; horizontal mouse movement drives yaw, roll and
// horizontal translation, vertical movement pitch, vertical and depth translation; the wheel
// moves along the view. Runs after every per-frame call.
#include <string>

#include <engine/core/Component.h>

#include <effects/breakup/demo/CameraMotion.h>

namespace breakup {

class MouseCameraControl : public sl::Component {
  public:
    enum class MouseButton { Left = 0, Right = 1, Middle = 2, None = 3 };

    struct MouseMotion {
        bool activate = false;
        MouseButton mouseButton = MouseButton::None;
        breakup::Modifiers modifiers;
        float sensitivity = 0.0f;
        bool isActivated(const sl::Input& input) const;
    };
    struct ScrollMotion {
        bool activate = false;
        breakup::Modifiers modifiers;
        float sensitivity = 0.0f;
        bool isActivated(const sl::Input& input) const {
            return activate && modifiers.Match(input);
        }
    };

    MouseMotion yaw{false, MouseButton::Right, {}, 10.0f};
    MouseMotion pitch{false, MouseButton::Right, {false, true, false}, 10.0f};
    MouseMotion roll{false, MouseButton::Left, {}, 0.0f};
    MouseMotion verticalTranslation{false, MouseButton::Middle, {}, 2.0f};
    MouseMotion horizontalTranslation{false, MouseButton::Middle, {}, 2.0f};
    MouseMotion depthTranslation{false, MouseButton::Left, {}, 2.0f};
    ScrollMotion scroll{false, {}, 2.0f};

    std::string mouseHorizontalAxisName = "Mouse X";
    std::string mouseVerticalAxisName = "Mouse Y";
    std::string scrollAxisName = "Mouse ScrollWheel";

    void OnAfterFrame() override;
};

}  // namespace breakup

template <>
struct sl::FieldCodec<breakup::MouseCameraControl::MouseMotion> {
    static constexpr const char* kind = "mouse motion";
    static Status Read(const Value& v, breakup::MouseCameraControl::MouseMotion& out,
                       FieldContext& ctx);
    static Value Write(const breakup::MouseCameraControl::MouseMotion& m);
};

template <>
struct sl::FieldCodec<breakup::MouseCameraControl::ScrollMotion> {
    static constexpr const char* kind = "scroll motion";
    static Status Read(const Value& v, breakup::MouseCameraControl::ScrollMotion& out,
                       FieldContext& ctx);
    static Value Write(const breakup::MouseCameraControl::ScrollMotion& m);
};
