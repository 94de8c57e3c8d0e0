/*
 * Makes the vehicle kit known to an engine's registry: first its nine component types, then the
 * script commands and the car's state provider. A new component of the kit has to join the list
 * here.
 */
#include <kit/vehicle/VehicleModule.h>

#include <kit/vehicle/Autopilot.h>
#include <kit/vehicle/CarCamera.h>
#include <kit/vehicle/CarController.h>
#include <kit/vehicle/ChaseCamera.h>
#include <kit/vehicle/DriveButton.h>
#include <kit/vehicle/HumanDriver.h>
#include <kit/vehicle/OnScreenControls.h>
#include <kit/vehicle/RotatingImage.h>
#include <kit/vehicle/SteeringWheel.h>

namespace sl::vehicle {
// Defined in VehicleCommands.cpp and declared by hand, so the two signatures must stay the same.
void AddVehicleCommands(Registry& registry);
}

namespace sl {

void RegisterVehicle(Registry& registry) {
    registry.Add<sl::vehicle::Autopilot, sl::vehicle::CarCamera, sl::vehicle::CarController,
                 sl::vehicle::ChaseCamera, sl::vehicle::DriveButton, sl::vehicle::HumanDriver,
                 sl::vehicle::OnScreenControls, sl::vehicle::RotatingImage,
                 sl::vehicle::SteeringWheel>();
    vehicle::AddVehicleCommands(registry);
}

}  // namespace sl
