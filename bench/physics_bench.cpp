// The cost of one physics step on a course of 500 static colliders with one car driving, through
// the engine (frame loop, components, the physics system's syncing and reports) against bare
// Bullet stepping the same world the same way (two 0.01 s sub-steps per 0.02 s step, statics
// asleep, the car a compound chassis on a raycast vehicle).
//   build/release/bench/physics_bench
#include <benchmark/benchmark.h>
#include <engine/automation/AutomationModule.h>
#include <engine/input/InputModule.h>
#include <engine/physics/PhysicsModule.h>
#include <engine/render/RenderModule.h>
#include <engine/ui/UiModule.h>
#include <kit/vehicle/VehicleModule.h>
#include "BenchMain.h"

#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#include <BulletDynamics/Vehicle/btRaycastVehicle.h>
#include <btBulletDynamicsCommon.h>
#include <glm/gtc/quaternion.hpp>

#include <engine/core/Engine.h>
#include <engine/core/Log.h>
#include <engine/core/Random.h>
#include <engine/physics/BoxCollider.h>
#include <engine/physics/PhysicsSystem.h>
#include <engine/physics/Rigidbody.h>
#include <kit/vehicle/CarController.h>

namespace {

// Used both as the frame length given to RunFrame and as the physics step. The bare world splits
// it into two halves of 0.01 s, so a change here alters both sides together.
constexpr float kStep = 0.02f;
constexpr int kStaticCount = 500;

// The size holds full edge lengths. The engine's BoxCollider takes them as they are, while
// Bullet's box shape wants half extents, so BareWorld halves them.
struct Piece {
    glm::vec3 centre, size;
    glm::quat rotation;
};

// The course: a floor and 499 ramps, blocks and posts on a 1 km square, none on the car's circle.
std::vector<Piece> Course() {
    // The floor counts as the first of the kStaticCount pieces. It is 1 m thick and centred at
    // -0.5, which puts its top at y = 0.
    std::vector<Piece> pieces{{{0, -0.5f, 0}, {1000, 1, 1000}, glm::quat(1, 0, 0, 0)}};
    // The fixed seed makes each call return the same pieces, so the engine world and the bare
    // world get the same course though each builds its own. Adding or reordering draws changes the
    // course for both.
    sl::Random random(7);
    while (pieces.size() < kStaticCount) {
        glm::vec3 at{random.Range(-480.0f, 480.0f), 0.0f, random.Range(-480.0f, 480.0f)};
        float r = glm::length(glm::vec2(at.x, at.z));
        // A rejected spot is not counted, so the loop draws again until the total is exactly
        // kStaticCount.
        if (r > 20.0f && r < 40.0f)
            continue;  // the car's track
        glm::vec3 size{random.Range(1.0f, 10.0f), random.Range(0.5f, 4.0f),
                       random.Range(2.0f, 20.0f)};
        glm::quat rot = glm::angleAxis(random.Range(0.0f, 6.28f), glm::vec3(0, 1, 0)) *
                        glm::angleAxis(random.Range(-0.3f, 0.3f), glm::vec3(1, 0, 0));
        // Sinks the base below the floor's top, so that a tilted piece still meets the ground.
        // Before tilting, a piece 4 m high has its centre at 1.2, its bottom at -0.8 and its top
        // at 3.2.
        at.y = size.y * 0.3f;
        pieces.push_back({at, size, rot});
    }
    return pieces;
}

// One set of default settings feeds the engine cars and the Bullet vehicle, so a change to the
// defaults reaches both sides of the comparison.
const sl::vehicle::CarSettings kCar{};
constexpr float kThrottleShare = 0.6f;
constexpr float kSteer = 0.25f;  // rad of front wheel angle: a circle of about 30 m

// --- Through the engine ----------------------------------------------------------------------

struct EngineWorld {
    EngineWorld() : physics(engine) {
        for (const Piece& p : Course()) {
            sl::Object* o = engine.CreateObject("Piece");
            o->transform().SetPositionAndRotation(p.centre, p.rotation);
            o->AddComponent<sl::BoxCollider>()->size = p.size;
        }
        engine.BeginObjectBatch();
        car = engine.CreateObject("Car");
        car->transform().SetPosition({30, 0.6f, 0});
        auto* chassis = car->AddComponent<sl::BoxCollider>();
        chassis->size = {1.8f, 0.6f, 4.2f};
        chassis->center = {0, 0.1f, 0};
        controller = car->AddComponent<sl::vehicle::CarController>();
        controller->settings = kCar;
        controller->playerInput = false;
        engine.EndObjectBatch();
        // The controller takes steering as a share of full lock, while Bullet takes the angle
        // itself. If maxSteer were 0.5 rad, the 0.25 rad of kSteer would become 0.5 here.
        controller->input = {kThrottleShare, kSteer / kCar.maxSteer, 0.0f};
        // 3 s at 0.02 s is 150 steps, the same warm-up as the 150 calls of Step in BareWorld. Keep
        // the two equal, so that both cars are measured at the same point of their drive.
        engine.RunFor(3.0, kStep);  // up to speed on its circle
    }
    // The engine must be declared before the physics system, which is constructed from it and has
    // to be destroyed first.
    sl::Engine engine{sl::bench::WithModules()};
    sl::PhysicsSystem physics;
    sl::Object* car = nullptr;
    sl::vehicle::CarController* controller = nullptr;
};

// The measured frames apart from the warm-up's, so that tools/perf/callgrind.py counts only
// these (the warm-up builds the 500 static bodies).
[[gnu::noinline]] void MeasuredFrame(sl::Engine& engine) {
    engine.RunFrame(kStep);
}

void BM_EngineFrameWithOnePhysicsStep(benchmark::State& state) {
    sl::SetLogPrinting(false);
    // Built outside the timed loop, so neither the course nor the warm-up counts towards the
    // result. The library may call this function several times while it settles on an iteration
    // count, and each call builds a fresh world.
    EngineWorld w;
    for (auto _ : state) {
        MeasuredFrame(w.engine);  // one frame of exactly one physics step
        benchmark::DoNotOptimize(w.car->transform().position());
    }
    state.counters["statics"] = static_cast<double>(w.physics.stats().staticColliders);
    // A check on the workload: the car should still be driving, at a speed comparable to the one
    // BM_BareBulletStep reports.
    state.counters["speed_mps"] = w.controller->speed();
}
BENCHMARK(BM_EngineFrameWithOnePhysicsStep)->Unit(benchmark::kMicrosecond);

// The physics part alone: the car's per-step call, the system's step and its reports.
void BM_PhysicsSystemStep(benchmark::State& state) {
    sl::SetLogPrinting(false);
    EngineWorld w;
    sl::Time& time = w.engine.time();
    for (auto _ : state) {
        // No frame runs here, so the in-step flag is raised and lowered by hand around the three
        // calls. Their order matters: the car acts first, then the world advances, then the
        // results are reported.
        time.SetInPhysicsStep(true);
        w.controller->OnPhysicsStep();
        w.physics.OnPhysicsStep(kStep);
        w.physics.OnPhysicsStepDone();
        time.SetInPhysicsStep(false);
        benchmark::DoNotOptimize(w.car->transform().position());
    }
}
BENCHMARK(BM_PhysicsSystemStep)->Unit(benchmark::kMicrosecond);

// Growth with the number of cars: a floor and N cars, each driving its own circle on a grid 80 m
// apart, one physics step a frame through the engine. Time per car shows whether the cost stays
// linear.
void BM_EngineFrameCars(benchmark::State& state) {
    sl::SetLogPrinting(false);
    const int cars = static_cast<int>(state.range(0));
    sl::Engine engine{sl::bench::WithModules()};
    sl::PhysicsSystem physics(engine);
    sl::Object* floor = engine.CreateObject("Floor");
    floor->transform().SetPosition({0, -0.5f, 0});
    // Reaches 1200 m each way from the origin. With 200 cars the starting points span -530 to 590
    // in x and -560 to 480 in z, well inside it.
    floor->AddComponent<sl::BoxCollider>()->size = {2400, 1, 2400};
    // The smallest square grid that holds all the cars: 10 cars give a side of 4, 50 give 8 and
    // 200 give 15.
    const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(cars))));
    std::vector<sl::vehicle::CarController*> controllers;
    for (int i = 0; i < cars; ++i) {
        engine.BeginObjectBatch();
        sl::Object* car = engine.CreateObject("Car");
        // The column is i % side and the row i / side. With 200 cars, car 17 is in column 2 and
        // row 1, so it starts at x = 160 - 560 + 30 = -370 and z = 80 - 560 = -480.
        car->transform().SetPosition(
            {(i % side) * 80.0f - 560.0f + 30.0f, 0.6f, (i / side) * 80.0f - 560.0f});
        auto* chassis = car->AddComponent<sl::BoxCollider>();
        chassis->size = {1.8f, 0.6f, 4.2f};
        chassis->center = {0, 0.1f, 0};
        auto* controller = car->AddComponent<sl::vehicle::CarController>();
        controller->settings = kCar;
        controller->playerInput = false;
        engine.EndObjectBatch();
        controller->input = {kThrottleShare, kSteer / kCar.maxSteer, 0.0f};
        controllers.push_back(controller);
    }
    engine.RunFor(3.0, kStep);
    // A separate clock, because the library reports time per frame and the counter below needs the
    // total for the whole loop.
    auto started = std::chrono::steady_clock::now();
    for (auto _ : state) engine.RunFrame(kStep);
    double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    // For example, 1000 frames in 0.5 s with 50 cars is 500 us a frame and 10 us per car.
    state.counters["us_per_car"] = seconds * 1e6 / static_cast<double>(state.iterations()) / cars;
    // Samples the first car only, and needs at least one car to exist; the smallest argument below
    // is 1.
    state.counters["speed_mps"] = controllers.front()->speed();
}
BENCHMARK(BM_EngineFrameCars)
    ->Arg(1)
    ->Arg(10)
    ->Arg(50)
    ->Arg(200)
    ->ArgName("cars")
    ->Unit(benchmark::kMicrosecond);

// --- Bare Bullet -----------------------------------------------------------------------------

btVector3 Bt(const glm::vec3& v) {
    return {v.x, v.y, v.z};
}

// Wheel rays that do not see the chassis, as any raycast vehicle needs.
struct ChassisBlindRaycaster final : btVehicleRaycaster {
    // Keeps a reference and a pointer without owning either, so the world and the chassis must
    // outlive the raycaster.
    ChassisBlindRaycaster(btDynamicsWorld& w, const btCollisionObject* c) : world(w), chassis(c) {}
    void* castRay(const btVector3& from, const btVector3& to,
                  btVehicleRaycasterResult& result) override {
        struct NotChassis : btCollisionWorld::ClosestRayResultCallback {
            NotChassis(const btVector3& a, const btVector3& b, const btCollisionObject* c)
                : ClosestRayResultCallback(a, b), chassis(c) {}
            bool needsCollision(btBroadphaseProxy* p) const override {
                // The client object of a proxy is the collision object behind it. The chassis is
                // dropped first, then the base class applies the usual group and mask filter.
                return p->m_clientObject != chassis && ClosestRayResultCallback::needsCollision(p);
            }
            const btCollisionObject* chassis;
        } cb(from, to, chassis);
        world.rayTest(from, to, cb);
        // A null result tells the vehicle that this wheel touches nothing.
        if (!cb.hasHit())
            return nullptr;
        result.m_hitPointInWorld = cb.m_hitPointWorld;
        result.m_hitNormalInWorld = cb.m_hitNormalWorld.normalized();
        result.m_distFraction = cb.m_closestHitFraction;
        // The vehicle interface wants a plain void pointer, so the const of the callback's pointer
        // has to be cast away.
        return const_cast<btCollisionObject*>(cb.m_collisionObject);
    }
    btDynamicsWorld& world;
    const btCollisionObject* chassis;
};

struct BareWorld {
    BareWorld() {
        world.setGravity({0, -9.81f, 0});
        // By default Bullet refreshes the bounding box of every object on each step. With this off
        // it refreshes active objects only, and the statics are put to sleep below, so they are
        // skipped.
        world.setForceUpdateAllAabbs(false);
        for (const Piece& p : Course()) {
            auto shape = std::make_unique<btBoxShape>(Bt(p.size * 0.5f));
            auto o = std::make_unique<btCollisionObject>();
            o->setCollisionShape(shape.get());
            // Bullet's quaternion takes x, y, z, w, while the glm constructor used in Course takes
            // w first.
            o->setWorldTransform(
                btTransform(btQuaternion(p.rotation.x, p.rotation.y, p.rotation.z, p.rotation.w),
                            Bt(p.centre)));
            o->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
            o->forceActivationState(ISLAND_SLEEPING);
            // Group 2 with mask 1: statics pair with the car (group 1, mask 31) but not with each
            // other, since 2 & 1 is 0. Wheel rays use Bullet's default group 1, so they still hit
            // them.
            world.addCollisionObject(o.get(), 2, 1);
            // Bullet keeps raw pointers and owns nothing, so the vectors hold the shapes and
            // objects alive. Moving a unique_ptr leaves the object at its address.
            shapes.push_back(std::move(shape));
            objects.push_back(std::move(o));
        }
        // The chassis as the engine builds it: a box in a compound, offset so the centre of mass is
        // low.
        glm::vec3 com = kCar.centerOfMassOffset;
        // Half of the 1.8 x 0.6 x 4.2 box that EngineWorld gives its car; the two must be changed
        // together.
        chassisBox = std::make_unique<btBoxShape>(btVector3(0.9f, 0.3f, 2.1f));
        // A Bullet body's origin is its centre of mass, so the box shifts by -com here and the
        // body by +com below. The shifts cancel and the box centre lands at (30, 0.7, 0), as in
        // the engine world.
        compound.addChildShape(
            btTransform(btQuaternion::getIdentity(), Bt(glm::vec3(0, 0.1f, 0) - com)),
            chassisBox.get());
        btVector3 inertia;
        compound.calculateLocalInertia(kCar.mass, inertia);
        body = std::make_unique<btRigidBody>(kCar.mass, nullptr, &compound, inertia);
        body->setWorldTransform(
            btTransform(btQuaternion::getIdentity(), Bt(glm::vec3(30, 0.6f, 0) + com)));
        // Bullet scales spin by (1 - damping) to the power of the time step, so this value gives a
        // decay of exp(-0.05 t). About 95% of the spin is left after 1 s, whatever the step
        // length.
        body->setDamping(0.0f, 1.0f - std::exp(-0.05f));
        // Setting wheel forces does not wake a sleeping body, so the car must never fall asleep.
        body->setActivationState(DISABLE_DEACTIVATION);
        world.addRigidBody(body.get(), 1, 31);

        raycaster = std::make_unique<ChassisBlindRaycaster>(world, body.get());
        btRaycastVehicle::btVehicleTuning tuning;
        vehicle = std::make_unique<btRaycastVehicle>(tuning, body.get(), raycaster.get());
        // Axis indices for right, up and forward: x, y and z.
        vehicle->setCoordinateSystem(0, 1, 2);
        const float x = 0.8f, z = 1.3f, y = -0.2f;
        // The order matters: 0 and 1 are the front wheels, 2 and 3 the rear. The front flag passed
        // to addWheel and the steering and drive in Step all rely on it.
        glm::vec3 wheels[] = {{-x, y, z}, {x, y, z}, {-x, y, -z}, {x, y, -z}};
        for (int i = 0; i < 4; ++i) {
            // Bullet wants the top of the suspension, so the rest length is added to the wheel
            // centre. With a rest length of 0.3, a wheel at -0.2 would hang from 0.1, before the
            // centre of mass is taken off.
            glm::vec3 conn = wheels[i] + glm::vec3(0, kCar.suspensionRestLength, 0) - com;
            btWheelInfo& w =
                vehicle->addWheel(Bt(conn), {0, -1, 0}, {-1, 0, 0}, kCar.suspensionRestLength,
                                  kCar.wheelRadius, tuning, i < 2);
            w.m_suspensionStiffness = kCar.suspensionStiffness;
            w.m_wheelsDampingCompression = kCar.suspensionCompression;
            w.m_wheelsDampingRelaxation = kCar.suspensionRelaxation;
            w.m_maxSuspensionForce = kCar.maxSuspensionForce;
            // The setting is in metres and Bullet's field in centimetres, so 0.3 would become 30.
            w.m_maxSuspensionTravelCm = kCar.suspensionTravel * 100.0f;
            w.m_frictionSlip = kCar.frictionSlip;
            w.m_rollInfluence = kCar.rollInfluence;
        }
        // The world updates the vehicle on each step only once it is registered as an action;
        // without this the wheels would neither carry nor drive the chassis.
        world.addAction(vehicle.get());
        for (int i = 0; i < 150; ++i) Step();
    }
    // Not inlined, so that tools/perf/callgrind.py can count it.
    [[gnu::noinline]] void Step() {
        for (int sub = 0; sub < 2; ++sub) {
            for (int i = 0; i < 4; ++i) {
                // Rear-wheel drive: the throttle's share of the engine force is split evenly
                // between the two rear wheels.
                vehicle->applyEngineForce(i >= 2 ? kThrottleShare * kCar.engineForce * 0.5f : 0.0f,
                                          i);
                vehicle->setSteeringValue(i < 2 ? kSteer : 0.0f, i);
            }
            // With 0 as the maximum number of sub-steps, Bullet advances by exactly the time
            // given, in one step. Its time accumulator is bypassed, so rounding can neither skip a
            // step nor add one.
            world.stepSimulation(kStep / 2, 0, kStep / 2);
        }
    }

    // The world is constructed from the four members before it, so they must stay declared above
    // it.
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    std::vector<std::unique_ptr<btBoxShape>> shapes;
    std::vector<std::unique_ptr<btCollisionObject>> objects;
    std::unique_ptr<btBoxShape> chassisBox;
    btCompoundShape compound;
    std::unique_ptr<btRigidBody> body;
    std::unique_ptr<ChassisBlindRaycaster> raycaster;
    std::unique_ptr<btRaycastVehicle> vehicle;

    ~BareWorld() {
        // The vehicle, body and objects are declared after the world and so are destroyed before
        // it. They are taken out first, or the world's own destructor would reach freed objects.
        world.removeAction(vehicle.get());
        world.removeRigidBody(body.get());
        for (auto& o : objects) world.removeCollisionObject(o.get());
    }
};

// A function of its own, so a profiler can tell the measured steps from the 150 warm-up calls,
// which go straight to Step.
[[gnu::noinline]] void MeasuredStep(BareWorld& w) {
    w.Step();
}

void BM_BareBulletStep(benchmark::State& state) {
    BareWorld w;
    for (auto _ : state) {
        MeasuredStep(w);
        benchmark::DoNotOptimize(w.body->getWorldTransform());
    }
    state.counters["speed_mps"] = w.body->getLinearVelocity().length();
}
BENCHMARK(BM_BareBulletStep)->Unit(benchmark::kMicrosecond);

}  // namespace

// The registry name comes from the macro. These modules serve the engine benchmarks; BareWorld
// creates no engine.
SL_BENCHMARK_MAIN(sl::RegisterAutomation(registry); sl::RegisterInput(registry);
                  sl::RegisterRender(registry); sl::RegisterUi(registry);
                  sl::RegisterPhysics(registry); sl::RegisterVehicle(registry);)
