// The modules these tests use, registered once before the first test.
#include <tests/support/Registration.h>

#include <effects/breakup/BreakupModule.h>
#include <effects/breakup/demo/BreakupDemoModule.h>
#include <engine/audio/AudioModule.h>
#include <engine/automation/AutomationModule.h>
#include <engine/input/InputModule.h>
#include <engine/physics/PhysicsModule.h>
#include <engine/render/RenderModule.h>
#include <engine/ui/UiModule.h>
#include <kit/camfilter/CamFilterModule.h>

// Passes the same registry to the engine modules, the camera filter kit, the breakup effect and
// its demo, so that their types are known when the tests create objects. The calls are separated
// by semicolons, not commas, which keeps them a single macro argument.
SL_TEST_REGISTRATION(sl::RegisterAutomation(registry); sl::RegisterInput(registry);
                     sl::RegisterRender(registry); sl::RegisterUi(registry);
                     sl::RegisterAudio(registry); sl::RegisterPhysics(registry);
                     sl::RegisterCamFilter(registry); breakup::RegisterBreakup(registry);
                     breakup::RegisterBreakupDemo(registry););
