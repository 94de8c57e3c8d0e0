// Generated car models: closed, outward-facing bodies, wheels dressed with tyres and rims that
// turn with their wheel objects, four cars of different shapes, brake lamps that follow the brake.
#include <gtest/gtest.h>

#include <cmath>

#include <glm/glm.hpp>
#include <glm/gtc/constants.hpp>

#include <engine/core/Engine.h>
#include <engine/core/Log.h>
#include <engine/core/Object.h>
#include <engine/physics/Rigidbody.h>
#include <engine/render/Material.h>
#include <engine/render/Mesh.h>
#include <engine/render/MeshRenderer.h>
#include <game/CarMeshes.h>
#include <game/CarModel.h>
#include <kit/vehicle/CarController.h>
#include <tests/support/Registration.h>

#include "GamePlayWorld.h"

namespace game::test {

namespace {

// Faces whose winding turns them away from `inside` (the mesh would show its inside there).
// Only faces whose middle is at least `minRadius` from the x axis (a tyre's tread) and above
// `minY` (a glasshouse's windows, not the seam it stands on) are counted.
int FacesTurnedIn(const sl::Mesh& m, glm::vec3 inside, float minRadius = 0.0f, float minY = -1e9f) {
    int wrong = 0;
    for (size_t i = 0; i + 2 < m.indices.size(); i += 3) {
        glm::vec3 a = m.positions[m.indices[i]], b = m.positions[m.indices[i + 1]],
                  c = m.positions[m.indices[i + 2]];
        glm::vec3 mid = (a + b + c) / 3.0f;
        if (std::hypot(mid.y, mid.z) < minRadius || mid.y < minY)
            continue;
        glm::vec3 n = glm::cross(b - a, c - a);
        if (glm::length(n) < 1e-7f)
            continue;  // a sliver at a pinched end
        if (glm::dot(n, (a + b + c) / 3.0f - inside) <= 0.0f)
            ++wrong;
    }
    return wrong;
}

TEST(CarMeshes, BodyAndCabinFaceOutwardsAllRound) {
    CarShape shape;
    auto body = CarBodyMesh(shape);
    auto cabin = CarCabinMesh(shape);
    EXPECT_EQ(FacesTurnedIn(*body, {0.0f, shape.clearance + shape.height * 0.5f, 0.0f}), 0);
    const float waist = shape.clearance + shape.height;
    EXPECT_EQ(FacesTurnedIn(*cabin, {0.0f, waist, shape.cabinOffset}, 0.0f, waist + 0.05f), 0);
    // The body spans the car's length and width and stands on its clearance.
    sl::Bounds b = body->bounds();
    EXPECT_NEAR(b.max.z - b.min.z, shape.length, 0.01f);
    EXPECT_NEAR(b.max.x - b.min.x, shape.width, 0.01f);
    EXPECT_NEAR(b.min.y, shape.clearance, 0.01f);
    EXPECT_LE(b.max.y, shape.clearance + shape.height + 0.03f);
}

TEST(CarMeshes, TyreAroundTheAxleAndRimInside) {
    auto tyre = TyreMesh(0.35f, 0.3f);
    EXPECT_EQ(FacesTurnedIn(*tyre, {0.0f, 0.0f, 0.0f}, 0.35f * 0.9f), 0)
        << "the tread faces away from the axle";
    for (const glm::vec3& p : tyre->positions) {
        EXPECT_LE(std::hypot(p.y, p.z), 0.3501f);
        EXPECT_LE(std::abs(p.x), 0.1501f);
    }
    auto rim = RimMesh(0.35f, 0.3f);
    for (const glm::vec3& p : rim->positions)
        EXPECT_LT(std::hypot(p.y, p.z), 0.35f * 0.7f) << "inside the tyre";
    EXPECT_EQ(FacesTurnedIn(*rim, {0.0f, 0.0f, 0.0f}), 0)
        << "each face of the rim looks out of its side of the car";
}

TEST(CarModel, DressesEachWheelAndLightsTheBrakeLampsOnlyWithAController) {
    sl::SetLogPrinting(false);
    sl::Engine engine{sl::test::WithModules()};
    sl::Object* car = engine.CreateObject("Car");
    car->SetActive(false);
    auto* model = car->AddComponent<CarModel>();
    model->spoilerSize = {1.5f, 0.06f, 0.3f};
    model->strutHeight = 0.3f;
    for (const char* w : {"WheelFL", "WheelFR", "WheelRL", "WheelRR"}) engine.CreateObject(w, car);
    car->SetActive(true);
    ASSERT_TRUE(model->built());
    for (const char* w : {"WheelFL", "WheelFR", "WheelRL", "WheelRR"}) {
        sl::Object* wheel = car->FindChild(w);
        ASSERT_NE(wheel, nullptr);
        ASSERT_NE(wheel->FindChild("Tyre"), nullptr) << w;
        ASSERT_NE(wheel->FindChild("Rim"), nullptr) << w;
    }
    for (const char* part :
         {"Body", "Cabin", "Spoiler", "StrutL", "StrutR", "HeadLampL", "BrakeLampR"}) {
        EXPECT_NE(car->FindChild(part), nullptr) << part;
    }
    EXPECT_EQ(car->FindChild("Stripe"), nullptr) << "no stripe was asked for";
    engine.RunFrames(2);
    EXPECT_FALSE(model->brakeLampsLit()) << "a showroom model has no brake to follow";
}

// On the course the model is a child of the car, the controller on the car: the brake lamps
// follow the controller's brake, handbrake and reversing all the same.
TEST(CarModel, TheCoursesCarLightsItsBrakeLampsWhileItBrakes) {
    GamePlayWorld w;
    auto& car = *w.car().GetComponent<sl::vehicle::CarController>();
    auto* model = w.car().GetComponentInChildren<CarModel>();
    ASSERT_NE(model, nullptr);
    ASSERT_NE(model->object().GetComponent<sl::vehicle::CarController>(), &car)
        << "the model is the car's child, as on the course";
    sl::Object* lamp = model->object().FindChild("BrakeLampL");
    ASSERT_NE(lamp, nullptr);
    auto glow = [&] {
        return lamp->GetComponent<sl::MeshRenderer>()->sharedMaterial()->GetColor("_EmissionColor");
    };
    car.input.throttle = 1.0f;
    w.Simulate(1.5);
    EXPECT_FALSE(model->brakeLampsLit()) << "driving on";
    const sl::Color off = glow();
    struct Step {
        const char* what;
        sl::vehicle::CarInput input;
        bool lit;
    };
    sl::vehicle::CarInput brake, handbrake, reverse, coast;
    brake.brake = 1.0f;
    handbrake.handbrake = true;
    reverse.throttle = -1.0f;
    for (const Step& s : {Step{"braking", brake, true}, Step{"coasting", coast, false},
                          Step{"on the handbrake", handbrake, true},
                          Step{"reversing while still rolling on", reverse, true}}) {
        car.input = s.input;
        w.Simulate(0.1);
        EXPECT_EQ(model->brakeLampsLit(), s.lit) << s.what;
        const sl::Color now = glow();
        if (s.lit)
            EXPECT_GT(now.r, off.r + 0.1f) << s.what << ": the lamps glow brighter";
        else
            EXPECT_FLOAT_EQ(now.r, off.r) << s.what;
    }
}

// Spokes turned on by more than half their repeat from one frame to the next are seen turning
// backwards: the controller holds the drawn spin under that (told the rim's spoke count by the
// model) and the model sweeps a faster wheel's spokes into a blurred disc, back to spokes when
// it slows.
TEST(CarModel, TheCoursesCarBlursItsRimsWhenTheyTurnTooFastToFollow) {
    GamePlayWorld w;
    auto& car = *w.car().GetComponent<sl::vehicle::CarController>();
    auto* model = w.car().GetComponentInChildren<CarModel>();
    ASSERT_NE(model, nullptr);
    ASSERT_FALSE(car.wheels.empty());
    sl::Object* wheel = car.wheels[2].get();
    ASSERT_NE(wheel, nullptr);
    auto* rim = wheel->FindChild("Rim")->GetComponent<sl::MeshRenderer>();
    const std::shared_ptr<sl::Mesh> spoked = rim->mesh;
    w.Simulate(1.0);  // on its wheels at the start
    const glm::vec3 ahead = w.car().transform().forward();
    struct Step {
        const char* what;
        float speed;  // m/s
        bool blurred;
    };
    for (const Step& s : {Step{"rolling slowly", 5.0f, false}, Step{"at speed", 40.0f, true},
                          Step{"slowed down again", 5.0f, false}}) {
        for (int frame = 0; frame < 15; ++frame) {
            car.body()->SetVelocity(ahead * s.speed);
            w.Simulate(1.0 / 60.0);
        }
        EXPECT_FLOAT_EQ(car.wheelPatternAngle, glm::two_pi<float>() / kRimSpokes) << s.what;
        EXPECT_EQ(model->rimBlurred(wheel), s.blurred) << s.what;
        EXPECT_EQ(rim->mesh == spoked, !s.blurred) << s.what;
        EXPECT_EQ(rim->sharedMaterial() == model->rim, !s.blurred) << s.what;
    }
}

}  // namespace

}  // namespace game::test
