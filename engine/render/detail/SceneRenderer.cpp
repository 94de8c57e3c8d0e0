#include <engine/render/detail/SceneRenderer.h>

#include <algorithm>
#include <cassert>
#include <chrono>
#include <cmath>
#include <cstring>
#include <ctime>
#include <functional>
#include <iterator>

#include <glm/gtc/matrix_transform.hpp>

#include <engine/core/Engine.h>
#include <engine/core/Object.h>
#include <engine/render/Light.h>
#include <engine/render/MeshRenderer.h>
#include <engine/render/Overlay.h>
#include <engine/render/ParticleSystem.h>
#include <engine/render/RenderQuality.h>
#include <engine/render/RenderSettings.h>
#include <engine/render/TrailRenderer.h>
#include <engine/render/detail/Defaults.h>
#include <engine/render/detail/Registry.h>
#include <engine/render/gl/Shaders.h>

namespace sl {

namespace {

using Clock = std::chrono::steady_clock;

// Dynamic geometry has no mesh of its own; this marks it in the mesh-change count.
const Mesh* const kDynamicMesh = reinterpret_cast<const Mesh*>(static_cast<uintptr_t>(1));

struct Frustum {
    // The six planes a coordinate to an array, the last plane twice more to make eight: a box is
    // tested against four planes at once where the compiler can.
    alignas(16) float x[8], y[8], z[8], w[8];
    explicit Frustum(const glm::mat4& m) {
        glm::vec4 row[4];
        for (int i = 0; i < 4; ++i) row[i] = glm::vec4(m[0][i], m[1][i], m[2][i], m[3][i]);
        const glm::vec4 planes[6] = {row[3] + row[0], row[3] - row[0], row[3] + row[1],
                                     row[3] - row[1], row[3] + row[2], row[3] - row[2]};
        for (int i = 0; i < 8; ++i) {
            const glm::vec4& p = planes[std::min(i, 5)];
            x[i] = p.x;
            y[i] = p.y;
            z[i] = p.z;
            w[i] = p.w;
        }
    }
    // False when the box lies wholly behind one plane, that is when even its corner farthest
    // along the plane's normal does: the corner whose every coordinate gives the larger product.
    // Every plane is tested, with no way out at the first one behind, so that the loops run
    // four planes at a time.
    bool Intersects(const Bounds& b) const {
        float d[8];
        for (int i = 0; i < 8; ++i) {
            d[i] = std::max(x[i] * b.min.x, x[i] * b.max.x) +
                   std::max(y[i] * b.min.y, y[i] * b.max.y) +
                   std::max(z[i] * b.min.z, z[i] * b.max.z) + w[i];
        }
        int behind = 0;
        for (int i = 0; i < 8; ++i) behind |= d[i] < 0.0f ? 1 : 0;
        return behind == 0;
    }
};

bool InMask(uint32_t mask, int layer) {
    return layer >= 0 && layer < 32 && ((mask >> layer) & 1u);
}

Color Mix(const Color& a, const Color& b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
            a.a + (b.a - a.a) * t};
}

glm::vec3 Rgb(const Color& c) {
    return {c.r, c.g, c.b};
}

// sRGB to linear, as the shaders do it.
glm::vec3 ToLinear(glm::vec3 c) {
    return c * (c * (c * 0.305306011f + 0.682171111f) + 0.012522878f);
}

// The hue of a colour at unit brightness, so that a sky tints the ambient light without changing
// how much of it there is.
glm::vec3 Hue(glm::vec3 c) {
    float lum = glm::dot(c, glm::vec3(0.2126f, 0.7152f, 0.0722f));
    return lum > 1e-4f ? c / lum : glm::vec3(1.0f);
}

glm::vec3 MaterialRgb(const Material& m, std::string_view property, glm::vec3 fallback) {
    return m.HasProperty(property) ? Rgb(m.GetColor(property)) : fallback;
}

constexpr int kShadowMapSize = 1024;
// How far behind the shadowed region (towards the sun) casters are still drawn, m.
constexpr float kCasterReach = 150.0f;
// Shadow maps drawn a frame ahead that in a row did not serve before the next ones wait, and for
// how many frames.
constexpr int kAheadMissesBeforeRest = 3;
constexpr uint64_t kAheadRestFrames = 60;
// How much the light's box reaches past the part of the view it covers, m: a map drawn through
// an earlier frame's box still covers a view that has moved by up to half of this since.
constexpr float kShadowBoxSlack = 2.0f;
// How far a caster may stray from where a map has it, in texels, and still need no map drawn
// ahead: a parked car settles by fractions of a millimetre for ever, which no texel would show.
constexpr float kStillTexels = 0.1f;

// The texels of a `size`-square shadow map that a mesh's local box covers once moved by `model`
// into the light's clip space of `lightViewProj` (orthographic: no divide): x0, y0 inclusive, x1,
// y1 exclusive, widened by a texel against rounding and clamped to the map.
glm::ivec4 Footprint(const Bounds& local, const glm::mat4& lightViewProj, const glm::mat4& model,
                     int size) {
    // Only clip space's x and y are wanted: the first two rows of lightViewProj * model, each
    // summed in the order the whole product sums it.
    glm::vec2 toClip[4];
    const glm::vec2 a0(lightViewProj[0]), a1(lightViewProj[1]), a2(lightViewProj[2]),
        a3(lightViewProj[3]);
    for (int i = 0; i < 4; ++i)
        toClip[i] = a0 * model[i][0] + a1 * model[i][1] + a2 * model[i][2] + a3 * model[i][3];
    const glm::vec3 centre = local.center();
    const glm::vec2 c =
        (toClip[0] * centre.x + toClip[1] * centre.y) + (toClip[2] * centre.z + toClip[3] * 1.0f);
    glm::vec3 half = local.size() * 0.5f;
    glm::vec2 extent(0.0f);
    for (int i = 0; i < 3; ++i) extent += glm::abs(toClip[i]) * half[i];
    const float scale = static_cast<float>(size) * 0.5f;
    // Rounded down (less a texel) or up (plus one) and clamped to the map: clamped to a little
    // beyond it first, so that a conversion to int rounds without the library's floor and ceil.
    const float beyond = static_cast<float>(size) + 4.0f;
    auto texel = [&](float ndc, bool up) {
        const float t = std::clamp((ndc + 1.0f) * scale, -4.0f, beyond);
        int i = static_cast<int>(t);  // towards zero
        if (up)
            i += static_cast<float>(i) < t ? 2 : 1;
        else
            i -= static_cast<float>(i) > t ? 2 : 1;
        return std::clamp(i, 0, size);
    };
    return {texel(c.x - extent.x, false), texel(c.y - extent.y, false), texel(c.x + extent.x, true),
            texel(c.y + extent.y, true)};
}

// The world box around a mesh's local box moved by `m`.
Bounds BoxThrough(const Bounds& local, const glm::mat4& m) {
    glm::vec3 center = glm::vec3(m * glm::vec4(local.center(), 1.0f));
    glm::vec3 half = local.size() * 0.5f;
    glm::vec3 extent(0.0f);
    for (int i = 0; i < 3; ++i) extent += glm::abs(glm::vec3(m[i])) * half[i];
    return {center - extent, center + extent};
}

bool SameMatrix(const glm::mat4& a, const glm::mat4& b) {
    return std::memcmp(&a, &b, sizeof(glm::mat4)) == 0;
}

// The most any corner of a mesh's local box moves between matrices `a` and `b`, m.
float Apart(const Bounds& local, const glm::mat4& a, const glm::mat4& b) {
    float most = 0.0f;
    for (int i = 0; i < 8; ++i) {
        const glm::vec4 p((i & 1) ? local.max.x : local.min.x, (i & 2) ? local.max.y : local.min.y,
                          (i & 4) ? local.max.z : local.min.z, 1.0f);
        most = std::max(most, glm::distance(glm::vec3(a * p), glm::vec3(b * p)));
    }
    return most;
}

// Where a pose that went from `previous` to `now` goes by the same change again: its origin as
// far again in a straight line, its axes turned on as much about it (a rolling wheel keeps to its
// axle, which one world-space product of the change would swing about the wheel's last centre).
glm::mat4 PoseAhead(const glm::mat4& previous, const glm::mat4& now) {
    const glm::mat3 was(previous), is(now);
    glm::mat4 ahead(is * glm::inverse(was) * is);
    ahead[3] = 2.0f * now[3] - previous[3];
    return ahead;
}

// Shadow casters by mesh (for batching), then renderer.
constexpr auto CasterBefore = [](const auto& a, const auto& b) {
    std::less<const void*> less;
    if (a.mesh != b.mesh)
        return less(a.mesh, b.mesh);
    return less(a.renderer, b.renderer);
};

bool Empty(const glm::ivec4& r) {
    return r.x >= r.z || r.y >= r.w;
}

glm::ivec4 Union(const glm::ivec4& a, const glm::ivec4& b) {
    if (Empty(a))
        return b;
    if (Empty(b))
        return a;
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.z, b.z), std::max(a.w, b.w)};
}

bool Overlap(const glm::ivec4& a, const glm::ivec4& b) {
    return a.x < b.z && b.x < a.z && a.y < b.w && b.y < a.w;
}

// A quad's four corners, in the order the shared quad index buffer draws them (0 1 2, 0 2 3).
inline void WriteQuad(gl::DynamicVertex* q, glm::vec3 tl, glm::vec3 tr, glm::vec3 br, glm::vec3 bl,
                      glm::vec4 c) {
    q[0] = {tl, {0, 0}, c};
    q[1] = {tr, {1, 0}, c};
    q[2] = {br, {1, 1}, c};
    q[3] = {bl, {0, 1}, c};
}

}  // namespace

// Wall time between laps, each lap added to one step's total; does nothing while off.
class SceneRenderer::StepClock {
  public:
    explicit StepClock(bool on) : on_(on) {
        if (on_) {
            last_ = Clock::now();
            cpuAtStart_ = ThreadCpuSeconds();
        }
    }
    void Lap(double& step) {
        if (!on_)
            return;
        Clock::time_point now = Clock::now();
        step += std::chrono::duration<double>(now - last_).count();
        last_ = now;
    }
    // The thread's CPU time since the clock was made, added to `into`.
    void AddCpu(double& into) const {
        if (on_)
            into += ThreadCpuSeconds() - cpuAtStart_;
    }

  private:
    // 0 where the platform has no per-thread CPU clock.
    static double ThreadCpuSeconds() {
#ifdef CLOCK_THREAD_CPUTIME_ID
        timespec ts{};
        if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts) == 0)
            return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
#endif
        return 0.0;
    }

    bool on_;
    Clock::time_point last_{};
    double cpuAtStart_ = 0.0;
};

// The camera's view, the sky's two-coloured ambient light, exposure and fog, as the shaders read
// them for the whole camera.
gl::FrameUniforms SceneRenderer::FrameUniformsFor(const Camera& camera, const glm::mat4& viewProj,
                                                  glm::vec3 eye) {
    gl::FrameUniforms frame;
    frame.viewProj = viewProj;
    frame.invViewProj = glm::inverse(viewProj);
    frame.cameraPos = eye;
    Color ambient = RenderSettings::Ambient(engine_);
    frame.ambient = {ambient.r, ambient.g, ambient.b};
    const RenderSettings* settings = RenderSettings::Active(engine_);
    std::shared_ptr<Material> sky = RenderSettings::SkyMaterial(engine_);
    // The ambient light takes its hue from the sky above and the ground colour below.
    glm::vec3 base = ToLinear(frame.ambient);
    glm::vec3 top = MaterialRgb(*sky, "_TopColor", glm::vec3(0.5f));
    glm::vec3 horizon = MaterialRgb(*sky, "_HorizonColor", glm::vec3(0.7f));
    glm::vec3 ground = MaterialRgb(*sky, "_GroundColor", glm::vec3(0.35f));
    glm::vec3 skyHue = glm::mix(Hue(ToLinear(horizon)), Hue(ToLinear(top)), 0.5f);
    // Brighter from above than from below, as much on average as the ambient colour says.
    frame.ambientSky = base * glm::mix(glm::vec3(1.0f), skyHue, 0.25f) * 1.3f;
    frame.ambientGround = base * glm::mix(glm::vec3(1.0f), Hue(ToLinear(ground)), 0.3f) * 0.7f;
    frame.exposure = settings ? settings->exposure : 1.0f;
    bool fog = settings ? settings->fog : true;
    if (fog && !camera.orthographic) {
        glm::vec3 fogRgb =
            camera.clearFlags == CameraClear::Sky ? horizon : Rgb(camera.backgroundColor);
        frame.fogColor = glm::vec4(fogRgb, 1.0f);
        frame.fogParams = {settings ? settings->fogStart : 60.0f,
                           settings ? settings->fogDensity : 0.0022f};
    }
    return frame;
}

void SceneRenderer::ClearTarget(const Camera& camera) {
    switch (camera.clearFlags) {
        case CameraClear::Sky:
        case CameraClear::SolidColor:
            device_->Clear(true, camera.backgroundColor, true);
            break;
        case CameraClear::DepthOnly:
            device_->Clear(false, {}, true);
            break;
        case CameraClear::Nothing:
            break;
    }
}

RenderStats SceneRenderer::RenderCamera(const Camera& camera, RenderTarget& screen) {
    auto start = Clock::now();
    RenderStats stats;
    StepClock steps(timeSteps_);
    stats.cameras = 1;
    RenderTarget& target = camera.targetTexture ? *camera.targetTexture : screen;
    PixelRect r = camera.pixelRect();
    int x = static_cast<int>(std::lround(r.x)), y = static_cast<int>(std::lround(r.y));
    int w = static_cast<int>(std::lround(r.width)), h = static_cast<int>(std::lround(r.height));
    if (w <= 0 || h <= 0)
        return stats;
    const RenderQuality quality = CurrentRenderQuality(engine_);
    if (device_)
        device_->SetQuality(quality);

    glm::mat4 view = camera.viewMatrix();
    glm::mat4 proj = camera.projectionMatrix();
    glm::mat4 viewProj = proj * view;
    glm::vec3 eye = camera.transform().position();
    glm::vec3 forward = camera.transform().forward();

    // Without a device nothing reads the camera's uniforms but the sun's, set below.
    gl::FrameUniforms frame =
        device_ ? FrameUniformsFor(camera, viewProj, eye) : gl::FrameUniforms{};
    RefreshMeshes();
    Light* sun = Light::Sun(engine_);
    if (sun) {
        frame.lightDir = glm::normalize(sun->transform().forward());
        frame.lightColor = ToLinear(Rgb(sun->color)) * sun->intensity;
        frame.hasSun = true;
    }
    if (sun && sun->shadows && quality == RenderQuality::High) {
        RenderShadows(camera, frame.lightDir, frame, stats, steps);
    }

    lastShader_ = -1;
    lastMaterial_ = 0;
    lastMesh_ = nullptr;
    bool ready = device_ && device_->BindTarget(target);
    if (ready) {
        device_->SetViewport(x, y, w, h);
        device_->BeginCamera(frame);
    }
    steps.Lap(stats.steps.targetSwitch);
    if (ready)
        ClearTarget(camera);
    steps.Lap(stats.steps.clear);
    // The sky is drawn after the opaque geometry, depth-tested on the far plane, so that it shades
    // only the pixels nothing else covers; a target without depth has it first, under everything.
    bool skyLast = camera.clearFlags == CameraClear::Sky;
    if (skyLast && target.depthBits() == 0) {
        gl::Device* keep = device_;
        device_ = ready ? device_ : nullptr;
        DrawSky(stats);
        device_ = keep;
        skyLast = false;
    }

    steps.Lap(stats.steps.mainDraws);
    Collect(camera, viewProj, eye, forward, stats);
    steps.Lap(stats.steps.collect);
    if (!ready) {
        // Without a device the draws are only counted.
        gl::Device* keep = device_;
        device_ = nullptr;
        Submit(camera, skyLast, stats);
        device_ = keep;
    } else {
        Submit(camera, skyLast, stats);
    }
    steps.Lap(stats.steps.mainDraws);
    stats.stateChanges = stats.shaderChanges + stats.materialChanges + stats.meshChanges;
    stats.submissionSeconds = std::chrono::duration<double>(Clock::now() - start).count();
    steps.AddCpu(stats.steps.submissionCpu);
    return stats;
}

SceneRenderer::ShadowBox SceneRenderer::ShadowBoxFor(const Camera& camera,
                                                     const glm::vec3& lightDir, float reach) {
    // The part of the view the shadows cover, as a sphere: its size does not change as the
    // camera turns, so the map's texels stay the same size and shadow edges do not crawl.
    glm::vec3 corners[8];
    int n = 0;
    glm::mat4 toWorld = glm::inverse(camera.viewMatrix());
    const PixelRect pixels = camera.pixelRect();
    float aspect = pixels.height > 0 ? pixels.width / pixels.height : 1.0f;
    for (float d : {camera.nearClipPlane, reach}) {
        float hh = camera.orthographic ? camera.orthographicSize
                                       : d * std::tan(glm::radians(camera.fieldOfView) * 0.5f);
        float hw = hh * aspect;
        for (float sx : {-1.0f, 1.0f}) {
            for (float sy : {-1.0f, 1.0f})
                corners[n++] = glm::vec3(toWorld * glm::vec4(sx * hw, sy * hh, -d, 1.0f));
        }
    }
    glm::vec3 centre(0.0f);
    for (const glm::vec3& c : corners) centre += c * 0.125f;
    float radius = 0.0f;
    for (const glm::vec3& c : corners) radius = std::max(radius, glm::distance(c, centre));
    ShadowBox box;
    box.radius = std::ceil(radius) + kShadowBoxSlack;

    glm::vec3 up = std::abs(lightDir.y) > 0.99f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
    // Mirrored in x like the cameras' views of this left-handed world, so that the same faces are
    // front faces and culling keeps the sides that face the sun.
    glm::mat4 lightView = glm::scale(glm::mat4(1.0f), glm::vec3(-1.0f, 1.0f, 1.0f)) *
                          glm::lookAt(glm::vec3(0.0f), lightDir, up);
    // The centre moves in whole texels across the map, for the same reason.
    box.texel = 2.0f * box.radius / static_cast<float>(kShadowMapSize);
    box.centre = glm::vec3(lightView * glm::vec4(centre, 1.0f));
    glm::vec3 c = box.centre;
    c.x = std::floor(c.x / box.texel) * box.texel;
    c.y = std::floor(c.y / box.texel) * box.texel;
    const float r = box.radius;
    glm::mat4 lightProj =
        glm::ortho(c.x - r, c.x + r, c.y - r, c.y + r, -(c.z + r + kCasterReach), -(c.z - r));
    box.lightViewProj = lightProj * lightView;
    return box;
}

bool SceneRenderer::CastersMatch(const std::vector<Caster>& held, const std::vector<Caster>& now,
                                 float tolerance) {
    if (held.size() != now.size())
        return false;
    for (size_t i = 0; i < held.size(); ++i) {
        const Caster& was = held[i];
        const Caster& is = now[i];
        // The held mesh is looked at only once it is known to be this frame's (still alive).
        if (was.mesh != is.mesh || was.renderer != is.renderer ||
            was.meshVersion != is.meshVersion || was.indexCount != is.indexCount)
            return false;
        if (was.model != is.model && Apart(is.mesh->bounds(), was.model, is.model) > tolerance)
            return false;
    }
    return true;
}

void SceneRenderer::GatherCasters(const Camera& camera, const glm::mat4& lightViewProj,
                                  bool ahead) {
    // Opaque meshes seen by the camera's layers and inside the light's box cast; one instanced
    // draw per mesh.
    casters_.clear();
    Frustum frustum(lightViewProj);
    for (uint32_t index : casterOrder_) {
        const MeshEntry& e = meshes_[index];
        if (!InMask(camera.cullingMask, e.layer))
            continue;
        // Where the caster's last frame's motion takes it, worked out only here: only a map
        // drawn ahead (with a device) asks for it.
        const glm::mat4* model = &e.drawn;
        if (ahead && !SameMatrix(e.previous, e.drawn)) {
            poseAhead_ = PoseAhead(e.previous, e.drawn);
            if (!SameMatrix(poseAhead_, e.drawn))
                model = &poseAhead_;
        }
        const bool moves = model != &e.drawn;
        if (!frustum.Intersects(moves ? BoxThrough(e.mesh->bounds(), *model) : e.bounds))
            continue;
        casters_.push_back({e.mesh, e.renderer, e.mesh->version(), e.mesh->indices.size(), *model,
                            Footprint(e.mesh->bounds(), lightViewProj, *model, kShadowMapSize)});
    }
    // casterOrder_'s order, by mesh (for batching), then renderer: the order a map's casters are
    // compared in.
    assert(std::is_sorted(casters_.begin(), casters_.end(), CasterBefore));
}

void SceneRenderer::RenderShadows(const Camera& camera, const glm::vec3& lightDir,
                                  gl::FrameUniforms& frame, RenderStats& stats, StepClock& steps) {
    const RenderSettings* settings = RenderSettings::Active(engine_);
    float reach = std::min(settings ? settings->shadowDistance : 45.0f, camera.farClipPlane);
    if (reach <= camera.nearClipPlane)
        return;
    const ShadowBox box = ShadowBoxFor(camera, lightDir, reach);

    // A map drawn in an earlier frame has been rasterised by now, so the draws that sample it do
    // not wait for the rasteriser as they would for a map drawn just before them. It serves while
    // it still covers this frame's view and holds this frame's casters where they are drawn,
    // give or take a texel; otherwise the front map is brought up to date now. Without a device
    // nothing waits, and the map is simply kept up to date.
    const ShadowMapContents& front = shadowMaps_[frontMap_];
    bool earlier = false;
    bool gatheredThroughBox = false;  // casters_ already holds this frame's box's casters
    if (device_ && front.valid && front.size == kShadowMapSize && front.box.radius == box.radius &&
        glm::distance(front.box.centre, box.centre) <= kShadowBoxSlack * 0.5f) {
        GatherCasters(camera, front.box.lightViewProj, false);
        gatheredThroughBox = front.box.lightViewProj == box.lightViewProj;
        earlier = !casters_.empty() && CastersMatch(front.casters, casters_, front.box.texel);
    }
    // A map drawn ahead that does not serve: the casters' motion did not go as foreseen.
    const uint64_t frameNumber = engine_.time().frameCount();
    if (aheadFront_ && frameNumber != aheadFrame_)
        aheadMisses_ = earlier ? 0 : aheadMisses_ + 1;
    if (earlier) {
        ++stats.shadowMapsFromEarlierFrames;
        steps.Lap(stats.steps.shadowCollect);
    } else {
        if (!gatheredThroughBox)
            GatherCasters(camera, box.lightViewProj, false);
        if (casters_.empty()) {
            // Nothing casts: the camera draws without shadows, and a map must be drawn whole
            // again before it is next used.
            shadowMaps_[0].valid = shadowMaps_[1].valid = false;
            steps.Lap(stats.steps.shadowCollect);
            return;
        }
        DrawShadowMap(frontMap_, box, stats, steps);
    }
    const int sampled = frontMap_;
    const ShadowMapContents& map = shadowMaps_[sampled];
    frame.shadowMatrix = map.box.lightViewProj;
    // Offset along the normal: a little more than a texel's diagonal.
    frame.shadowParams = {1.0f, 1.0f / static_cast<float>(map.size), map.box.texel * 2.0f,
                          reach * 0.8f};
    frame.shadowFar = reach;

    // The next frame's map, drawn now into the other one so that it has been rasterised when it
    // is sampled: the casters where their motion takes them, through this frame's box. Nothing
    // is drawn while the front map already holds just that, give or take a small part of a
    // texel (the casters and the view are still); the casters are measured against the map, not
    // the frame before, so a slow creep is drawn once it has gone that far.
    // Casters that keep moving otherwise than foreseen (something moved in uneven jumps) would
    // only make it a second pass each frame: after a few misses it rests for a while. Without a
    // device there is no rasteriser to wait for, and so nothing to draw ahead.
    aheadFront_ = false;
    if (aheadMisses_ >= kAheadMissesBeforeRest) {
        aheadMisses_ = 0;
        aheadRestUntil_ = frameNumber + kAheadRestFrames;
    }
    if (device_ && frameNumber >= aheadRestUntil_) {
        GatherCasters(camera, box.lightViewProj, true);
        if (!casters_.empty() && !(map.box.lightViewProj == box.lightViewProj &&
                                   CastersMatch(map.casters, casters_, box.texel * kStillTexels))) {
            DrawShadowMap(1 - sampled, box, stats, steps);
            frontMap_ = 1 - sampled;
            aheadFront_ = true;
            aheadFrame_ = frameNumber;
        }
    }
    steps.Lap(stats.steps.shadowCollect);
    if (device_)
        device_->SampleShadowMap(sampled);
}

void SceneRenderer::DrawShadowMap(int index, const ShadowBox& box, RenderStats& stats,
                                  StepClock& steps) {
    ShadowMapContents& map = shadowMaps_[index];
    const int size = kShadowMapSize;
    // The map keeps what it holds while the light's box stays put: only the texels of casters
    // that moved, changed, came or went (where they were and where they are) are drawn again,
    // and nothing at all when none did. Drawn over again, those texels come out as a whole
    // redraw would make them: a caster is clipped to the texels being redrawn, not left out.
    glm::ivec4 redraw{0, 0, size, size};
    if (map.valid && map.size == size && map.box.lightViewProj == box.lightViewProj) {
        redraw = {0, 0, 0, 0};
        const std::vector<Caster>& held = map.casters;
        size_t a = 0, b = 0;
        while (a < held.size() || b < casters_.size()) {
            if (b == casters_.size() || (a < held.size() && CasterBefore(held[a], casters_[b]))) {
                redraw = Union(redraw, held[a++].texels);
            } else if (a == held.size() || CasterBefore(casters_[b], held[a])) {
                redraw = Union(redraw, casters_[b++].texels);
            } else {
                const Caster& was = held[a++];
                const Caster& is = casters_[b++];
                if (was.meshVersion != is.meshVersion || was.indexCount != is.indexCount ||
                    was.model != is.model || was.texels != is.texels)
                    redraw = Union(Union(redraw, was.texels), is.texels);
            }
        }
        // Most of the map: drawing it whole costs no more.
        const int64_t area = static_cast<int64_t>(redraw.z - redraw.x) * (redraw.w - redraw.y);
        if (!Empty(redraw) && area * 2 > static_cast<int64_t>(size) * size)
            redraw = {0, 0, size, size};
    }
    const bool whole = redraw == glm::ivec4(0, 0, size, size);
    map.casters.swap(casters_);  // casters_ now holds the map's old storage, reused next pass
    map.valid = true;
    map.size = size;
    map.box = box;
    const std::vector<Caster>& casters = map.casters;

    drawnCasters_.clear();
    matrices_.clear();
    if (!Empty(redraw)) {
        for (size_t k = 0; k < casters.size(); ++k) {
            if (whole || Overlap(casters[k].texels, redraw)) {
                drawnCasters_.push_back(k);
                matrices_.push_back(casters[k].model);
            }
        }
    }
    steps.Lap(stats.steps.shadowCollect);
    if (drawnCasters_.empty())
        return;
    if (device_) {
        device_->UploadInstances(matrices_.data(), matrices_.size());
        device_->BeginShadowPass(index, size, box.lightViewProj, whole ? nullptr : &redraw);
    }
    steps.Lap(stats.steps.shadowBegin);
    size_t i = 0;
    while (i < drawnCasters_.size()) {
        const Mesh* mesh = casters[drawnCasters_[i]].mesh;
        size_t j = i + 1;
        while (j < drawnCasters_.size() && casters[drawnCasters_[j]].mesh == mesh) ++j;
        if (device_)
            device_->DrawShadowInstanced(*const_cast<Mesh*>(mesh), i, j - i);
        ++stats.drawCalls;
        ++stats.shadowDrawCalls;
        stats.triangles += static_cast<int64_t>(mesh->triangleCount() * (j - i));
        i = j;
    }
    if (device_)
        device_->EndShadowPass();
    steps.Lap(stats.steps.shadowDraws);
}

void SceneRenderer::ForgetShadowMap() {
    shadowMaps_[0].valid = shadowMaps_[1].valid = false;
    forgetMotion_ = true;
    aheadFront_ = false;
    aheadMisses_ = 0;
    aheadRestUntil_ = 0;
}

SceneRenderer::MeshEntry SceneRenderer::MakeEntry(const MeshRenderer& r) {
    MeshEntry e;
    e.renderer = &r;
    e.mesh = r.mesh && !r.mesh->indices.empty() ? r.mesh.get() : nullptr;
    const Material& mat = r.drawMaterial();
    e.mat = &mat;
    e.shaderInfo = &mat.shader();
    e.material = mat.id();
    e.queue = mat.renderQueue();
    e.order = r.sortingOrder;
    e.layer = r.object().layer();
    e.castShadows = r.castShadows;
    e.caster = e.castShadows && e.queue < RenderQueue::Transparent && e.shaderInfo->lit;
    return e;
}

bool SceneRenderer::EntryCurrent(const MeshEntry& e) {
    const MeshRenderer& r = *e.renderer;
    const Mesh* mesh = r.mesh && !r.mesh->indices.empty() ? r.mesh.get() : nullptr;
    const Material& mat = r.drawMaterial();
    // The id as well as the address: a material made where a freed one was is another.
    return mesh == e.mesh && &mat == e.mat && mat.id() == e.material &&
           &mat.shader() == e.shaderInfo && mat.renderQueue() == e.queue &&
           r.sortingOrder == e.order && r.castShadows == e.castShadows &&
           r.object().layer() == e.layer;
}

void SceneRenderer::RefreshMeshes() {
    const auto& registry = detail::Lists(engine_).renderers;
    bool current = registry.version() == meshesVersion_;
    for (size_t i = 0; current && i < meshes_.size(); ++i) current = EntryCurrent(meshes_[i]);
    if (!current) {
        oldMeshes_.swap(meshes_);
        meshes_.clear();
        trails_.clear();
        for (const Renderer* r : registry.items()) {
            if (r->kind() == RendererKind::Mesh)
                meshes_.push_back(MakeEntry(*static_cast<const MeshRenderer*>(r)));
            else
                trails_.push_back(static_cast<const TrailRenderer*>(r));
        }
        // The order Collect's items take (transparent ones are sorted again by distance).
        std::sort(meshes_.begin(), meshes_.end(), [](const MeshEntry& a, const MeshEntry& b) {
            if (a.queue != b.queue)
                return a.queue < b.queue;
            if (a.order != b.order)
                return a.order < b.order;
            if (a.shaderInfo->id != b.shaderInfo->id)
                return a.shaderInfo->id < b.shaderInfo->id;
            if (a.material != b.material)
                return a.material < b.material;
            return a.mesh < b.mesh;
        });
        casterOrder_.clear();
        for (size_t i = 0; i < meshes_.size(); ++i) {
            if (meshes_[i].mesh && meshes_[i].caster)
                casterOrder_.push_back(static_cast<uint32_t>(i));
        }
        // The shadow pass's order (by mesh, then renderer): the casters it gathers come out of
        // this list sorted, with no sort of their large entries every pass.
        std::sort(casterOrder_.begin(), casterOrder_.end(),
                  [this](uint32_t a, uint32_t b) { return CasterBefore(meshes_[a], meshes_[b]); });
        meshesVersion_ = registry.version();
        // Room for every caster in each list a shadow pass fills or keeps, so that none grows
        // as more casters come into the light's box.
        casters_.reserve(casterOrder_.size());
        for (ShadowMapContents& map : shadowMaps_) map.casters.reserve(casterOrder_.size());
        drawnCasters_.reserve(casterOrder_.size());
        matrices_.reserve(meshes_.size());
        oldMeshes_.reserve(meshes_.size());
        // Renderers that stay keep their poses, so that their motion is still known.
        auto byRenderer = [](const MeshEntry& a, const MeshEntry& b) {
            return std::less<const MeshRenderer*>()(a.renderer, b.renderer);
        };
        std::sort(oldMeshes_.begin(), oldMeshes_.end(), byRenderer);
        for (MeshEntry& e : meshes_) {
            auto was = std::lower_bound(oldMeshes_.begin(), oldMeshes_.end(), e, byRenderer);
            if (was != oldMeshes_.end() && was->renderer == e.renderer && was->hasPose) {
                e.drawn = was->drawn;
                e.previous = was->previous;
                e.hasPose = true;
            }
        }
        oldMeshes_.clear();
    }
    // The poses move on once a frame, however many cameras draw it.
    const uint64_t frame = engine_.time().frameCount();
    const bool newFrame = frame != posesFrame_;
    posesFrame_ = frame;
    for (MeshEntry& e : meshes_) {
        if (!e.mesh)
            continue;
        const Transform& t = e.renderer->transform();
        if (newFrame && e.hasPose)
            e.previous = e.drawn;
        const bool carried = t.DrawnLocalToWorld(e.drawn);
        if (!e.hasPose || forgetMotion_) {
            e.previous = e.drawn;
            e.hasPose = true;
        }
        // Most renderers are drawn where they are: their kept bounds serve.
        e.bounds = carried ? BoxThrough(e.mesh->bounds(), e.drawn) : e.renderer->worldBounds();
    }
    forgetMotion_ = false;
}

bool SceneRenderer::ItemBefore(const Item& a, const Item& b) {
    if (a.queue != b.queue)
        return a.queue < b.queue;
    if (a.order != b.order)
        return a.order < b.order;
    if (a.queue >= RenderQueue::Transparent) {
        if (a.distance != b.distance)
            return a.distance > b.distance;
    }
    if (a.shader != b.shader)
        return a.shader < b.shader;
    if (a.material != b.material)
        return a.material < b.material;
    if (a.kind != b.kind)
        return a.kind < b.kind;
    return a.mesh < b.mesh;
}

void SceneRenderer::Collect(const Camera& camera, const glm::mat4& viewProj, glm::vec3 eye,
                            glm::vec3 forward, RenderStats& stats) {
    items_.clear();
    dynamicItems_.clear();
    // Room for every renderer and particle system at once (items_ and mergedItems_ trade places),
    // so that none of the lists grows when more come into view.
    const auto& particleSystems = detail::Lists(engine_).particleSystems.items();
    const size_t room = meshes_.size() + trails_.size() + particleSystems.size();
    items_.reserve(room);
    dynamicItems_.reserve(room);
    mergedItems_.reserve(room);
    Frustum frustum(viewProj);
    const uint32_t mask = camera.cullingMask;
    auto distanceOf = [&](glm::vec3 p) {
        return camera.orthographic ? glm::dot(p - eye, forward) : glm::length(p - eye);
    };

    // Opaque meshes come out of the kept list in draw order; what sorts by distance, and what
    // has no mesh of its own, is sorted here and merged in.
    for (uint32_t index = 0; index < meshes_.size(); ++index) {
        const MeshEntry& e = meshes_[index];
        if (!e.mesh || !InMask(mask, e.layer))
            continue;
        if (!frustum.Intersects(e.bounds)) {
            ++stats.renderersCulled;
            continue;
        }
        ++stats.renderersDrawn;
        Item item;
        item.mat = e.mat;
        item.queue = e.queue;
        item.order = e.order;
        item.shader = e.shaderInfo->id;
        item.material = e.material;
        item.source = e.renderer;
        item.mesh = e.mesh;
        item.kind = ItemKind::Mesh;
        item.entry = index;
        if (item.queue >= RenderQueue::Transparent) {
            item.distance = distanceOf(e.bounds.center());
            dynamicItems_.push_back(item);
        } else {
            items_.push_back(item);
        }
    }
    for (const TrailRenderer* trail : trails_) {
        if (!InMask(mask, trail->object().layer()) || trail->positionCount() < 1)
            continue;
        const Material& mat = trail->drawMaterial();
        Item item;
        item.mat = &mat;
        item.queue = mat.renderQueue();
        item.order = trail->sortingOrder;
        item.shader = mat.shader().id;
        item.material = mat.id();
        item.source = trail;
        item.kind = ItemKind::Trail;
        item.distance = distanceOf(trail->transform().position());
        dynamicItems_.push_back(item);
    }
    size_t particleRoom = 0;
    for (ParticleSystem* ps : particleSystems) {
        particleRoom += ps->particles().capacity() * 4;
        if (!ps->renderer.enabled || ps->particleCount() == 0 ||
            !InMask(mask, ps->object().layer()))
            continue;
        const Material& mat =
            ps->renderer.material ? *ps->renderer.material : *detail::DefaultParticleMaterial();
        Item item;
        item.mat = &mat;
        item.queue = mat.renderQueue();
        item.shader = mat.shader().id;
        item.material = mat.id();
        item.source = ps;
        item.kind = ItemKind::Particles;
        item.distance = distanceOf(ps->transform().position());
        dynamicItems_.push_back(item);
    }
    // Four corners for each particle every system keeps room for: the finish's burst is drawn
    // the first time without growing the vertex list.
    vertices_.reserve(particleRoom);
    if (dynamicItems_.empty())
        return;
    std::sort(dynamicItems_.begin(), dynamicItems_.end(), ItemBefore);
    mergedItems_.clear();
    std::merge(items_.begin(), items_.end(), dynamicItems_.begin(), dynamicItems_.end(),
               std::back_inserter(mergedItems_), ItemBefore);
    items_.swap(mergedItems_);
}

void SceneRenderer::DrawSky(RenderStats& stats) {
    if (device_)
        device_->DrawSky(*RenderSettings::SkyMaterial(engine_));
    ++stats.drawCalls;
    ++stats.shaderChanges;
    ++stats.materialChanges;
    // The sky has its own program: the next batch binds its shader and material again.
    lastShader_ = -1;
    lastMaterial_ = 0;
}

void SceneRenderer::Submit(const Camera& camera, bool sky, RenderStats& stats) {
    // Every mesh instance's matrix goes up in one buffer; each batch then draws its slice.
    if (device_) {
        matrices_.clear();
        for (const Item& item : items_) {
            if (item.kind == ItemKind::Mesh)
                matrices_.push_back(meshes_[item.entry].drawn);
        }
        if (!matrices_.empty())
            device_->UploadInstances(matrices_.data(), matrices_.size());
    }
    size_t firstInstance = 0;
    size_t i = 0;
    while (i < items_.size()) {
        const Item& first = items_[i];
        if (sky && first.queue >= RenderQueue::Transparent) {
            DrawSky(stats);
            sky = false;
        }
        size_t j = i + 1;
        bool dynamic = first.kind != ItemKind::Mesh;
        while (j < items_.size() && items_[j].material == first.material &&
               (items_[j].kind != ItemKind::Mesh) == dynamic &&
               (dynamic || items_[j].mesh == first.mesh)) {
            ++j;
        }
        const ShaderInfo& shader = first.mat->shader();
        int shaderKey = shader.id * 2 + (dynamic ? 1 : 0);
        if (shaderKey != lastShader_) {
            ++stats.shaderChanges;
            if (device_)
                device_->UseShader(shader, dynamic);
            lastShader_ = shaderKey;
            lastMaterial_ = 0;
        }
        if (first.material != lastMaterial_) {
            ++stats.materialChanges;
            if (device_)
                device_->ApplyMaterial(*first.mat);
            lastMaterial_ = first.material;
        }
        const Mesh* mesh = dynamic ? kDynamicMesh : first.mesh;
        if (mesh != lastMesh_) {
            ++stats.meshChanges;
            lastMesh_ = mesh;
        }
        if (!dynamic) {
            size_t count = j - i;
            if (device_)
                device_->DrawMeshInstanced(*const_cast<Mesh*>(first.mesh), firstInstance, count);
            firstInstance += count;
            stats.triangles += static_cast<int64_t>(first.mesh->triangleCount() * count);
        } else {
            vertices_.clear();
            size_t quads = 0;
            for (size_t k = i; k < j; ++k) {
                if (items_[k].kind == ItemKind::Particles) {
                    auto* ps = static_cast<const ParticleSystem*>(items_[k].source);
                    quads += BuildParticles(*ps, camera);
                    stats.particlesDrawn += ps->particleCount();
                } else {
                    quads +=
                        BuildTrail(*static_cast<const TrailRenderer*>(items_[k].source), camera);
                }
            }
            if (device_)
                device_->DrawDynamicQuads(vertices_.data(), vertices_.size());
            stats.triangles += static_cast<int64_t>(quads * 2);
        }
        ++stats.drawCalls;
        i = j;
    }
    if (sky)
        DrawSky(stats);
}

size_t SceneRenderer::BuildParticles(const ParticleSystem& ps, const Camera& camera) {
    const bool local = ps.main.simulationSpace == ParticleSimulationSpace::Local;
    const glm::mat4 toWorld = ps.simulationToWorld();
    const glm::mat3 toWorldLinear(toWorld);
    glm::vec3 ls = glm::abs(ps.transform().lossyScale());
    const float sizeScale = local ? (ls.x + ls.y + ls.z) / 3.0f : 1.0f;
    const glm::vec3 right = camera.transform().right(), up = camera.transform().up();
    const glm::vec3 eye = camera.transform().position(), forward = camera.transform().forward();
    const bool stretch = ps.renderer.renderMode == ParticleRenderMode::Stretch;
    const bool colorOverLife = ps.colorOverLifetime.enabled,
               sizeOverLife = ps.sizeOverLifetime.enabled;
    const Color colorStart = ps.colorOverLifetime.start, colorEnd = ps.colorOverLifetime.end;
    const float sizeStart = ps.sizeOverLifetime.start,
                sizeDelta = ps.sizeOverLifetime.end - ps.sizeOverLifetime.start;
    // How far through its life a particle is (0 while nothing changes over the life), and its
    // size as drawn.
    auto ageOf = [&](const Particle& p) {
        return (colorOverLife || sizeOverLife) && p.startLifetime > 0.0f
                   ? std::clamp(1.0f - p.remainingLifetime / p.startLifetime, 0.0f, 1.0f)
                   : 0.0f;
    };
    auto sizeOf = [&](const Particle& p, float age) {
        const float size = p.size * sizeScale;
        return sizeOverLife ? size * (sizeStart + sizeDelta * age) : size;
    };
    const auto& particles = ps.particles();
    if (!device_) {
        // Only counted: one quad a particle of some size.
        size_t quads = 0;
        for (const Particle& p : particles) quads += sizeOf(p, ageOf(p)) > 0.0f ? 1 : 0;
        return quads;
    }

    // Four corners a particle, written in place; particles of no size give their room back.
    const size_t base = vertices_.size();
    vertices_.resize(base + particles.size() * 4);
    gl::DynamicVertex* out = vertices_.data() + base;
    for (const Particle& p : particles) {
        const float age = ageOf(p);
        const float size = sizeOf(p, age);
        if (size <= 0.0f)
            continue;
        Color c = p.startColor;
        if (colorOverLife) {
            Color k = Mix(colorStart, colorEnd, age);
            c = {c.r * k.r, c.g * k.g, c.b * k.b, c.a * k.a};
        }
        const glm::vec3 pos = local ? glm::vec3(toWorld * glm::vec4(p.position, 1.0f)) : p.position;
        const glm::vec4 col = c.vec4();
        const float half = size * 0.5f;
        if (stretch) {
            const glm::vec3 vel = local ? toWorldLinear * p.velocity : p.velocity;
            const float speed = glm::length(vel);
            if (speed > 1e-5f) {
                glm::vec3 axis = vel / speed;
                glm::vec3 toCam = camera.orthographic ? -forward : eye - pos;
                glm::vec3 side = glm::cross(axis, toCam);
                float sl = glm::length(side);
                side = sl > 1e-6f ? side / sl * half : right * half;
                float length = size * ps.renderer.lengthScale + speed * ps.renderer.velocityScale;
                glm::vec3 tail = pos - axis * length;
                WriteQuad(out, pos - side, pos + side, tail + side, tail - side, col);
                out += 4;
                continue;
            }
        }
        const glm::vec3 r = right * half, u = up * half;
        WriteQuad(out, pos - r + u, pos + r + u, pos + r - u, pos - r - u, col);
        out += 4;
    }
    const size_t quads = static_cast<size_t>(out - (vertices_.data() + base)) / 4;
    vertices_.resize(static_cast<size_t>(out - vertices_.data()));
    return quads;
}

size_t SceneRenderer::BuildTrail(const TrailRenderer& trail, const Camera& camera) {
    // The points and their corners go through storage kept between frames: a trail is built
    // again every frame it is drawn.
    std::vector<TrailPoint>& pts = trailPoints_;
    pts.clear();
    for (const auto& p : trail.points()) pts.push_back({p.position, p.age});
    glm::vec3 head = trail.transform().drawnPosition();
    if (pts.empty() || glm::distance(pts.back().position, head) > 1e-5f)
        pts.push_back({head, 0.0f});
    if (pts.size() < 2)
        return 0;
    glm::vec3 eye = camera.transform().position(), forward = camera.transform().forward();
    float life = std::max(trail.time, 1e-4f);
    std::vector<TrailCorners>& corners = trailCorners_;
    corners.resize(pts.size());
    for (size_t i = 0; i < pts.size(); ++i) {
        glm::vec3 p = pts[i].position;
        glm::vec3 tangent =
            pts[std::min(i + 1, pts.size() - 1)].position - pts[i > 0 ? i - 1 : 0].position;
        glm::vec3 toCam = camera.orthographic ? -forward : eye - p;
        glm::vec3 side = glm::cross(tangent, toCam);
        float len = glm::length(side);
        side = len > 1e-6f ? side / len : camera.transform().up();
        float t = std::clamp(pts[i].age / life, 0.0f, 1.0f);
        float width = trail.startWidth + (trail.endWidth - trail.startWidth) * t;
        corners[i] = {p - side * width * 0.5f, p + side * width * 0.5f,
                      Mix(trail.startColor, trail.endColor, t).vec4()};
    }
    // One quad a segment (left i, right i, right i+1, left i+1), drawn by the shared quad indices.
    for (size_t i = 0; i + 1 < pts.size(); ++i) {
        float u0 = static_cast<float>(i) / (pts.size() - 1),
              u1 = static_cast<float>(i + 1) / (pts.size() - 1);
        const TrailCorners& a = corners[i];
        const TrailCorners& b = corners[i + 1];
        vertices_.push_back({a.left, {u0, 0}, a.color});
        vertices_.push_back({a.right, {u0, 1}, a.color});
        vertices_.push_back({b.right, {u1, 1}, b.color});
        vertices_.push_back({b.left, {u1, 0}, b.color});
    }
    return pts.size() - 1;
}

// Whether an overlay texture can share a draw with others: read from level 0 (no mipmaps) and
// the right way up (not a render target). White (null) shares with anything.
static bool SharesOverlayDraw(const Texture* t) {
    if (!t)
        return true;
    return !t->isRenderTarget() && !t->samplesMipmaps();
}

// What a texture's sampling looks like to a driver that builds a shader for each: filter, wrap
// and whether each side is a power of two. The textures of one shared draw are all of one kind
// (and its unused slots repeat one of them), so the overlay needs one such shader for each kind,
// not one for every mix of textures the HUD happens to show together.
static int OverlayTextureKind(const Texture& t) {
    auto pot = [](int n) { return n > 0 && (n & (n - 1)) == 0; };
    return (t.filter == TextureFilter::Nearest ? 1 : 0) | (t.wrap == TextureWrap::Repeat ? 2 : 0) |
           (pot(t.width()) ? 4 : 0) | (pot(t.height()) ? 8 : 0);
}

RenderStats SceneRenderer::DrawOverlay(RenderTarget& screen) {
    RenderStats stats;
    if (Overlay::Of(engine_).batchCount() == 0)
        return stats;
    auto start = Clock::now();
    StepClock steps(timeSteps_);
    bool ready = device_ && device_->BindTarget(screen);
    const Overlay& overlay = Overlay::Of(engine_);
    const auto& all = overlay.vertices();
    std::vector<Overlay::Batch>& batches = overlayBatches_;
    overlay.SortedBatches(batches);
    // A texture switch costs a software rasteriser's driver more than the draw: runs of batches
    // share a draw, each vertex naming its texture's slot, until the slots are used up or a
    // texture comes that cannot share. The vertices go in drawing order, sent once; without a
    // device (the null backend) only the draws are counted and no vertex is converted.
    vertices_.clear();
    overlayDraws_.clear();
    overlaySlotTextures_.clear();
    // A draw and a slot at most for each batch the overlay keeps room for: a panel shown in
    // play adds neither.
    overlayDraws_.reserve(batches.capacity());
    overlaySlotTextures_.reserve(batches.capacity());
    size_t first = 0;
    for (const Overlay::Batch& b : batches) {
        float slot = -1.0f;
        if (!SharesOverlayDraw(b.texture)) {
            overlayDraws_.push_back({first, b.vertexCount, b.texture, 0, 0});
        } else {
            if (overlayDraws_.empty() || overlayDraws_.back().alone)
                overlayDraws_.push_back({first, 0, nullptr, overlaySlotTextures_.size(), 0});
            OverlayDraw* draw = &overlayDraws_.back();
            if (b.texture) {
                const int kind = OverlayTextureKind(*b.texture);
                const auto slots =
                    overlaySlotTextures_.begin() + static_cast<ptrdiff_t>(draw->slots);
                auto found = std::find(slots, overlaySlotTextures_.end(), b.texture);
                if (found == overlaySlotTextures_.end() &&
                    (draw->slotCount == gl::kOverlaySlots ||
                     (draw->slotCount > 0 && draw->kind != kind))) {
                    overlayDraws_.push_back({first, 0, nullptr, overlaySlotTextures_.size(), 0});
                    draw = &overlayDraws_.back();
                    found = overlaySlotTextures_.end();
                }
                draw->kind = kind;
                if (found == overlaySlotTextures_.end()) {
                    overlaySlotTextures_.push_back(b.texture);
                    ++draw->slotCount;
                    found = overlaySlotTextures_.end() - 1;
                }
                slot = static_cast<float>(found - overlaySlotTextures_.begin() -
                                          static_cast<ptrdiff_t>(draw->slots));
            }
            draw->count += b.vertexCount;
        }
        for (size_t k = 0; ready && k < b.vertexCount; ++k) {
            const OverlayVertex& v = all[b.firstVertex + k];
            vertices_.push_back({{v.position, slot}, v.uv, v.color.vec4()});
        }
        first += b.vertexCount;
        stats.triangles += static_cast<int64_t>(b.vertexCount / 3);
    }
    if (ready) {
        device_->SetQuality(CurrentRenderQuality(engine_));
        device_->SetViewport(0, 0, screen.width(), screen.height());
        device_->BeginOverlay({screen.width(), screen.height()}, vertices_.data(),
                              vertices_.size());
        for (const OverlayDraw& d : overlayDraws_) {
            if (d.alone)
                device_->DrawOverlay(d.alone, d.first, d.count);
            else
                device_->DrawOverlaySlots(overlaySlotTextures_.data() + d.slots, d.slotCount,
                                          d.first, d.count);
        }
    }
    stats.drawCalls = static_cast<int>(overlayDraws_.size());
    stats.materialChanges = stats.drawCalls;
    stats.shaderChanges = 1;
    stats.stateChanges = stats.shaderChanges + stats.materialChanges;
    stats.submissionSeconds = std::chrono::duration<double>(Clock::now() - start).count();
    if (timeSteps_)
        stats.steps.overlay = stats.submissionSeconds;
    steps.AddCpu(stats.steps.submissionCpu);
    return stats;
}

}  // namespace sl
