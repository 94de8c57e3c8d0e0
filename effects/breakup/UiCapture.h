#pragma once
// The UI part of a capture. The renderer draws cameras into render targets without their camera
// canvases, so the canvases a capture camera draws (camera canvases whose layer its culling mask
// holds) are composited into the read-back image here, from the UI's own triangles for that
// camera: textures sampled nearest, colours multiplied, blended over what is there with the
// alpha kept as coverage, as the renderer blends.
#include <cstdint>

namespace sl {
class Camera;
class Image;
}  // namespace sl

namespace breakup {

// Draws the UI of `camera` (laid out for its current target) into `into`, whose pixels are the
// target's. Returns the number of triangles drawn; 0 without a UI system.
int CompositeCameraCanvases(const sl::Camera& camera, uint32_t cullingMask, sl::Image& into);

}  // namespace breakup
