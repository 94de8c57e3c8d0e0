#pragma once
#include <engine/core/Component.h>

// Faces its target, world up as up, after every frame's updates.
class LookAt : public sl::Component {
  public:
    sl::Handle<sl::Object> target;
    void OnFirstFrame() override;
    void OnAfterFrame() override;
};

// Spins about its own X axis by `rotateSpeed` degrees each frame (so faster at a higher frame
// rate).
class RotateWheel : public sl::Component {
  public:
    float rotateSpeed = 0.0f;
    void OnFrame() override;
};

// Circles `rotateAround` at 1 unit a second, facing it.
class CameraRotate : public sl::Component {
  public:
    sl::Handle<sl::Object> rotateAround;
    void OnFrame() override;
};
