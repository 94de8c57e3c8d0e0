#pragma once
// A camera component. It looks along its object's forward (+z) with up +y and right +x.
// Screen points are pixels from the bottom-left corner of the camera's target (the screen, or its
// target render target); viewport points are 0..1 across the camera's own rect. The z of a screen
// or viewport point is the distance in front of the camera, in world units.
//
// Every enabled camera renders each frame in order of `depth` (targets first, then the screen);
// Render() draws one camera at once, enabled or not.
#include <cstdint>
#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include <engine/core/Color.h>
#include <engine/core/Component.h>
#include <engine/render/RenderTarget.h>

namespace sl {

enum class CameraClear { Sky, SolidColor, DepthOnly, Nothing };

struct PixelRect {
    float x = 0, y = 0, width = 0, height = 0;
};

struct Ray {
    glm::vec3 origin{0.0f};
    glm::vec3 direction{0.0f, 0.0f, 1.0f};
};

class Camera : public Component {
  public:
    CameraClear clearFlags = CameraClear::Sky;
    Color backgroundColor{0.19f, 0.30f, 0.47f, 0.0f};
    bool orthographic = false;
    float orthographicSize = 5.0f;  // half the view height, world units
    float fieldOfView = 60.0f;      // vertical, degrees
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.0f;
    uint32_t cullingMask = 0xFFFFFFFFu;      // bit n = layer n
    glm::vec4 rect{0.0f, 0.0f, 1.0f, 1.0f};  // x, y, width, height as parts of the target
    float depth = 0.0f;
    std::shared_ptr<RenderTarget> targetTexture;

    // The engine's enabled camera on an object tagged "MainCamera"; failing that, its enabled
    // screen camera with the lowest depth; null when there is none.
    static Camera* main(Engine& engine);
    // The engine's enabled cameras, in render order.
    static std::vector<Camera*> allCameras(Engine& engine);
    // The same into `out`, keeping its storage.
    static void AllCameras(Engine& engine, std::vector<Camera*>& out);

    // Size of what the camera draws into (the target, or the screen).
    glm::ivec2 targetSize() const;
    PixelRect pixelRect() const;
    void SetPixelRect(const PixelRect& r);
    float pixelWidth() const { return pixelRect().width; }
    float pixelHeight() const { return pixelRect().height; }
    float aspect() const;

    glm::mat4 viewMatrix() const;        // world to the camera's GL view space (looking down -z)
    glm::mat4 projectionMatrix() const;  // GL clip space
    glm::mat4 viewProjection() const { return projectionMatrix() * viewMatrix(); }

    glm::vec3 WorldToScreenPoint(const glm::vec3& world) const;
    glm::vec3 WorldToViewportPoint(const glm::vec3& world) const;
    glm::vec3 ScreenToWorldPoint(const glm::vec3& screen) const;
    glm::vec3 ViewportToWorldPoint(const glm::vec3& viewport) const;
    Ray ScreenPointToRay(const glm::vec2& screen) const;
    Ray ViewportPointToRay(const glm::vec2& viewport) const;

    // Renders this camera now into its target (or the screen). Nothing happens without a
    // RenderSystem; in the null backend only the bookkeeping runs.
    void Render();

    void OnEnable() override;
    void OnDisable() override;
    uint32_t registryIndex = UINT32_MAX;

  private:
    // The view as last made and the transform's version then: a frame asks for it more than
    // once (the camera's draws, its shadow box, screen points).
    mutable glm::mat4 view_{1.0f};
    mutable uint64_t viewVersion_ = 0;
    mutable bool viewKept_ = false;
};

}  // namespace sl
