/*
 * Assembles a car once, at creation, from generated meshes and scaled boxes placed on child
 * objects, and dresses the wheel objects it finds among its children. After that no geometry is
 * made: each frame it finds the vehicle controller and swaps ready-made materials and meshes on
 * the brake lamps and rims, and only when their state changes. Build therefore prepares both looks
 * of each and remembers the objects that the frame methods later switch.
 */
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

// Copied field by field: a new shape value needs a line here and one in the registration above, or
// the meshes keep the CarShape default.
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

// Without a parent the part hangs under this object, raised by groundHeight to put the mesh's
// ground-level origin in place. With a parent, as for wheels, no offset is applied.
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
    // Replaces the position Part has just set, so groundHeight has to be added again here.
    r->transform().SetLocalPosition(centre + glm::vec3(0.0f, groundHeight, 0.0f));
    r->transform().SetLocalScale(size);
    return r;
}

void CarModel::Build() {
    // A second call would duplicate every part and list the lamps and rims twice.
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
        // With CarShape's defaults the stripe runs from z 0.7 to 1.46, so its middle is at 1.08
        // and its length 0.76. The minimum length keeps the box from turning inside out when the
        // cabin reaches past the nose's start.
        Block("Stripe", {0.0f, waist + 0.012f, (from + to) * 0.5f},
              {stripeWidth, 0.02f, std::max(to - from, 0.1f)}, trim);
    }
    if (spoilerSize.x > 0.0f) {
        Block("Spoiler", {0.0f, spoilerHeight, spoilerZ}, spoilerSize, trim);
        if (strutHeight > 0.0f) {
            for (float side : {-1.0f, 1.0f}) {
                // The centre is placed so that the strut's top meets the spoiler's underside: a
                // spoiler at 1.0, 0.04 thick, with struts of 0.2 puts them at 0.88, spanning 0.78
                // to 0.98.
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
        // Follows the end section made by CarBodyMesh: with a noseHeight of 0.55 the bumper spans
        // 0.15 to 0.55 of the height and the lamp sits at 0.4525. The brake lamps follow
        // tailHeight in the same way.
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
        // A clone, so that brightening it leaves the unlit material alone. Without a brakeLamp
        // material brakeOn_ stays empty and the lamps are never switched.
        brakeOn_ = brakeLamp->Clone();
        // Braking: four times the glow.
        sl::Color glow = brakeLamp->GetColor("_EmissionColor");
        brakeOn_->SetColor("_EmissionColor", {std::min(1.0f, glow.r * 2.0f + 0.3f), glow.g * 2.0f,
                                              glow.b * 2.0f, 1.0f});
    }
    // Tyres and rims on the wheel objects, which the vehicle controller spins and steers.
    auto tyreMesh = TyreMesh(wheelRadius, wheelWidth);
    rimMesh_ = RimMesh(wheelRadius, wheelWidth);
    // Only direct children whose names begin with "Wheel" count. The new parts go under the wheel,
    // so the list being walked does not grow.
    for (size_t i = 0; i < object().childCount(); ++i) {
        sl::Object* w = object().child(i);
        if (w->name().rfind("Wheel", 0) != 0)
            continue;
        Part("Tyre", tyreMesh, tyre, w);
        // The wheel is kept with its rim so that it can later be matched to the controller's own
        // list of wheels.
        rims_.push_back({w, &Part("Rim", rimMesh_, rim, w)->object()});
    }
    if (!rims_.empty()) {
        blurredRimMesh_ = RimMesh(wheelRadius, wheelWidth, true);
        // Swept spokes: the alloy mixed with the dark gaps between them, its shine smeared.
        blurredRim_ = rim ? rim->Clone() : std::make_shared<sl::Material>();
        sl::Color c = blurredRim_->GetColor("_Color");
        // Darkened to 70 percent with alpha unchanged; this is a clone, so the sharp rim's
        // material keeps its colour.
        blurredRim_->SetColor("_Color", {c.r * 0.7f, c.g * 0.7f, c.b * 0.7f, c.a});
        if (blurredRim_->HasProperty("_Smoothness"))
            blurredRim_->SetFloat("_Smoothness", blurredRim_->GetFloat("_Smoothness") * 0.5f);
    }
}

// A wheel that was not dressed here reports false.
bool CarModel::rimBlurred(const sl::Object* wheel) const {
    for (const Rim& r : rims_) {
        if (r.wheel.get() == wheel)
            return r.blurred;
    }
    return false;
}

void CarModel::OnFrame() {
    // The model is usually a child of the car it dresses: the controller is on it or above it.
    auto* car = object().GetComponentInParent<sl::vehicle::CarController>();
    ShowBrakeLamps(car);
    ShowRimBlur(car);
}

void CarModel::ShowBrakeLamps(const sl::vehicle::CarController* car) {
    if (!brakeOn_)
        return;
    bool lit = false;
    if (car) {
        const sl::vehicle::CarInput& in = car->appliedInput();
        // Negative throttle counts as braking only while the car still rolls forward faster than
        // 0.5 m/s; once it is backing up the lamps go out. A disabled or absent controller also
        // leaves them dark.
        lit = car->enabled() &&
              (in.brake > 0.05f || in.handbrake || (in.throttle < -0.05f && car->speed() > 0.5f));
    }
    // Renderers are touched only on a change, not every frame.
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

// A wheel the controller draws held back from its true spin turns too fast for the spokes to be
// followed: its rim is drawn blurred, on a margin each way so that it does not flicker between.
void CarModel::ShowRimBlur(sl::vehicle::CarController* car) {
    if (rims_.empty())
        return;
    // The rim looks the same after each turn of one spoke gap, 72 degrees with five spokes, and
    // the controller is told that angle in radians. It comes from kRimSpokes, so it stays in step
    // with the mesh.
    if (car)
        car->wheelPatternAngle = 2.0f * 3.14159265f / static_cast<float>(kRimSpokes);
    for (Rim& r : rims_) {
        // The wheel's place in the controller's list is looked up until found, then reused, so
        // reordering that list later would read the wrong wheel's blur.
        if (car && r.index < 0) {
            for (size_t i = 0; i < car->wheels.size(); ++i) {
                if (car->wheels[i] == r.wheel)
                    r.index = static_cast<int>(i);
            }
        }
        const float blur = car ? car->wheelBlur(r.index) : 0.0f;
        // Two thresholds: a sharp rim blurs above 0.3 and a blurred one sharpens at 0.15 or less.
        // At 0.2 either stays as it is.
        const bool blurred = r.blurred ? blur > 0.15f : blur > 0.3f;
        if (blurred == r.blurred)
            continue;
        r.blurred = blurred;
        if (sl::Object* o = r.rim.get()) {
            if (auto* mr = o->GetComponent<sl::MeshRenderer>()) {
                // Both meshes are shared by all the rims, so a switch only changes which one the
                // renderer points to.
                mr->mesh = blurred ? blurredRimMesh_ : rimMesh_;
                if (blurred)
                    mr->SetSharedMaterial(blurredRim_);
                else if (rim)
                    mr->SetSharedMaterial(rim);
            }
        }
    }
}

}  // namespace game
