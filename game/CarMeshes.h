#pragma once
// Generated car meshes: bevelled bodies and glasshouses swept along the car's length from a side
// profile, tyres with rounded shoulders and five-spoke rims. All in the car's frame (x right, y up,
// z forward), in metres; no files, so every car is a few numbers in its model.
#include <memory>

namespace sl {
class Mesh;
}

namespace game {

struct CarShape {
    float length = 4.0f;       // m, bumper to bumper
    float width = 1.8f;        // m
    float clearance = 0.25f;   // m, ground to the sill (the model's origin is on the ground)
    float height = 0.55f;      // m, sill to the waist line
    float noseLength = 0.9f;   // m of the front that slopes down to the bumper
    float noseHeight = 0.55f;  // share of `height` left at the front bumper
    float tailLength = 0.5f;   // m of the back that slopes down
    float tailHeight = 0.8f;   // share of `height` left at the rear bumper
    // The glasshouse: its length at the waist, where its middle sits (m from the car's middle,
    // forward positive), its height, the shares of its length the windscreen and rear window
    // lean over, and its width at the waist as a share of the car's.
    float cabinLength = 2.0f;
    float cabinOffset = -0.3f;
    float cabinHeight = 0.45f;
    float windscreen = 0.3f;
    float rearWindow = 0.2f;
    float cabinWidth = 0.85f;
};

// The painted body, from the sill to the waist, bevelled along all its long edges.
std::shared_ptr<sl::Mesh> CarBodyMesh(const CarShape& shape);
// The glasshouse on top of the body: roof, pillars and windows in one piece.
std::shared_ptr<sl::Mesh> CarCabinMesh(const CarShape& shape);
// A tyre around the x axis (the axle), `radius` m, `width` m wide, its shoulders rounded.
std::shared_ptr<sl::Mesh> TyreMesh(float radius, float width);
// A rim inside a tyre of `radius`: the barrel and kRimSpokes spokes on both faces, so that it
// reads from either side of the car and shows the wheel turning. Blurred, the spokes are swept
// into one disc: a wheel turning too fast for its spokes to be followed frame by frame.
constexpr int kRimSpokes = 5;
std::shared_ptr<sl::Mesh> RimMesh(float radius, float width, bool blurred = false);

}  // namespace game
