// The modules these tests use, registered once before the first test.
#include <tests/support/Registration.h>

#include <engine/automation/AutomationModule.h>
#include <engine/input/InputModule.h>
#include <engine/render/RenderModule.h>

SL_TEST_REGISTRATION(sl::RegisterAutomation(registry); sl::RegisterInput(registry);
                     sl::RegisterRender(registry););
