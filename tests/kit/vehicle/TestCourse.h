#pragma once
// A car and a stunt course built in code for the vehicle tests: a run-up, a kicker ramp, an
// 16 m gap, a landing ramp, a bend and a finish trigger.
#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>

#include <engine/physics/BoxCollider.h>
#include <kit/vehicle/Autopilot.h>
#include <kit/vehicle/CarController.h>
#include <tests/engine/physics/PhysicsWorld.h>

namespace sl::test {

using vehicle::Autopilot;
using vehicle::CarController;
using vehicle::CarSettings;
using vehicle::Waypoint;

struct TestCar {
    Object* object = nullptr;
    CarController* controller = nullptr;
    std::vector<Object*> wheels;

    Rigidbody* body() const { return controller->body(); }
    glm::vec3 position() const { return object->transform().position(); }
    float upY() const { return object->transform().up().y; }
};

// A 1.8 x 0.6 x 4.2 m body with four wheel objects; its tuning is set before it comes to life.
inline TestCar BuildCar(PhysicsWorld& world, const CarSettings& settings, const glm::vec3& position,
                        float yawRadians = 0.0f, const std::string& name = "Car") {
    Engine& e = world.engine();
    TestCar car;
    e.BeginObjectBatch();
    car.object = e.CreateObject(name);
    car.object->SetTag("Player");
    car.object->transform().SetPositionAndRotation(position,
                                                   glm::angleAxis(yawRadians, glm::vec3(0, 1, 0)));
    auto* chassis = car.object->AddComponent<BoxCollider>();
    chassis->size = {1.8f, 0.6f, 4.2f};
    chassis->center = {0.0f, 0.1f, 0.0f};
    car.object->AddComponent<Rigidbody>();
    const char* names[] = {"WheelFL", "WheelFR", "WheelRL", "WheelRR"};
    const glm::vec3 at[] = {
        {-0.8f, -0.2f, 1.3f}, {0.8f, -0.2f, 1.3f}, {-0.8f, -0.2f, -1.3f}, {0.8f, -0.2f, -1.3f}};
    car.controller = car.object->AddComponent<CarController>();
    car.controller->settings = settings;
    car.controller->playerInput = false;
    for (int i = 0; i < 4; ++i) {
        Object* w = e.CreateObject(names[i], car.object);
        w->transform().SetLocalPosition(at[i]);
        car.wheels.push_back(w);
        car.controller->wheels.push_back(w);
    }
    e.EndObjectBatch();
    return car;
}

struct Course {
    Object* finish = nullptr;
    ContactLog* finishLog = nullptr;
    std::vector<Waypoint> route;
    glm::vec3 start{0.0f, 0.6f, -40.0f};
};

// A box whose top face runs from (0, y0, z0) to (0, y1, z1), 0.8 m thick, banked by `bank` rad
// (positive: the left side higher).
inline Object* Slope(PhysicsWorld& world, const std::string& name, float z0, float y0, float z1,
                     float y1, float width, float bank = 0.0f) {
    float length = std::hypot(z1 - z0, y1 - y0);
    float pitch = std::atan2(y1 - y0, z1 - z0);
    glm::quat rot =
        glm::angleAxis(-pitch, glm::vec3(1, 0, 0)) * glm::angleAxis(-bank, glm::vec3(0, 0, 1));
    glm::vec3 topMid{0.0f, (y0 + y1) * 0.5f, (z0 + z1) * 0.5f};
    glm::vec3 centre = topMid - rot * glm::vec3(0, 0.4f, 0);
    return world.StaticBox(name, centre, {width, 0.8f, length}, rot);
}

inline Course BuildStuntCourse(PhysicsWorld& world) {
    Course c;
    world.StaticBox("RunUp", {0, -0.5f, -5}, {30, 1, 110});  // z -60 .. 50
    // 9.5 degrees up to a 3 m lip, banked 6 degrees so that the car leaves it rolling.
    Slope(world, "Kicker", 30, 0.0f, 48, 3.0f, 8, 0.1f);
    Slope(world, "Landing", 64, 2.6f, 82, 0.0f, 12);             // after a 16 m gap
    world.StaticBox("FarSide", {0, -0.5f, 160}, {120, 1, 160});  // z 80 .. 240
    c.finish = world.Trigger("Finish", {14, 2, 150}, {24, 4, 2});
    c.finishLog = c.finish->AddComponent<ContactLog>();
    c.route = {
        {{0, 0, 30}, 23.0f},                           // foot of the kicker
        {{0, 3, 48}, 23.0f},                           // lip
        {{0, 1, 74}, 18.0f},                           // landing
        {{0, 0, 100}, 14.0f},  {{12, 0, 125}, 12.0f},  // the bend
        {{14, 0, 170}, 12.0f},                         // past the finish
    };
    return c;
}

// Three tunings that must all get round the course.
inline CarSettings LightFastCar() {
    CarSettings s;
    s.mass = 900.0f;
    s.engineForce = 7200.0f;
    s.topSpeed = 48.0f;
    s.frictionSlip = 2.0f;
    return s;
}

inline CarSettings HeavyCar() {
    CarSettings s;
    s.mass = 2300.0f;
    s.engineForce = 13000.0f;
    s.brakeForce = 20000.0f;
    s.coastBrake = 1800.0f;
    s.suspensionStiffness = 40.0f;
    s.maxSuspensionForce = 150000.0f;
    s.antiRoll = 25000.0f;
    s.topSpeed = 38.0f;
    return s;
}

inline CarSettings GrippyCar() {
    CarSettings s;
    s.mass = 1300.0f;
    s.frictionSlip = 3.6f;
    s.downforce = 4.0f;
    s.maxSteer = 0.6f;
    return s;
}

}  // namespace sl::test
