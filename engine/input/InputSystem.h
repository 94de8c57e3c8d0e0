#pragma once
// Starts each input frame (see Input.h). Add it before every other system so that the state is
// ready when the rest of the frame begins:
//   sl::InputSystem input(engine); engine.AddSystem(&input);
#include <engine/core/Engine.h>

namespace sl {

class Input;

class InputSystem : public EngineSystem {
public:
    // Resets the shared input state, so a new engine starts with nothing held.
    explicit InputSystem(Engine& engine, Input* input = nullptr);
    void OnFrameBegin() override;

private:
    Engine& engine_;
    Input& input_;
};

}  // namespace sl
