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
    // The next shadow pass draws the whole map again, as a new renderer's first pass does (with
    // no earlier poses to tell where the casters are going).
    void ForgetShadowMap();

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
        // The last frame's drawn matrix (the motion that a map drawn ahead carries on).
        glm::mat4 previous{1.0f};
        bool hasPose = false;  // drawn has been read once
    };

    // Brings the kept mesh list up to date: made again (and sorted) only when a renderer was
    // added, removed, enabled or disabled, or one of an entry's values changed; the drawn
    // matrices and bounds are read every call (a renderer keeps its world bounds until it moves).
    void RefreshMeshes();
    // Whether `e` still says what its renderer would say now.
    static bool EntryCurrent(const MeshEntry& e);
    static MeshEntry MakeEntry(const MeshRenderer& r);

    // The light's box around the part of the view that shadows cover, in whole texels.
    struct ShadowBox {
        glm::mat4 lightViewProj{1.0f};
        glm::vec3 centre{0.0f};  // of the covered part of the view, in light space, not snapped
        float radius = 0.0f;     // half the box's width, m
        float texel = 0.0f;      // one texel's width, m
    };
    static ShadowBox ShadowBoxFor(const Camera& camera, const glm::vec3& lightDir, float reach);
    // The sun's shadow map for this camera, when there is one to draw; fills the frame's shadow
    // values.
    void RenderShadows(const Camera& camera, const glm::vec3& lightDir, gl::FrameUniforms& frame,
                       RenderStats& stats, StepClock& steps);
    // casters_: the casters inside `lightViewProj`'s box at their drawn poses, or (`ahead`) at
    // the poses their motion brings them to in the next frame; sorted by mesh, then renderer.
    void GatherCasters(const Camera& camera, const glm::mat4& lightViewProj, bool ahead);
    // Draws casters_ into shadow map `map` through `box` (only what changed since the map was
    // last drawn through the same box) and keeps them as its contents; casters_ is left with
    // the old contents' storage.
    void DrawShadowMap(int map, const ShadowBox& box, RenderStats& stats, StepClock& steps);
    static bool ItemBefore(const Item& a, const Item& b);
    void Collect(const Camera& camera, const glm::mat4& viewProj, glm::vec3 eye, glm::vec3 forward,
                 RenderStats& stats);
    // `sky`: the sky goes in after the opaque queues (before anything transparent).
    void Submit(const Camera& camera, bool sky, RenderStats& stats);
    gl::FrameUniforms FrameUniformsFor(const Camera& camera, const glm::mat4& viewProj,
                                       glm::vec3 eye);
    void ClearTarget(const Camera& camera);
    void DrawSky(RenderStats& stats);
    // Each adds the quads of its draw to vertices_ and returns how many; without a device
    // particles are only counted.
    size_t BuildParticles(const ParticleSystem& ps, const Camera& camera);
    size_t BuildTrail(const TrailRenderer& trail, const Camera& camera);

    Engine& engine_;
    gl::Device* device_;
    bool timeSteps_ = false;
    std::vector<Item> items_;
    std::vector<Item> dynamicItems_;  // trails, particles and transparent meshes, sorted per frame
    std::vector<Item> mergedItems_;
    // Every enabled mesh renderer in draw order (queue, sorting order, shader, material, mesh),
    // kept between frames; the casters among them by mesh, then renderer.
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
    glm::mat4 poseAhead_{1.0f};  // GatherCasters' room for a caster's pose ahead
    // Whether `now` holds the casters of `held`, unchanged, each within `tolerance` (m) of where
    // `held` had it.
    static bool CastersMatch(const std::vector<Caster>& held, const std::vector<Caster>& now,
                             float tolerance);
    // What each of the sun's two shadow maps holds: the light's box it was drawn through and its
    // casters (sorted by mesh, then renderer), so that the next pass into it draws only what
    // changed. The front map is the one a frame samples; while casters move, the other is drawn
    // for the next frame with the poses their motion brings them to, and becomes the front.
    struct ShadowMapContents {
        bool valid = false;
        int size = 0;
        ShadowBox box;
        std::vector<Caster> casters;
    } shadowMaps_[2];
    int frontMap_ = 0;
    bool aheadFront_ = false;  // the front map was drawn ahead, in frame aheadFrame_
    uint64_t aheadFrame_ = 0;
    int aheadMisses_ = 0;               // maps drawn ahead in a row that did not serve
    uint64_t aheadRestUntil_ = 0;       // no map is drawn ahead before this frame
    uint64_t posesFrame_ = UINT64_MAX;  // the engine frame whose poses meshes_ holds as drawn
    bool forgetMotion_ = false;
    std::vector<MeshEntry> oldMeshes_;  // the last list while a new one is made (their poses)
    std::vector<size_t> drawnCasters_;  // indexes into a map's casters drawn by this pass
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
    // The frame's overlay draws: a texture of its own, or slots into overlaySlotTextures_.
    struct OverlayDraw {
        size_t first = 0;
        size_t count = 0;
        const Texture* alone = nullptr;
        size_t slots = 0;
        int slotCount = 0;
        int kind = 0;  // of its textures (OverlayTextureKind)
    };
    std::vector<OverlayDraw> overlayDraws_;
    std::vector<const Texture*> overlaySlotTextures_;
    int lastShader_ = -1;  // shader id x 2 + dynamic
    uint64_t lastMaterial_ = 0;
    const Mesh* lastMesh_ = nullptr;
};

}  // namespace sl
