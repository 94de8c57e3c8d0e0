#include <kit/vehicle/CarController.h>

#include <algorithm>
#include <cmath>

#include <engine/core/Engine.h>
#include <engine/core/Log.h>
#include <engine/core/Object.h>
#include <engine/core/TypeRegistry.h>
#include <engine/input/Input.h>
#include <engine/physics/Collider.h>
#include <engine/physics/RaycastVehicle.h>
#include <engine/physics/Rigidbody.h>

namespace sl::vehicle {

namespace {
// The handbrake's spin (HoldHandbrakeSpin): held for this long after the handbrake is let go,
// and how fast (1/s) a spin past its limit is taken back while on and after.
constexpr float kHandbrakeSettleTime = 1.0f;
constexpr float kSpinHoldSharpness = 20.0f;
constexpr float kSpinSettleSharpness = 8.0f;

constexpr glm::vec3 kWorldUp{0.0f, 1.0f, 0.0f};
// A wheel that went farther than this in one physics step was put somewhere else (the car was
// moved): it is drawn there at once, not swept across, m.
constexpr float kWheelFollowDistance = 5.0f;
constexpr int kFrontLeft = 0, kFrontRight = 1, kRearLeft = 2, kRearRight = 3;
// The wheels roll about their x axis.
constexpr glm::vec3 kAxle{1.0f, 0.0f, 0.0f};
constexpr float kTurn = 6.28318531f;
// The most a wheel is drawn turning from one frame to the next, as a share of its pattern's
// repeat: under a half with a margin for frames that come late.
constexpr float kDrawnTurnShare = 0.4f;

float WrapTurn(float angle) {
    float a = std::fmod(angle, kTurn);
    return a < 0.0f ? a + kTurn : a;
}

// The engine's pull fades to nothing at top speed.
float EngineFade(float speedShare) {
    float x = std::max(speedShare, 0.0f);
    return std::clamp(1.0f - x * x, 0.0f, 1.0f);
}

float Clamp1(float v) {
    return std::clamp(v, -1.0f, 1.0f);
}

}  // namespace

CarController::CarController() = default;
CarController::~CarController() = default;

CarController* CarController::Player(Engine& engine) {
    CarController* first = nullptr;
    for (CarController* c : engine.FindComponents<CarController>()) {
        if (c->playerInput)
            return c;
        if (!first)
            first = c;
    }
    return first;
}

void CarController::DriveFor(const CarInput& held, float seconds) {
    input = held;
    driveLeft_ = std::max(seconds, 0.0f);
    if (driveLeft_ == 0.0f)
        input = {};
}

Rigidbody* CarController::body() const {
    return body_.get();
}

float CarController::speed() const {
    return vehicle_ ? vehicle_->forwardSpeed() : 0.0f;
}

int CarController::groundedWheels() const {
    return vehicle_ ? vehicle_->groundedWheelCount() : 0;
}

float CarController::steerLimit() const {
    const CarSettings& s = settings;
    float v = std::abs(speed());
    float share = std::clamp(v / std::max(s.topSpeed, 1.0f), 0.0f, 1.0f);
    float limit = s.maxSteer + (s.highSpeedSteer - s.maxSteer) * share;
    // Less lock the faster the car goes: no more than the angle whose turn asks the tyres for
    // steerLateralAccel (a wheel base L turning at angle a runs a circle of L / tan a). With the
    // handbrake on the rear slides, and the driver winds on more lock to swing the nose round.
    float accel = applied_.handbrake ? std::max(s.handbrakeSteerAccel, s.steerLateralAccel)
                                     : s.steerLateralAccel;
    if (s.steerLateralAccel > 0.0f && v > 1.0f)
        limit = std::min(limit, std::atan(wheelBase_ * accel / (v * v)));
    return std::max(limit, 0.0f);
}

void CarController::OnCreate() {
    Setup();
}

void CarController::OnEnable() {
    Setup();
    // Wheels keep turning while the controller is off (the car still rolls), so they follow in a
    // routine, which a switched-off component keeps, rather than in OnFrame.
    if (wheelRoutine_ == 0)
        wheelRoutine_ = StartCoroutine(FollowWheels());
}

Routine CarController::FollowWheels() {
    for (;;) {
        PlaceWheelVisuals();
        co_await NextFrame();
    }
}

void CarController::OnDisable() {
    if (!object().activeInHierarchy())
        wheelRoutine_ = 0;  // the engine stops it with the object
    Coast();
    if (vehicle_)
        LoosenRearGrip(false);
    handbrakeHoldLeft_ = 0.0f;
    driveLeft_ = 0.0f;
    applied_ = {};
    keySteer_ = 0.0f;
}

void CarController::OnDestroy() {
    vehicle_.reset();
}

void CarController::Setup() {
    if (vehicle_)
        return;
    Rigidbody* rb = object().GetComponent<Rigidbody>();
    if (!rb)
        rb = object().AddComponent<Rigidbody>();
    body_ = rb;
    vehicle_ = std::make_unique<RaycastVehicle>(*rb);
    ApplySettings();
}

void CarController::ApplySettings() {
    Rigidbody* rb = body();
    if (!rb || !vehicle_)
        return;
    rb->mass = std::max(settings.mass, 1.0f);
    rb->centerOfMass = settings.centerOfMassOffset;
    rb->continuousCollision = true;  // no passing through walls at speed
    BuildWheels();
}

void CarController::BuildWheels() {
    const CarSettings& s = settings;
    rearGripLoose_ = false;  // the wheels are built with their whole grip
    visuals_.clear();
    connections_.clear();
    std::vector<glm::vec3> centres;
    std::vector<bool> front;
    const Transform& car = object().transform();
    for (const Handle<Object>& h : wheels) {
        Object* w = h.get();
        if (!w)
            continue;
        if (w->GetComponent<Collider>()) {
            LogWarning("VEHICLE: wheel '" + w->Path() +
                       "' carries a collider; wheels are rays, the collider only gets in the way");
        }
        centres.push_back(car.InverseTransformPoint(w->transform().position()));
        visuals_.push_back({h, glm::inverse(car.rotation()) * w->transform().rotation()});
    }
    if (centres.empty()) {
        float x = s.trackWidth * 0.5f, z = s.wheelBase * 0.5f, y = s.wheelHeight;
        centres = {{-x, y, z}, {x, y, z}, {-x, y, -z}, {x, y, -z}};
    }
    float meanZ = 0.0f;
    for (const glm::vec3& c : centres) meanZ += c.z / static_cast<float>(centres.size());
    for (size_t i = 0; i < centres.size(); ++i)
        front.push_back(centres.size() == 4 ? i < 2 : centres[i].z > meanZ);
    // Front axle to rear axle, from where the wheels are.
    float frontZ = 0.0f, rearZ = 0.0f;
    int fronts = 0, rears = 0;
    for (size_t i = 0; i < centres.size(); ++i) {
        if (front[i])
            frontZ += centres[i].z, ++fronts;
        else
            rearZ += centres[i].z, ++rears;
    }
    wheelBase_ = fronts && rears ? std::max(frontZ / fronts - rearZ / rears, 0.5f)
                                 : std::max(s.wheelBase, 0.5f);

    std::vector<WheelSettings> built;
    for (size_t i = 0; i < centres.size(); ++i) {
        WheelSettings w;
        w.connectionPoint = centres[i] + glm::vec3(0.0f, s.suspensionRestLength, 0.0f);
        w.radius = s.wheelRadius;
        w.suspensionRestLength = s.suspensionRestLength;
        w.maxSuspensionTravel = s.suspensionTravel;
        w.suspensionStiffness = s.suspensionStiffness;
        w.dampingCompression = s.suspensionCompression;
        w.dampingRelaxation = s.suspensionRelaxation;
        w.maxSuspensionForce = s.maxSuspensionForce;
        w.frictionSlip = s.frictionSlip;
        w.rollInfluence = s.rollInfluence;
        w.front = front[i];
        built.push_back(w);
        connections_.push_back(w.connectionPoint);
    }
    if (vehicle_->wheelCount() != static_cast<int>(built.size())) {
        if (vehicle_->wheelCount() != 0)
            vehicle_ = std::make_unique<RaycastVehicle>(*body());
        for (const WheelSettings& w : built) vehicle_->AddWheel(w);
    } else {
        for (size_t i = 0; i < built.size(); ++i)
            vehicle_->SetWheelSettings(static_cast<int>(i), built[i]);
    }
    Coast();
}

CarInput CarController::GatherInput() const {
    CarInput in = input;
    if (playerInput) {
        const Input& keys = Input::Of(engine());
        // The steering keys are on/off controls, eased by the car itself (the keys' own easing
        // would stretch a tap); the stick is analog.
        float keySteer =
            (keys.GetKey(Key::Right) || keys.GetKey(Key::D) ||
                     keys.GetPadButton(PadButton::DPadRight)
                 ? 1.0f
                 : 0.0f) -
            (keys.GetKey(Key::Left) || keys.GetKey(Key::A) || keys.GetPadButton(PadButton::DPadLeft)
                 ? 1.0f
                 : 0.0f);
        in.keySteer += keySteer;
        if (keySteer == 0.0f)
            in.steer += keys.GetAxisRaw("Horizontal");
        in.throttle += keys.GetAxis("Vertical");
        in.throttle +=
            keys.GetPadAxis(PadAxis::RightTrigger) - keys.GetPadAxis(PadAxis::LeftTrigger);
        in.handbrake = in.handbrake || keys.GetKey(Key::Space) ||
                       keys.DriveKeyHeld(DriveControl::Handbrake) ||
                       keys.GetPadButton(PadButton::RightShoulder);
        const CarInput screen = CarControls::onScreen(engine());
        in.throttle += screen.throttle;
        in.steer += screen.steer;
        in.keySteer += screen.keySteer;
        in.brake = std::max(in.brake, screen.brake);
        in.handbrake = in.handbrake || screen.handbrake;
    }
    in.throttle = Clamp1(in.throttle);
    in.steer = Clamp1(in.steer);
    in.keySteer = Clamp1(in.keySteer);
    in.brake = std::clamp(in.brake, 0.0f, 1.0f);
    return in;
}

void CarController::OnPhysicsStep() {
    Setup();
    float dt = engine().time().deltaTime();
    if (driveLeft_ > 0.0f) {
        driveLeft_ -= dt;
        if (driveLeft_ <= 1e-6f) {
            driveLeft_ = 0.0f;
            input = {};
        }
    }
    applied_ = GatherInput();
    // On/off steering eases in and out; what the wheels are asked for is both kinds together.
    keySteer_ = EaseKeySteer(keySteer_, applied_.keySteer, dt);
    applied_.steer = Clamp1(applied_.steer + keySteer_);
    Drive(applied_, dt);
    Stabilise(applied_, dt);
    RecoverFromFlip(dt);
}

void CarController::Drive(const CarInput& in, float dt) {
    const CarSettings& s = settings;
    RaycastVehicle& v = *vehicle_;
    int n = v.wheelCount();
    if (n == 0)
        return;

    float turn = std::max(s.steerSpeed, 0.0f) * dt;
    steerAngle_ += std::clamp(in.steer * steerLimit() - steerAngle_, -turn, turn);

    float speed = v.forwardSpeed();
    float engine = 0.0f, brake = 0.0f;
    if (in.throttle > 0.01f) {
        if (speed < -1.0f)
            brake = in.throttle * s.brakeForce;  // rolling back: stop first
        else
            engine = in.throttle * s.engineForce * EngineFade(speed / std::max(s.topSpeed, 1.0f));
    } else if (in.throttle < -0.01f) {
        if (speed > 1.0f)
            brake = -in.throttle * s.brakeForce;
        else
            engine = in.throttle * s.reverseForce *
                     EngineFade(-speed / std::max(s.reverseTopSpeed, 1.0f));
    }
    if (in.brake > 0.0f) {
        brake = std::max(brake, in.brake * s.brakeForce);
        engine = 0.0f;
    }
    if (engine == 0.0f && brake == 0.0f)
        brake = s.coastBrake;

    int driven = 0;
    for (int i = 0; i < n; ++i) {
        bool isFront = v.wheelSettings(i).front;
        if (s.drive == DriveWheels::All || (s.drive == DriveWheels::Front) == isFront)
            ++driven;
    }
    for (int i = 0; i < n; ++i) {
        bool isFront = v.wheelSettings(i).front;
        bool isDriven = s.drive == DriveWheels::All || (s.drive == DriveWheels::Front) == isFront;
        float wheelEngine = isDriven && driven > 0 ? engine / static_cast<float>(driven) : 0.0f;
        float wheelBrake = brake / static_cast<float>(n);
        if (in.handbrake && !isFront) {
            wheelEngine = 0.0f;  // an engine force would cancel the wheel's brake
            wheelBrake += s.handbrakeForce * 0.5f;
        }
        v.SetEngineForce(i, wheelEngine);
        v.SetBrake(i, wheelBrake);
        v.SetSteering(i, isFront ? steerAngle_ : 0.0f);
    }
    LoosenRearGrip(in.handbrake);
    // The spin is held while the handbrake is on and for a moment after: let go in a slide, the
    // rear tyres bite again (the throttle back on, a rear-driven car's tail keeps stepping out).
    handbrakeHoldLeft_ =
        in.handbrake ? kHandbrakeSettleTime : std::max(handbrakeHoldLeft_ - dt, 0.0f);
    if (handbrakeHoldLeft_ > 0.0f)
        HoldHandbrakeSpin(in.handbrake);
}

// Locked rear wheels slide, and a sliding tyre holds the road sideways far less: while the
// handbrake is on the rear tyres keep handbrakeRearGrip of their grip. Changed only when the
// handbrake goes on or off.
void CarController::LoosenRearGrip(bool loose) {
    if (loose == rearGripLoose_)
        return;
    rearGripLoose_ = loose;
    const CarSettings& s = settings;
    RaycastVehicle& v = *vehicle_;
    float grip = loose ? std::clamp(s.handbrakeRearGrip, 0.0f, 1.0f) : 1.0f;
    for (int i = 0; i < v.wheelCount(); ++i) {
        if (v.wheelSettings(i).front)
            continue;
        WheelSettings w = v.wheelSettings(i);
        w.frictionSlip = s.frictionSlip * grip;
        v.SetWheelSettings(i, w);
    }
}

// A handbrake turn swings the tail out. While the handbrake is on, a spin past handbrakeYawRate
// is taken back, so the car comes round and does not pirouette away. Let go, the spin beyond
// what the steering turns the car at dies away within a few tenths of a second: the car comes
// out of the turn pointing where it was swung, instead of sliding on round (all four tyres past
// their grip, a rear-driven car's tail pushed by the throttle).
void CarController::HoldHandbrakeSpin(bool held) {
    if (vehicle_->groundedWheelCount() == 0)
        return;
    Rigidbody& rb = *body();
    glm::vec3 up = object().transform().up();
    float yawRate = glm::dot(rb.angularVelocity(), up);
    float beyond = 0.0f, sharpness = 0.0f;
    if (held) {
        beyond = std::abs(yawRate) - std::max(settings.handbrakeYawRate, 0.1f);
        sharpness = kSpinHoldSharpness;
    } else {
        float steered = vehicle_->forwardSpeed() * std::tan(steerAngle_) / wheelBase_;
        beyond = std::abs(yawRate) - std::abs(steered);
        sharpness = kSpinSettleSharpness;
    }
    if (beyond > 0.0f)
        rb.AddTorque(up * (-std::copysign(beyond, yawRate) * sharpness), ForceMode::Acceleration);
}

// An on/off control (a key, a touch button) moves the steering from the centre to full in
// steerTime and back to the centre in steerReturnTime: a tapped key nudges the car, a held one
// turns it, and letting go straightens the wheels. Shares of the lock of the moment, -1..1.
float CarController::EaseKeySteer(float eased, float target, float dt) const {
    const CarSettings& s = settings;
    bool outwards = target * eased >= 0.0f && std::abs(target) > std::abs(eased);
    float time = outwards ? s.steerTime : s.steerReturnTime;
    float step = time > 0.0f ? dt / time : 2.0f;
    return eased + std::clamp(target - eased, -step, step);
}

void CarController::Stabilise(const CarInput& in, float dt) {
    const CarSettings& s = settings;
    Rigidbody& rb = *body();
    RaycastVehicle& v = *vehicle_;
    const Transform& t = object().transform();
    glm::vec3 up = t.up();
    if (v.groundedWheelCount() > 0) {
        airTime_ = 0.0f;
        glm::vec3 vel = rb.velocity();
        rb.AddForce(-up * (s.downforce * glm::dot(vel, vel)));
        // A wall that turns a fast car pushes on its body above the centre of mass, rolling it
        // away from the wall and over. On the ground the car holds its roll to the ground under
        // its wheels (a banked turn included), so it scrapes along on its wheels instead.
        glm::vec3 ground(0.0f);
        for (int i = 0; i < v.wheelCount(); ++i) {
            if (v.wheel(i).grounded)
                ground += v.wheel(i).contactNormal;
        }
        glm::vec3 forward = t.forward();
        if (glm::length(ground) > 1e-4f) {
            ground = glm::normalize(ground);
            float rollError =
                glm::dot(glm::cross(up, ground), forward);  // sin of the roll off the ground
            float rollRate = glm::dot(rb.angularVelocity(), forward);
            rb.AddTorque(
                forward * (rollError * s.groundRollStiffness - rollRate * s.groundRollDamping),
                ForceMode::Acceleration);
        }
        // Anti-roll bars: the more compressed side of an axle is held up, the other pulled down.
        if (v.wheelCount() == 4) {
            for (auto [l, r] :
                 {std::pair{kFrontLeft, kFrontRight}, std::pair{kRearLeft, kRearRight}}) {
                const WheelState& a = v.wheel(l);
                const WheelState& b = v.wheel(r);
                float force = s.antiRoll * (a.compression - b.compression);
                if (a.grounded)
                    rb.AddForceAtPosition(up * force, t.TransformPoint(connections_[l]));
                if (b.grounded)
                    rb.AddForceAtPosition(-up * force, t.TransformPoint(connections_[r]));
            }
        }
        return;
    }
    airTime_ += dt;
    // In the air: spin dies away and the car levels itself gently, so that a straight jump
    // lands on its wheels.
    glm::vec3 acc = -rb.angularVelocity() * s.airAngularDamping;
    glm::vec3 axis = glm::cross(up, kWorldUp);
    float sinTilt = glm::length(axis);
    if (sinTilt > 1e-4f) {
        float tilt = std::atan2(sinTilt, glm::dot(up, kWorldUp));
        acc += axis / sinTilt * (tilt * s.selfRighting);
    }
    acc += kWorldUp * (in.steer * s.airControl);
    rb.AddTorque(acc, ForceMode::Acceleration);
}

void CarController::RecoverFromFlip(float dt) {
    const CarSettings& s = settings;
    if (s.flipRecoveryDelay <= 0.0f)
        return;
    Transform& t = object().transform();
    bool stuck = t.up().y < 0.3f && std::abs(speed()) < 1.5f && groundedWheels() < 2;
    flippedTime_ = stuck ? flippedTime_ + dt : 0.0f;
    if (flippedTime_ < s.flipRecoveryDelay)
        return;
    flippedTime_ = 0.0f;
    ++flipRecoveries_;
    glm::vec3 f = t.forward();
    f.y = 0.0f;
    float yaw = glm::length(f) > 1e-3f ? std::atan2(f.x, f.z) : 0.0f;
    t.SetPositionAndRotation(t.position() + glm::vec3(0.0f, 1.5f, 0.0f),
                             glm::angleAxis(yaw, kWorldUp));
    Rigidbody& rb = *body();
    rb.SetVelocity(glm::vec3(0.0f));
    rb.SetAngularVelocity(glm::vec3(0.0f));
}

void CarController::Coast() {
    if (!vehicle_)
        return;
    int n = vehicle_->wheelCount();
    for (int i = 0; i < n; ++i) {
        vehicle_->SetEngineForce(i, 0.0f);
        vehicle_->SetBrake(i, settings.coastBrake / static_cast<float>(std::max(n, 1)));
    }
}

float CarController::wheelBlur(int wheel) const {
    return wheel >= 0 && wheel < static_cast<int>(visuals_.size()) ? visuals_[wheel].blur : 0.0f;
}

// How far a wheel's drawn spin turns on when the simulated one has reached `spin` over
// `steps` physics steps since the wheel was last placed. Drawn between two steps, a wheel turns
// the shorter way round from one to the other, and a pattern (spokes) turned on by more than half
// its repeat between two frames is seen turning back: the drawn turn is held under both.
float CarController::DrawnSpinStep(WheelVisual& v, float spin, uint64_t steps) const {
    const float turned = spin - v.placedSpin;
    v.placedSpin = spin;
    if (steps == 0) {
        v.blur = 0.0f;
        return 0.0f;
    }
    const Time& time = engine().time();
    const float pattern = wheelPatternAngle > 0.0f ? std::min(wheelPatternAngle, kTurn) : kTurn;
    // rad/s: at most the share of the pattern a frame and of a turn a step.
    const float step = time.physicsStepLength();
    const float rate = std::min(kDrawnTurnShare * pattern / std::max(time.deltaTime(), 1e-4f),
                                kDrawnTurnShare * kTurn / step);
    const float limit = rate * step * static_cast<float>(steps);
    const float drawn = std::clamp(turned, -limit, limit);
    v.blur = std::abs(turned) > limit ? 1.0f - limit / std::abs(turned) : 0.0f;
    return drawn;
}

void CarController::PlaceWheelVisuals() {
    if (!vehicle_ || !vehicle_->active())
        return;
    // The wheels are placed once a physics step and drawn between their last two places, as the
    // car's body is: their spin then turns evenly from frame to frame, whatever the frame rate.
    const uint64_t step = engine().time().physicsStepCount();
    int n = std::min(static_cast<int>(visuals_.size()), vehicle_->wheelCount());
    for (int i = 0; i < n; ++i) {
        WheelVisual& v = visuals_[i];
        Object* w = v.object.get();
        if (!w)
            continue;
        Transform& t = w->transform();
        SteppedMotion& m = t.steppedMotion();
        // Nothing new since the wheel was placed: it is drawn on between the two places.
        if (v.placedStep == step && m.step == step && m.version == t.version())
            continue;
        const WheelState& s = vehicle_->wheel(i);
        // Steps since the wheel was last placed, when it was near (not a car put somewhere else).
        const bool near = v.placedStep < step &&
                          glm::distance(v.placedPosition, s.position) < kWheelFollowDistance;
        const uint64_t since = near ? step - v.placedStep : 0;
        v.drawnSpin = WrapTurn(v.drawnSpin + DrawnSpinStep(v, s.spin, since));
        // The simulated rotation with the drawn spin in place of the simulated one.
        const glm::quat rotation = s.rotation * glm::angleAxis(-s.spin, kAxle) *
                                   glm::angleAxis(v.drawnSpin, kAxle) * v.restRotation;
        // From the last place when it was one step ago.
        const bool follows = since == 1;
        m.fromPosition = follows ? v.placedPosition : s.position;
        m.fromRotation = follows ? v.placedRotation : rotation;
        t.SetPositionAndRotation(s.position, rotation);
        m.toPosition = s.position;
        m.toRotation = rotation;
        m.step = step;
        m.version = t.version();
        v.placedPosition = s.position;
        v.placedRotation = rotation;
        v.placedStep = step;
    }
}

}  // namespace sl::vehicle

SL_REGISTER_COMPONENT(sl::vehicle::CarController, "CarController") {
    using namespace sl;
    using namespace sl::vehicle;
    SL_FIELD(settings);
    SL_FIELD(wheels);
    SL_FIELD(playerInput);
    type.Handler("ApplySettings", &CarController::ApplySettings);
}
