#pragma once
// The GL side of the renderer: programs, buffers, textures and framebuffers, and the few draw
// operations the scene renderer needs. One device per GL context; everything runs on the thread
// that owns the context. Private to engine/render.
//
// The device owns the GPU copies of textures, meshes and render targets, in its ResourcePools;
// the assets keep handles (GpuResource.h). Destroying the device deletes every copy it made, so
// it must go while its context is still current.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include <engine/core/Color.h>
#include <engine/core/Result.h>
#include <engine/render/Material.h>
#include <engine/render/Mesh.h>
#include <engine/render/RenderQuality.h>
#include <engine/render/RenderTarget.h>
#include <engine/render/gl/ResourcePools.h>

namespace sl::gl {

struct DynamicVertex {
    glm::vec3 position;
    glm::vec2 uv;
    glm::vec4 color;
};

// Per-camera values every lit or sky shader reads.
struct FrameUniforms {
    glm::mat4 viewProj{1.0f};
    glm::mat4 invViewProj{1.0f};
    glm::vec3 cameraPos{0.0f};
    glm::vec3 lightDir{0.0f, -1.0f, 0.0f};
    glm::vec3 lightColor{0.0f};
    glm::vec3 ambient{0.4f};
    // Hemisphere ambient (linear): from straight above and from straight below.
    glm::vec3 ambientSky{0.15f};
    glm::vec3 ambientGround{0.08f};
    float exposure = 1.0f;
    glm::vec4 fogColor{0.0f};   // a > 0.5: fog on
    glm::vec2 fogParams{0.0f};  // start (m), density (1/m)
    // The sun's shadow map: world to its clip space; on, texel size (uv), normal offset (m),
    // fade start (m); shadows fade out by shadowFar.
    glm::mat4 shadowMatrix{1.0f};
    glm::vec4 shadowParams{0.0f};
    float shadowFar = 0.0f;
    bool hasSun = false;
};

class Device {
  public:
    // Needs a current context; fails when the shaders do not build.
    static Result<std::unique_ptr<Device>> Create(bool gles);
    ~Device();
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;

    // Tells this device from earlier and later ones; never 0.
    uint32_t serial() const { return pools_->device(); }
    // The copies of assets this device holds now.
    LiveGpuResources liveResources() const { return pools_->live(); }
    // Whether the resource's handle names a copy on this device (false: none, or stale).
    template <GpuPool Kind>
    bool Holds(const GpuResource<Kind>& resource) const {
        return pools_->Find(resource) != nullptr;
    }

    // Binds the target's framebuffer (made or remade on demand) and returns false when it cannot
    // be made complete.
    bool BindTarget(RenderTarget& target);
    void SetViewport(int x, int y, int w, int h);
    void Clear(bool color, const Color& c, bool depth);

    // The quality the next draws are made at (the engine's, set by the renderer each pass).
    void SetQuality(RenderQuality quality) { quality_ = quality; }
    void BeginCamera(const FrameUniforms& frame);
    // `dynamic`: for world-space vertices with colours (particles, trails) rather than meshes.
    void UseShader(const ShaderInfo& shader, bool dynamic);
    void ApplyMaterial(const Material& material);
    // The model matrices of the camera's mesh draws, all at once; draws then take a slice.
    void UploadInstances(const glm::mat4* models, size_t count);
    void DrawMeshInstanced(Mesh& mesh, size_t firstInstance, size_t count);
    // Quads of four corners each (`count` vertices, a multiple of four), drawn as two triangles
    // each (corners 0 1 2 and 0 2 3) through one index buffer that all such draws share.
    void DrawDynamicQuads(const DynamicVertex* vertices, size_t count);
    // The sky behind whatever the camera has drawn (depth-tested on the far plane).
    void DrawSky(const Material& sky);
    // The sun's shadow maps: two, so that one can be drawn while draws sample the other.
    static constexpr int kShadowMaps = 2;
    // Shadow map `map` (0 or 1), `size` texels square: binds it for depth-only instanced draws
    // seen through `lightViewProj` (after UploadInstances of the casters).
    // With `region` (texels x0, y0, x1, y1, exclusive) only that part of the map is cleared and
    // drawn; the rest keeps what it held.
    void BeginShadowPass(int map, int size, const glm::mat4& lightViewProj,
                         const glm::ivec4* region = nullptr);
    void DrawShadowInstanced(Mesh& mesh, size_t firstInstance, size_t count);
    void EndShadowPass();
    // The map that cameras begun afterwards sample when their FrameUniforms say so (a map first
    // drawn is sampled until another is chosen).
    void SampleShadowMap(int map);
    // Pixels (origin top-left) of a target `size` wide and high, with the frame's overlay
    // triangles (`count` vertices) sent at once; draws then take a slice. Null texture = white.
    void BeginOverlay(glm::ivec2 size, const DynamicVertex* vertices, size_t count);
    // A slice drawn with one texture, for textures that cannot share a draw (render targets,
    // mipmapped textures).
    void DrawOverlay(const Texture* texture, size_t firstVertex, size_t count);
    // A slice whose vertices name their texture by slot (position z: 0 up to kOverlaySlots - 1,
    // or -1 for white), `textures` holding the slots' textures: without mipmaps, and sampled
    // alike (one filter, one wrap, the same sides powers of two).
    void DrawOverlaySlots(const Texture* const* textures, int slots, size_t firstVertex,
                          size_t count);

    // Rows bottom to top, RGBA8, into `out` (w * h * 4 bytes).
    void ReadPixels(const RenderTarget& target, int x, int y, int w, int h, uint8_t* out);
    void Finish();
    // The target's GL framebuffer for the platform to present from; 0 before it is first bound.
    uint32_t FramebufferOf(const RenderTarget& target) const;

  private:
    struct Program {
        uint32_t id = 0;
        std::vector<int> propertyLocations;  // by Material::PropertyId; -2 = not looked up
        int viewProj = -1, invViewProj = -1, cameraPos = -1, lightDir = -1, lightColor = -1,
            ambient = -1;
        int hasSun = -1, flipV = -1, texture = -1;
        int ambientSky = -1, ambientGround = -1, exposure = -1, fogColor = -1, fogParams = -1;
        int shadowMatrix = -1, shadowParams = -1, shadowFar = -1;
        uint64_t frame = 0;  // the camera whose values it holds
        float flipVValue = -1.0f;
        int Location(int propertyId);
    };
    explicit Device(bool gles);
    // Build's steps: programs, then the buffers, attributes, samplers and state every draw shares.
    Status Build();
    Status BuildPrograms();
    Status LinkProgram(Program& into, const std::string& vs, const std::string& fs,
                       const std::string& what);
    void MakeSharedBuffers();
    void SetUnfedAttributes();
    void MakeSamplersAndWhiteTexture();
    void ChooseAnisotropy();
    void SetFixedState();
    Result<uint32_t> Link(const std::string& vs, const std::string& fs, const std::string& what);
    void ResolveCommon(Program& p);
    void Bind(Program& p);
    void ApplyFrame(Program& p);
    void BindTexture(const Texture* texture, int unit);
    const MeshObject& UploadMesh(Mesh& mesh);
    void UseSampler(int unit, uint32_t sampler);
    void SetBlend(BlendMode blend, bool depthWrite, bool cullBack, bool depthTest);
    struct ShadowMap {
        uint32_t texture = 0;
        uint32_t framebuffer = 0;
        int size = 0;
    };
    void MakeShadowMap(ShadowMap& map, int size);

    bool gles_;
    std::shared_ptr<ResourcePools> pools_;
    std::vector<Program> meshPrograms_;      // by shader id
    std::vector<Program> dynamicPrograms_;   // by shader id
    std::vector<Program> shadowedPrograms_;  // by shader id: lit meshes that sample the shadow map
    std::vector<Program> lowPrograms_;       // by shader id: lit meshes at the low quality
    Program sky_;
    Program cloudySky_;
    Program overlay_;
    Program overlaySlots_;
    Program shadow_;
    ShadowMap shadowMaps_[kShadowMaps];
    int sampledShadowMap_ = -1;   // bound to the shadow unit
    float maxAnisotropy_ = 1.0f;  // 1: the device has no anisotropic filtering
    Program* current_ = nullptr;
    FrameUniforms frame_;
    RenderQuality quality_ = RenderQuality::High;
    uint64_t frameSerial_ = 0;
    uint32_t instanceBuffer_ = 0;
    uint32_t dynamicVao_ = 0;
    uint32_t dynamicBuffer_ = 0;
    uint32_t quadIndexBuffer_ = 0;
    size_t quadIndexCapacity_ = 0;  // quads the index buffer covers
    uint32_t skyVao_ = 0;
    uint32_t skyBuffer_ = 0;
    uint32_t whiteTexture_ = 0;
    // The low quality's samplers for mipmapped textures (repeating, clamped): nearest level only.
    uint32_t lowSamplers_[2] = {0, 0};
    uint32_t boundSampler_ = 0;  // on texture unit 0
    // Interleaved vertices of the mesh being sent; kept, so that a mesh changed every frame (skid
    // marks) is sent without an allocation.
    std::vector<float> meshUpload_;
    struct BlendState {
        int blend = -1, depthWrite = -1, cull = -1, depthTest = -1;
    } state_;
};

}  // namespace sl::gl
