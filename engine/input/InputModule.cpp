/*
 * Registers the Key type, then the script commands that take key names.
 */
#include <engine/input/InputModule.h>

#include <engine/input/Key.h>

namespace sl {

void AddInputCommands(Registry& registry);  // InputCommands.cpp

void RegisterInput(Registry& registry) {
    registry.Add<Key>();
    AddInputCommands(registry);
}

}  // namespace sl
