#pragma once
// Starts each input frame (see Input.h). It adds itself to the engine when made and leaves when
// destroyed; make it before every other system, so that the state is ready when the rest of the
// frame begins:
//   sl::InputSystem input(engine);
#include <engine/core/Engine.h>

namespace sl {

class Input;

class InputSystem : public EngineSystem {
  public:
    // Feeds the engine's input state (Input::Of), or `input` when given, and resets it.
    explicit InputSystem(Engine& engine, Input* input = nullptr);
    ~InputSystem() override;
    InputSystem(const InputSystem&) = delete;
    InputSystem& operator=(const InputSystem&) = delete;
    SystemPhase phase() const override { return SystemPhase::Input; }
    void OnFrameBegin() override;

  private:
    Engine& engine_;
    Input& input_;
};

}  // namespace sl
