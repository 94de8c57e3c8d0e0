// Script commands that drive the player's car, and its part of "dump engine".
#include <cstdio>
#include <string>

#include <engine/automation/ScriptDriver.h>
#include <engine/core/Engine.h>
#include <engine/core/Object.h>
#include <engine/physics/Rigidbody.h>
#include <kit/vehicle/Autopilot.h>
#include <kit/vehicle/CarController.h>

namespace sl::vehicle {
namespace {

// Turns a null player car into an error, so the commands below share one message and can use the
// pointer without a check of their own.
Result<CarController*> PlayerCar(Engine& engine) {
    CarController* car = CarController::Player(engine);
    if (!car)
        return Error{"there is no active car (no CarController in the scene)"};
    return car;
}

// Three decimals, so 12.34567 becomes "12.346". snprintf stops at the end of the buffer, so a huge
// number is cut short rather than written past it.
std::string Fixed(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.3f", static_cast<double>(v));
    return buf;
}

// The "car" part of the engine's state. Having no car is a normal state here, so it gives an empty
// Value where the commands give an error.
Value CarState(Engine& engine) {
    CarController* car = CarController::Player(engine);
    if (!car)
        return Value{};
    Value::Table t;
    glm::vec3 p = car->object().transform().position();
    t.emplace_back("object", Value(car->object().Path()));
    t.emplace_back("position", Value(Value::List{Value(p.x), Value(p.y), Value(p.z)}));
    t.emplace_back("speed", Value(car->speed()));
    t.emplace_back("groundedWheels", Value(car->groundedWheels()));
    t.emplace_back("airborne", Value(car->airborne()));
    t.emplace_back("controllerEnabled", Value(car->enabled()));
    // False covers three cases: no Autopilot on the car, one that is switched off, and one whose
    // object is inactive.
    auto* pilot = car->object().GetComponent<Autopilot>();
    t.emplace_back("autopilot", Value(pilot && pilot->isActiveAndEnabled()));
    return t;
}

}  // namespace

// Adds the state provider and the three commands. The commands look up the player's car on each
// call and keep no pointer to it, so they follow a change of scene or car.
void AddVehicleCommands(Registry& registry) {
    ScriptCommands& commands = ScriptCommands::Of(registry);
    registry.Check(commands.AddStateProvider("car", &CarState));
    SL_SCRIPT_COMMAND("car-drive", "car-drive THROTTLE STEER BRAKE SECONDS",
                      "holds throttle (-1..1), steering (-1..1) and brake (0..1) on the player's "
                      "car for SECONDS of game "
                      "time, then lets go; the script waits until then",
                      [](ScriptCall& c) -> Status {
                          auto car = PlayerCar(c.engine());
                          if (!car)
                              return Error{car.error()};
                          if (c.count() < 4)
                              return Error{"usage: car-drive THROTTLE STEER BRAKE SECONDS"};
                          // All four numbers are read before the car is touched, so a bad argument
                          // leaves it as it was.
                          float v[4];
                          for (size_t i = 0; i < 4; ++i) {
                              auto d = c.Number(i);
                              if (!d)
                                  return Error{d.error()};
                              v[i] = static_cast<float>(d.value());
                          }
                          // Written as a negation so that NaN is refused too: NaN >= 0 is false,
                          // while a plain v[3] < 0 test would let it through.
                          if (!(v[3] >= 0.0f))
                              return Error{"SECONDS must be 0 or more"};
                          CarController* controller = car.value();
                          controller->DriveFor(CarInput{v[0], v[1], v[2], false}, v[3]);
                          // The wait outlasts this call and the car may be destroyed meanwhile, so
                          // the lambda holds a handle, not the raw pointer; an empty handle ends
                          // the wait. The limit grows with the request: 3 seconds of driving allow
                          // 60 + 20 * 3 = 120.
                          Handle<CarController> held(controller);
                          // Game time may run slow (slow-motion zones) or stop (pause); allow for
                          // plenty of real time.
                          c.WaitUntil([held] { return !held || !held->driving(); },
                                      60.0 + 20.0 * v[3], "car-drive to end");
                          return {};
                      });

    SL_SCRIPT_COMMAND(
        "car-autopilot", "car-autopilot on|off",
        "switches the player's car's autopilot (an Autopilot component)",
        [](ScriptCall& c) -> Status {
            auto car = PlayerCar(c.engine());
            if (!car)
                return Error{car.error()};
            auto* pilot = car.value()->object().GetComponent<Autopilot>();
            if (!pilot)
                return Error{"the car '" + car.value()->object().Path() + "' has no Autopilot"};
            // Only the exact words pass, and they are checked before the pilot is changed, so a
            // misspelt word does not switch it off.
            const std::string& how = c.Arg(0);
            if (how != "on" && how != "off")
                return Error{"expected on or off"};
            // Restart follows the enabling, so the pilot starts afresh each time it is told "on",
            // even when it was on already. Switching it off does not restart it.
            pilot->SetEnabled(how == "on");
            if (how == "on")
                pilot->Restart();
            return {};
        });

    SL_SCRIPT_COMMAND(
        "car-state", "car-state", "prints the player's car: position, speed, wheels on the ground",
        [](ScriptCall& c) -> Status {
            auto car = PlayerCar(c.engine());
            if (!car)
                return Error{car.error()};
            CarController* k = car.value();
            glm::vec3 p = k->object().transform().position();
            // The JSON is put together by hand, so the path goes through JsonQuote to escape any
            // quotes or backslashes in object names.
            c.Print("{\"car\":" + JsonQuote(k->object().Path()) + ",\"position\":[" + Fixed(p.x) +
                    "," + Fixed(p.y) + "," + Fixed(p.z) + "],\"speed\":" + Fixed(k->speed()) +
                    ",\"groundedWheels\":" + std::to_string(k->groundedWheels()) +
                    ",\"controllerEnabled\":" + (k->enabled() ? "true" : "false") + "}");
            return {};
        });
}

}  // namespace sl::vehicle
