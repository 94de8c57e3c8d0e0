/*
 * Registers the automation module by passing the registry to AddCoreCommands.
 */
#include <engine/automation/AutomationModule.h>

namespace sl {

void AddCoreCommands(Registry& registry);  // CoreCommands.cpp

void RegisterAutomation(Registry& registry) {
    AddCoreCommands(registry);
}

}  // namespace sl
