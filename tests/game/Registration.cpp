// The modules these tests use, registered once before the first test.
#include <tests/support/Registration.h>

#include <ads/AdsModule.h>
#include <engine/audio/AudioModule.h>
#include <engine/automation/AutomationModule.h>
#include <engine/input/InputModule.h>
#include <engine/physics/PhysicsModule.h>
#include <engine/render/RenderModule.h>
#include <engine/ui/UiModule.h>
#include <game/GameModule.h>
#include <kit/adsdk/AdSdkModule.h>
#include <kit/vehicle/VehicleModule.h>
#include <props/PropsModule.h>

// Passes a block of register calls to the test support, which runs them against one shared
// registry: engine modules first, then the vehicle and ad kits, then the ads, game and props
// modules. A test needing a further module needs its call and include added here.
SL_TEST_REGISTRATION(sl::RegisterAutomation(registry); sl::RegisterInput(registry);
                     sl::RegisterRender(registry); sl::RegisterUi(registry);
                     sl::RegisterAudio(registry); sl::RegisterPhysics(registry);
                     sl::RegisterVehicle(registry); sl::RegisterAdSdk(registry);
                     RegisterAds(registry); game::RegisterGame(registry); RegisterProps(registry););
