/*
 * Keeps the settings, controls and results of a ray-cast car in an entry shared with the physics
 * world, which does the simulating. The setters write into the entry and the getters read from it,
 * so a control takes effect when the world next uses it. The entry refers to its chassis by handle
 * as well as by pointer, and lookups here use the handle because the body may be destroyed first.
 */
#include <engine/physics/RaycastVehicle.h>

#include <algorithm>
#include <cassert>

#include <engine/core/Engine.h>
#include <engine/physics/PhysicsSystem.h>
#include <engine/physics/Rigidbody.h>
#include <engine/physics/internal/World.h>

namespace sl {

namespace {
// Registers the entry if it has no world yet and both chassis and system exist. AddWheel and the
// control setters pass through here, so a vehicle built before the PhysicsSystem joins on the next
// such call.
physics_detail::VehicleEntry& Attach(physics_detail::VehicleEntry& e) {
    // The chassis may be gone; its handle says so.
    auto* chassis = static_cast<Component*>(HandleTable::ResolveRunning(e.chassisHandle));
    if (!e.world && chassis) {
        if (PhysicsSystem* s = chassis->engine().Get<PhysicsSystem>())
            s->world().Register(e);
    }
    return e;
}
}  // namespace

RaycastVehicle::RaycastVehicle(Rigidbody& chassis)
    : entry_(std::make_unique<physics_detail::VehicleEntry>()) {
    entry_->owner = this;
    entry_->chassis = &chassis;
    entry_->chassisHandle = chassis.handleId();
    Attach(*entry_);
}

// The world must let go of the entry before entry_ frees it.
RaycastVehicle::~RaycastVehicle() {
    if (entry_->world)
        entry_->world->Unregister(*entry_);
}

int RaycastVehicle::AddWheel(const WheelSettings& settings) {
    auto& e = Attach(*entry_);
    // A wheel's index is its place in five parallel lists, so they must grow together. The third
    // wheel makes the size 3 and gets index 2.
    e.wheels.push_back(settings);
    e.engineForce.push_back(0.0f);
    e.brake.push_back(0.0f);
    e.steering.push_back(0.0f);
    WheelState state;
    // Until a step fills in the state, the spring reads as unloaded: length at rest, compression
    // 0.
    state.suspensionLength = settings.suspensionRestLength;
    e.states.push_back(state);
    e.wheelsDirty = true;
    return static_cast<int>(e.wheels.size()) - 1;
}

int RaycastVehicle::wheelCount() const {
    return static_cast<int>(entry_->wheels.size());
}

void RaycastVehicle::SetWheelSettings(int wheel, const WheelSettings& settings) {
    assert(wheel >= 0 && wheel < wheelCount());
    entry_->wheels[wheel] = settings;
    // Marks the wheels as changed, since the world's vehicle was set up from the earlier settings.
    entry_->wheelsDirty = true;
}

const WheelSettings& RaycastVehicle::wheelSettings(int wheel) const {
    assert(wheel >= 0 && wheel < wheelCount());
    return entry_->wheels[wheel];
}

void RaycastVehicle::SetEngineForce(int wheel, float newtons) {
    assert(wheel >= 0 && wheel < wheelCount());
    Attach(*entry_).engineForce[wheel] = newtons;
}

void RaycastVehicle::SetBrake(int wheel, float newtons) {
    assert(wheel >= 0 && wheel < wheelCount());
    // A negative brake force becomes 0, so braking cannot turn into drive.
    Attach(*entry_).brake[wheel] = std::max(newtons, 0.0f);
}

void RaycastVehicle::SetSteering(int wheel, float radians) {
    assert(wheel >= 0 && wheel < wheelCount());
    Attach(*entry_).steering[wheel] = radians;
}

float RaycastVehicle::engineForce(int wheel) const {
    // at() throws on a bad index even where asserts are compiled out.
    return entry_->engineForce.at(wheel);
}
float RaycastVehicle::brake(int wheel) const {
    return entry_->brake.at(wheel);
}
float RaycastVehicle::steering(int wheel) const {
    return entry_->steering.at(wheel);
}

const WheelState& RaycastVehicle::wheel(int wheel) const {
    assert(wheel >= 0 && wheel < wheelCount());
    return entry_->states[wheel];
}

int RaycastVehicle::groundedWheelCount() const {
    // While the vehicle is out of the world the stored states are not consulted, so the count is 0
    // whatever they hold.
    if (!active())
        return 0;
    return static_cast<int>(std::count_if(entry_->states.begin(), entry_->states.end(),
                                          [](const WheelState& s) { return s.grounded; }));
}

float RaycastVehicle::forwardSpeed() const {
    return active() ? entry_->forwardSpeed : 0.0f;
}

Rigidbody* RaycastVehicle::chassis() const {
    return static_cast<Rigidbody*>(
        static_cast<Component*>(HandleTable::ResolveRunning(entry_->chassisHandle)));
}

bool RaycastVehicle::active() const {
    return entry_->vehicle != nullptr;
}

}  // namespace sl
