/*
 * Ties one Input to the engine's frame: construction resets it and joins the engine's systems,
 * each frame begin advances it by unscaled time, and destruction leaves the engine, which must
 * therefore outlive this object.
 */
#include <engine/input/InputSystem.h>

#include <engine/input/Input.h>

namespace sl {

InputSystem::InputSystem(Engine& engine, Input* input)
    : engine_(engine), input_(input ? *input : Input::Of(engine)) {
    input_.Reset();
    engine_.AddSystem(this);
}

InputSystem::~InputSystem() {
    engine_.RemoveSystem(this);
}

void InputSystem::OnFrameBegin() {
    input_.BeginFrame(engine_.time().unscaledDeltaTime());
}

}  // namespace sl
