#include <game/BackGroundMusic.h>

#include <engine/core/Engine.h>
#include <engine/core/TypeRegistry.h>

SL_REGISTER_COMPONENT(BackGroundMusic, "BackGroundMusic") {}

void BackGroundMusic::OnFirstFrame() {
    engine().DontDestroyOnLoad(&object());
}
