#pragma once
// A car's looks, generated from a few numbers: a bevelled body and glasshouse, a spoiler or a
// wing on struts, head lamps and brake lamps, and on each child object named "Wheel..." a tyre
// with a five-spoke rim (the vehicle controller turns those objects, so the spokes show the
// wheels spinning and the front ones steering). The same model serves the car on the course,
// the showroom and any ghost of a run. The brake lamps light up while the car's controller
// brakes (or the car reverses) when there is one on the object or above it (the course's cars
// wear the model as a child).
#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include <engine/core/Component.h>
#include <engine/core/Handle.h>
#include <game/CarMeshes.h>

namespace sl {
class Material;
class MeshRenderer;
class Object;
}  // namespace sl

namespace sl::vehicle {
class CarController;
}  // namespace sl::vehicle

namespace game {

class CarModel : public sl::Component {
  public:
    // The body and glasshouse (see CarShape for what each is).
    float length = 4.0f, width = 1.8f, clearance = 0.25f, height = 0.55f;
    float noseLength = 0.9f, noseHeight = 0.55f, tailLength = 0.5f, tailHeight = 0.8f;
    float cabinLength = 2.0f, cabinOffset = -0.3f, cabinHeight = 0.45f, windscreen = 0.3f,
          rearWindow = 0.2f, cabinWidth = 0.85f;
    CarShape shape() const;
    // Height of the model's ground (where the tyres touch) above its object's origin, m.
    float groundHeight = 0.0f;
    std::shared_ptr<sl::Material> paint, trim, glass, tyre, rim, headLamp, brakeLamp;
    float wheelRadius = 0.35f;
    float wheelWidth = 0.3f;
    // The spoiler (or wing): its size (0 = none), where its middle is above the ground and from
    // the car's middle (m), and the struts it stands on (0 = straight on the boot).
    glm::vec3 spoilerSize{0.0f};
    float spoilerHeight = 0.9f;
    float spoilerZ = -1.8f;
    float strutHeight = 0.0f;
    // A stripe over the bonnet, roof and boot in the trim colour: its width (0 = none), m.
    float stripeWidth = 0.0f;

    void OnCreate() override;
    void OnFrame() override;
    bool built() const { return built_; }
    bool brakeLampsLit() const { return brakeLit_; }
    // Whether a wheel's rim is drawn blurred (its spokes swept into a disc), by wheel object.
    bool rimBlurred(const sl::Object* wheel) const;

  private:
    void Build();
    sl::MeshRenderer* Part(const char* name, std::shared_ptr<sl::Mesh> mesh,
                           const std::shared_ptr<sl::Material>& mat, sl::Object* parent = nullptr);
    sl::MeshRenderer* Block(const char* name, glm::vec3 centre, glm::vec3 size,
                            const std::shared_ptr<sl::Material>& mat);

    void ShowBrakeLamps(const sl::vehicle::CarController* car);
    void ShowRimBlur(sl::vehicle::CarController* car);

    struct Rim {
        sl::Handle<sl::Object> wheel;
        sl::Handle<sl::Object> rim;  // the rim's part, a child of the wheel
        int index = -1;              // the wheel's place in the controller's list, once found
        bool blurred = false;
    };

    bool built_ = false;
    bool brakeLit_ = false;
    std::vector<Rim> rims_;
    std::shared_ptr<sl::Mesh> rimMesh_, blurredRimMesh_;
    std::shared_ptr<sl::Material> blurredRim_;
    std::vector<sl::Handle<sl::Object>> brakeLamps_;
    std::shared_ptr<sl::Material> brakeOff_, brakeOn_;
};

}  // namespace game
