/*
 * Keeps the engine's camera list, orders it for drawing, and converts points between world,
 * viewport and screen space. A camera joins the list when enabled and leaves it when disabled, and
 * both lookups read that list. Conversions build on each other: targetSize feeds pixelRect, which
 * feeds aspect and the projection, so a change of target or rect shows in the next call. Only the
 * view matrix is kept between calls, matched to the transform's version. The end registers the
 * camera's fields and a loader that makes render targets from a size in the asset name.
 */
#include <engine/render/Camera.h>

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include <engine/core/Assets.h>
#include <engine/core/Object.h>
#include <engine/core/TypeRegistry.h>
#include <engine/render/RenderSystem.h>
#include <engine/render/detail/Registry.h>

namespace sl {

Camera* Camera::main(Engine& engine) {
    Camera* fallback = nullptr;
    for (Camera* c : detail::Lists(engine).cameras.items()) {
        // A tagged camera wins at once, even if it draws to a texture or an earlier fallback was
        // found.
        if (c->object().CompareTag("MainCamera"))
            return c;
        // The strict comparison keeps the earlier camera on a tie: depths 2, 1, 1 pick the second.
        if (!c->targetTexture && (!fallback || c->depth < fallback->depth))
            fallback = c;
    }
    return fallback;
}

std::vector<Camera*> Camera::allCameras(Engine& engine) {
    std::vector<Camera*> out;
    AllCameras(engine, out);
    return out;
}

void Camera::AllCameras(Engine& engine, std::vector<Camera*>& out) {
    const auto& cameras = detail::Lists(engine).cameras.items();
    // Sorting works on this copy, so the registry's own order stays as it was.
    out.assign(cameras.begin(), cameras.end());
    // Cameras with a target first, then by depth; an insertion sort keeps equal ones in order
    // without the heap buffer a stable sort takes, and there are only a few cameras.
    auto before = [](const Camera* a, const Camera* b) {
        bool at = a->targetTexture != nullptr, bt = b->targetTexture != nullptr;
        if (at != bt)
            return at;
        return a->depth < b->depth;
    };
    // Depths 1 and 0 plus a target camera of depth 5 become 0, 1, target after the first pass,
    // then target, 0, 1.
    for (size_t i = 1; i < out.size(); ++i) {
        Camera* c = out[i];
        size_t j = i;
        for (; j > 0 && before(c, out[j - 1]); --j) out[j] = out[j - 1];
        out[j] = c;
    }
}

glm::ivec2 Camera::targetSize() const {
    if (targetTexture)
        return {targetTexture->width(), targetTexture->height()};
    return RenderSystem::ScreenSize(engine());
}

PixelRect Camera::pixelRect() const {
    glm::vec2 size = targetSize();
    // Clamps the edges, not the size, so a rect hanging off the target is cut: x -0.25 with width
    // 0.5 on 800 pixels gives x 0 and width 200.
    float x0 = std::clamp(rect.x, 0.0f, 1.0f), y0 = std::clamp(rect.y, 0.0f, 1.0f);
    float x1 = std::clamp(rect.x + rect.z, 0.0f, 1.0f),
          y1 = std::clamp(rect.y + rect.w, 0.0f, 1.0f);
    // A negative width or height in `rect` puts the second edge before the first; it counts as
    // empty.
    return {x0 * size.x, y0 * size.y, std::max(0.0f, x1 - x0) * size.x,
            std::max(0.0f, y1 - y0) * size.y};
}

void Camera::SetPixelRect(const PixelRect& r) {
    glm::vec2 size = targetSize();
    // Without a target area there is nothing to divide by, so the old rect stays. The stored rect
    // is not clamped; pixelRect does that on reading.
    if (size.x <= 0 || size.y <= 0)
        return;
    rect = {r.x / size.x, r.y / size.y, r.width / size.x, r.height / size.y};
}

float Camera::aspect() const {
    PixelRect r = pixelRect();
    // A rect without height gives 1 instead of dividing by zero.
    return r.height > 0.0f ? r.width / r.height : 1.0f;
}

glm::mat4 Camera::viewMatrix() const {
    const uint64_t version = transform().version();
    // The flag is needed because viewVersion_ starts at 0, which alone could not tell a view never
    // built from one built at version 0.
    if (viewKept_ && viewVersion_ == version)
        return view_;
    // The world is x right, y up, z forward; GL views look down -z, hence the flip.
    glm::mat4 world = glm::translate(glm::mat4(1.0f), transform().position()) *
                      glm::mat4_cast(transform().rotation());
    // The flip is applied after the inverse: a point 5 units ahead is at z 5 in the camera's own
    // space and ends at -5. The object's scale is left out of `world`.
    view_ = glm::scale(glm::mat4(1.0f), glm::vec3(1, 1, -1)) * glm::inverse(world);
    viewVersion_ = version;
    viewKept_ = true;
    return view_;
}

glm::mat4 Camera::projectionMatrix() const {
    float a = aspect();
    // Keeps near positive and far beyond it: near 5 with far 2 draws from 5 to 5.001.
    float n = std::max(nearClipPlane, 1e-4f), f = std::max(farClipPlane, n + 1e-3f);
    if (orthographic) {
        // Size 5 at aspect 2 covers 20 by 10 world units.
        float h = orthographicSize;
        return glm::ortho(-h * a, h * a, -h, h, n, f);
    }
    return glm::perspective(glm::radians(std::clamp(fieldOfView, 0.01f, 179.0f)), a, n, f);
}

glm::vec3 Camera::WorldToViewportPoint(const glm::vec3& world) const {
    glm::vec4 view = viewMatrix() * glm::vec4(world, 1.0f);
    glm::vec4 clip = projectionMatrix() * view;
    // In perspective w is 0 for points in the camera's own plane, so a tiny value stands in.
    // Points behind the camera keep their negative w, which mirrors x and y; callers must check
    // that the returned z is positive.
    float w = std::abs(clip.w) > 1e-12f ? clip.w : 1e-12f;
    return {clip.x / w * 0.5f + 0.5f, clip.y / w * 0.5f + 0.5f, -view.z};
}

glm::vec3 Camera::WorldToScreenPoint(const glm::vec3& world) const {
    glm::vec3 v = WorldToViewportPoint(world);
    PixelRect r = pixelRect();
    return {r.x + v.x * r.width, r.y + v.y * r.height, v.z};
}

glm::vec3 Camera::ViewportToWorldPoint(const glm::vec3& viewport) const {
    // Undoes WorldToViewportPoint without inverting the projection, since z is already a distance
    // along the view axis and not a clip depth.
    float nx = viewport.x * 2.0f - 1.0f, ny = viewport.y * 2.0f - 1.0f, d = viewport.z;
    glm::vec3 view;
    if (orthographic) {
        view = {nx * orthographicSize * aspect(), ny * orthographicSize, -d};
    } else {
        // Half the view height at distance d is d * t. With a 90 degree field, aspect 1 and d 10,
        // viewport (1, 0.5) becomes view point (10, 0, -10).
        float t = std::tan(glm::radians(fieldOfView) * 0.5f);
        view = {nx * d * t * aspect(), ny * d * t, -d};
    }
    return glm::vec3(glm::inverse(viewMatrix()) * glm::vec4(view, 1.0f));
}

glm::vec3 Camera::ScreenToWorldPoint(const glm::vec3& screen) const {
    PixelRect r = pixelRect();
    float vx = r.width > 0 ? (screen.x - r.x) / r.width : 0.0f;
    float vy = r.height > 0 ? (screen.y - r.y) / r.height : 0.0f;
    return ViewportToWorldPoint({vx, vy, screen.z});
}

Ray Camera::ViewportPointToRay(const glm::vec2& viewport) const {
    // Two depths under the same viewport point give the direction: parallel to forward when
    // orthographic, fanning out in perspective. The unit step between them keeps the normalised
    // vector from being zero.
    glm::vec3 a = ViewportToWorldPoint({viewport, nearClipPlane});
    glm::vec3 b = ViewportToWorldPoint({viewport, nearClipPlane + 1.0f});
    return {a, glm::normalize(b - a)};
}

Ray Camera::ScreenPointToRay(const glm::vec2& screen) const {
    PixelRect r = pixelRect();
    glm::vec2 v(r.width > 0 ? (screen.x - r.x) / r.width : 0.0f,
                r.height > 0 ? (screen.y - r.y) / r.height : 0.0f);
    return ViewportPointToRay(v);
}

void Camera::Render() {
    if (RenderSystem* rs = engine().Get<RenderSystem>())
        rs->RenderCamera(*this);
}

void Camera::OnEnable() {
    detail::Lists(engine()).cameras.Add(this);
}

void Camera::OnDisable() {
    detail::Lists(engine()).cameras.Remove(this);
}

namespace {
// A named render target: "builtin:480x270" (with depth) or "builtin:480x270:nodepth". Cameras
// naming the same target share it.
Result<std::shared_ptr<Asset>> LoadRenderTarget(const std::filesystem::path& file,
                                                std::string_view name) {
    if (!file.empty())
        return Error{"RENDER: render targets are made, not loaded: use builtin:WIDTHxHEIGHT"};
    int w = 0, h = 0;
    char rest[16] = {};
    std::string text(name);
    // The count tells the forms apart: "480x270" reads 2 items, "480x270:nodepth" reads 3. The 15
    // character limit leaves room in `rest` for the terminator.
    int n = std::sscanf(text.c_str(), "%dx%d%15s", &w, &h, rest);
    bool noDepth = n == 3 && std::string(rest) == ":nodepth";
    if (n < 2 || w <= 0 || h <= 0 || w > 16384 || h > 16384 || (n == 3 && !noDepth)) {
        return Error{"RENDER: bad render target '" + text +
                     "' (expected WIDTHxHEIGHT or WIDTHxHEIGHT:nodepth)"};
    }
    return std::shared_ptr<Asset>(RenderTarget::Create(w, h, noDepth ? 0 : 24));
}
}  // namespace

SL_REGISTER_ASSET_LOADER(RenderTarget, "render target", LoadRenderTarget);

SL_REGISTER_COMPONENT(Camera, "Camera") {
    // The numbers must match the order of CameraClear's enumerators.
    type.Enum<CameraClear>({{"Sky", 0}, {"SolidColor", 1}, {"DepthOnly", 2}, {"Nothing", 3}});
    SL_FIELD(clearFlags);
    SL_FIELD(backgroundColor);
    SL_FIELD(orthographic);
    SL_FIELD(orthographicSize);
    SL_FIELD(fieldOfView);
    SL_FIELD(nearClipPlane);
    SL_FIELD(farClipPlane);
    SL_FIELD(cullingMask);
    SL_FIELD(rect);
    SL_FIELD(depth);
    SL_FIELD(targetTexture);
}

}  // namespace sl
