#include <game/CarModel.h>

#include <string>

#include <engine/core/Engine.h>
#include <engine/core/FieldCodec.h>
#include <engine/core/Object.h>
#include <engine/core/TypeRegistry.h>
#include <engine/render/Material.h>
#include <engine/render/Mesh.h>
#include <engine/render/MeshRenderer.h>
#include <kit/vehicle/CarController.h>

SL_REGISTER_COMPONENT(game::CarModel, "CarModel") {
    SL_FIELD(length);
    SL_FIELD(width);
    SL_FIELD(clearance);
    SL_FIELD(height);
    SL_FIELD(noseLength);
    SL_FIELD(noseHeight);
    SL_FIELD(tailLength);
    SL_FIELD(tailHeight);
    SL_FIELD(cabinLength);
    SL_FIELD(cabinOffset);
    SL_FIELD(cabinHeight);
    SL_FIELD(windscreen);
    SL_FIELD(rearWindow);
    SL_FIELD(cabinWidth);
    SL_FIELD(groundHeight);
    SL_FIELD(paint);
    SL_FIELD(trim);
    SL_FIELD(glass);
    SL_FIELD(tyre);
    SL_FIELD(rim);
    SL_FIELD(headLamp);
    SL_FIELD(brakeLamp);
    SL_FIELD(wheelRadius);
    SL_FIELD(wheelWidth);
    SL_FIELD(spoilerSize);
    SL_FIELD(spoilerHeight);
    SL_FIELD(spoilerZ);
    SL_FIELD(strutHeight);
    SL_FIELD(stripeWidth);
}

namespace game {

CarShape CarModel::shape() const {
    CarShape s;
    s.length = length;
    s.width = width;
    s.clearance = clearance;
    s.height = height;
    s.noseLength = noseLength;
    s.noseHeight = noseHeight;
    s.tailLength = tailLength;
    s.tailHeight = tailHeight;
    s.cabinLength = cabinLength;
    s.cabinOffset = cabinOffset;
    s.cabinHeight = cabinHeight;
    s.windscreen = windscreen;
    s.rearWindow = rearWindow;
    s.cabinWidth = cabinWidth;
    return s;
}

void CarModel::OnCreate() {
    Build();
}

sl::MeshRenderer* CarModel::Part(const char* name, std::shared_ptr<sl::Mesh> mesh,
                                 const std::shared_ptr<sl::Material>& mat, sl::Object* parent) {
    sl::Object* o = engine().CreateObject(name, parent ? parent : &object());
    if (!parent)
        o->transform().SetLocalPosition({0.0f, groundHeight, 0.0f});
    auto* r = o->AddComponent<sl::MeshRenderer>();
    r->mesh = std::move(mesh);
    if (mat)
        r->SetSharedMaterial(mat);
    return r;
}

sl::MeshRenderer* CarModel::Block(const char* name, glm::vec3 centre, glm::vec3 size,
                                  const std::shared_ptr<sl::Material>& mat) {
    sl::MeshRenderer* r = Part(name, sl::Mesh::Builtin("box"), mat);
    r->transform().SetLocalPosition(centre + glm::vec3(0.0f, groundHeight, 0.0f));
    r->transform().SetLocalScale(size);
    return r;
}

void CarModel::Build() {
    if (built_)
        return;
    built_ = true;
    const CarShape s = shape();
    const float waist = s.clearance + s.height;
    Part("Body", CarBodyMesh(s), paint);
    Part("Cabin", CarCabinMesh(s), glass);
    if (stripeWidth > 0.0f) {
        // Over the bonnet, from the windscreen to the nose.
        float from = s.cabinOffset + s.cabinLength * 0.5f,
              to = s.length * 0.5f - s.noseLength * 0.6f;
        Block("Stripe", {0.0f, waist + 0.012f, (from + to) * 0.5f},
              {stripeWidth, 0.02f, std::max(to - from, 0.1f)}, trim);
    }
    if (spoilerSize.x > 0.0f) {
        Block("Spoiler", {0.0f, spoilerHeight, spoilerZ}, spoilerSize, trim);
        if (strutHeight > 0.0f) {
            for (float side : {-1.0f, 1.0f}) {
                Block(side < 0 ? "StrutL" : "StrutR",
                      {side * spoilerSize.x * 0.3f,
                       spoilerHeight - spoilerSize.y * 0.5f - strutHeight * 0.5f, spoilerZ},
                      {0.07f, strutHeight, spoilerSize.z * 0.5f}, trim);
            }
        }
    }
    // Lamps set into the nose and the tail, at about two thirds of each end's height.
    const float half = s.length * 0.5f;
    for (float side : {-1.0f, 1.0f}) {
        glm::vec3 lampSize{s.width * 0.2f, 0.09f, 0.06f};
        float x = side * s.width * 0.32f;
        Block(side < 0 ? "HeadLampL" : "HeadLampR",
              {x, s.clearance + s.height * (0.15f + 0.55f * s.noseHeight), half - 0.02f}, lampSize,
              headLamp)
            ->castShadows = false;
        sl::MeshRenderer* brake =
            Block(side < 0 ? "BrakeLampL" : "BrakeLampR",
                  {x, s.clearance + s.height * (0.2f + 0.6f * s.tailHeight), -half + 0.02f},
                  lampSize, brakeLamp);
        brake->castShadows = false;
        brakeLamps_.emplace_back(&brake->object());
    }
    if (brakeLamp) {
        brakeOff_ = brakeLamp;
        brakeOn_ = brakeLamp->Clone();
        // Braking: four times the glow.
        sl::Color glow = brakeLamp->GetColor("_EmissionColor");
        brakeOn_->SetColor("_EmissionColor", {std::min(1.0f, glow.r * 2.0f + 0.3f), glow.g * 2.0f,
                                              glow.b * 2.0f, 1.0f});
    }
    // Tyres and rims on the wheel objects, which the vehicle controller spins and steers.
    auto tyreMesh = TyreMesh(wheelRadius, wheelWidth);
    auto rimMesh = RimMesh(wheelRadius, wheelWidth);
    for (size_t i = 0; i < object().childCount(); ++i) {
        sl::Object* w = object().child(i);
        if (w->name().rfind("Wheel", 0) != 0)
            continue;
        Part("Tyre", tyreMesh, tyre, w);
        Part("Rim", rimMesh, rim, w);
    }
}

void CarModel::OnFrame() {
    if (!brakeOn_)
        return;
    bool lit = false;
    // The model is usually a child of the car it dresses: the controller is on it or above it.
    if (auto* car = object().GetComponentInParent<sl::vehicle::CarController>()) {
        const sl::vehicle::CarInput& in = car->appliedInput();
        lit = car->enabled() &&
              (in.brake > 0.05f || in.handbrake || (in.throttle < -0.05f && car->speed() > 0.5f));
    }
    if (lit == brakeLit_)
        return;
    brakeLit_ = lit;
    for (auto& h : brakeLamps_) {
        if (sl::Object* o = h.get()) {
            if (auto* r = o->GetComponent<sl::MeshRenderer>())
                r->SetSharedMaterial(lit ? brakeOn_ : brakeOff_);
        }
    }
}

}  // namespace game
