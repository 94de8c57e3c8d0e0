#include <engine/input/InputSystem.h>

#include <engine/input/Input.h>

namespace sl {

InputSystem::InputSystem(Engine& engine, Input* input)
    : engine_(engine), input_(input ? *input : Input::Current()) {
    input_.Reset();
}

void InputSystem::OnFrameBegin() { input_.BeginFrame(engine_.time().unscaledDeltaTime()); }

}  // namespace sl
