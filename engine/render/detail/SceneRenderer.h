#pragma once
// Turns the scene into draws for one camera: culls renderers by layer and view, sorts them by
// queue, shader, material and mesh (transparent queues back to front), and draws each run of one
// material and mesh as a single instanced draw. Particles and trails sharing a material are merged
// into one dynamic draw. Counts everything in RenderStats with or without a GL device.
#include <vector>

#include <engine/render/Overlay.h>

#include <glm/glm.hpp>

#include <engine/render/Camera.h>
#include <engine/render/Material.h>
#include <engine/render/Mesh.h>
#include <engine/render/RenderStats.h>
#include <engine/render/gl/Device.h>

namespace sl {

class MeshRenderer;
class ParticleSystem;
class TrailRenderer;

class SceneRenderer {
  public:
    SceneRenderer(Engine& engine, gl::Device* device) : engine_(engine), device_(device) {}

    // Draws `camera` into its target, or into `screen` when it has none.
    RenderStats RenderCamera(const Camera& camera, RenderTarget& screen);
    // The frame's overlay over the whole of `screen`.
    RenderStats DrawOverlay(RenderTarget& screen);
    // Whether RenderStats::steps is measured.
    void SetStepTiming(bool on) { timeSteps_ = on; }
    // The next shadow pass draws the whole map again, as a new renderer's first pass does.
    void ForgetShadowMap() { shadowMap_.valid = false; }

  private:
    class StepClock;
    enum class ItemKind : uint8_t { Mesh, Particles, Trail };
    struct Item {
        int queue = 0;
        int order = 0;
        int shader = 0;
        uint64_t material = 0;
        const Material* mat = nullptr;
        const void* source = nullptr;  // MeshRenderer, ParticleSystem or TrailRenderer
        const Mesh* mesh = nullptr;
        float distance = 0.0f;
        ItemKind kind = ItemKind::Mesh;
        uint32_t entry = 0;  // a mesh's index in meshes_
    };

    // A mesh renderer as the kept lists see it: what culling, sorting and the shadow pass read.
    struct MeshEntry {
        const MeshRenderer* renderer = nullptr;
        const Mesh* mesh = nullptr;  // null: draws nothing (no mesh or no triangles)
        const Material* mat = nullptr;
        const ShaderInfo* shaderInfo = nullptr;
        uint64_t material = 0;
        int queue = 0;
        int order = 0;
        int layer = 0;
        bool castShadows = false;
        bool caster = false;  // opaque, lit and casting
        // This frame's matrix and world bounds as drawn: a body between its last two physics
        // steps is drawn, so culled, where it is shown, not where the last step left it.
        glm::mat4 drawn{1.0f};
        Bounds bounds;
    };

    // Brings the kept mesh list up to date: made again (and sorted) only when a renderer was
    // added, removed, enabled or disabled, or one of an entry's values changed; the drawn
    // matrices and bounds are read every call (a renderer keeps its world bounds until it moves).
    void RefreshMeshes();
    // Whether `e` still says what its renderer would say now.
    static bool EntryCurrent(const MeshEntry& e);
    static MeshEntry MakeEntry(const MeshRenderer& r);

    // The sun's shadow map for this camera, when there is one to draw; fills the frame's shadow
    // values.
    void RenderShadows(const Camera& camera, const glm::vec3& lightDir, gl::FrameUniforms& frame,
                       RenderStats& stats, StepClock& steps);
    static bool ItemBefore(const Item& a, const Item& b);
    void Collect(const Camera& camera, const glm::mat4& viewProj, glm::vec3 eye, glm::vec3 forward,
                 RenderStats& stats);
    // `sky`: the sky goes in after the opaque queues (before anything transparent).
    void Submit(const Camera& camera, bool sky, RenderStats& stats);
    void DrawSky(RenderStats& stats);
    void BuildParticles(const ParticleSystem& ps, const Camera& camera);
    void BuildTrail(const TrailRenderer& trail, const Camera& camera);

    Engine& engine_;
    gl::Device* device_;
    bool timeSteps_ = false;
    std::vector<Item> items_;
    std::vector<Item> dynamicItems_;  // trails, particles and transparent meshes, sorted per frame
    std::vector<Item> mergedItems_;
    // Every enabled mesh renderer in draw order (queue, sorting order, shader, material, mesh),
    // kept between frames; the casters among them by mesh.
    std::vector<MeshEntry> meshes_;
    std::vector<uint32_t> casterOrder_;
    std::vector<const TrailRenderer*> trails_;
    uint64_t meshesVersion_ = UINT64_MAX;  // the renderer registry's version they were made from
    struct Caster {
        const Mesh* mesh;
        const MeshRenderer* renderer;
        uint64_t meshVersion;
        size_t indexCount;
        glm::mat4 model;    // as drawn
        glm::ivec4 texels;  // what it covers of the map: x0, y0, x1, y1 (exclusive)
    };
    std::vector<Caster> casters_;
    // What the sun's shadow map holds: the light's box it was drawn through and its casters
    // (sorted by mesh, then renderer), so that the next pass draws only what changed.
    struct ShadowMapContents {
        bool valid = false;
        int size = 0;
        glm::mat4 lightViewProj{1.0f};
        std::vector<Caster> casters;
    } shadowMap_;
    std::vector<size_t> drawnCasters_;  // indexes into shadowMap_.casters drawn by this pass
    std::vector<glm::mat4> matrices_;
    std::vector<gl::DynamicVertex> vertices_;
    struct TrailPoint {
        glm::vec3 position;
        float age;
    };
    struct TrailCorners {
        glm::vec3 left, right;
        glm::vec4 color;
    };
    std::vector<TrailPoint> trailPoints_;
    std::vector<TrailCorners> trailCorners_;
    std::vector<Overlay::Batch> overlayBatches_;
    int lastShader_ = -1;  // shader id x 2 + dynamic
    uint64_t lastMaterial_ = 0;
    const Mesh* lastMesh_ = nullptr;
};

}  // namespace sl
