/*
 * Draws through OpenGL or OpenGL ES on behalf of a renderer that decides what is drawn. Programs
 * and shared buffers are built once at creation, while textures, meshes and render targets are
 * copied to the GPU on first use and refreshed when the asset's version differs from the copy's. A
 * camera's values are stored by BeginCamera and reach a program lazily, when Bind next selects it.
 * UseShader therefore has to come before ApplyMaterial, and UploadInstances before the instanced
 * draws that index into it. Blend, depth, cull, sampler and shadow-map bindings are remembered to
 * skip repeated GL calls, so code that changes one of them directly must also update the
 * remembered value.
 */
#include <engine/render/gl/Device.h>

#include <algorithm>
#include <cstring>

#include <engine/render/gl/GlApi.h>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <engine/core/Log.h>
#include <engine/render/RenderQuality.h>
#include <engine/render/gl/Shaders.h>

namespace sl::gl {

namespace {
// Texture unit 0 holds the material's texture, this one the sun's shadow map.
constexpr int kShadowUnit = 1;
// The overlay's shared textures take the units from this one on.
constexpr int kOverlayFirstUnit = 2;
// Number given to the last device made in this process; the constructor advances it. It is a plain
// integer without locking, so devices must not be constructed on several threads at once.
uint32_t gLastSerial = 0;

// Returns the GL name of a compiled shader, which the caller must delete, or an error holding the
// driver's log. A failed shader is deleted here, so the error path leaves nothing to free. The log
// buffer is zeroed first and so reads as an empty string if the driver writes nothing.
Result<uint32_t> Compile(GLenum kind, const std::string& source, const std::string& what) {
    GLuint s = glCreateShader(kind);
    const char* src = source.c_str();
    glShaderSource(s, 1, &src, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        glDeleteShader(s);
        return Error{"GL: " + what + (kind == GL_VERTEX_SHADER ? " vertex" : " fragment") +
                     " shader: " + log};
    }
    return static_cast<uint32_t>(s);
}
}  // namespace

// --- device ----------------------------------------------------------------------------------

Device::Device(bool gles) : gles_(gles) {
    // Zero is skipped when the counter wraps: the device after number 4294967295 gets 1, so no
    // device's pools carry the serial 0.
    if (++gLastSerial == 0)
        gLastSerial = 1;
    pools_ = std::make_shared<ResourcePools>(gLastSerial);
}

// The device is owned by the unique_ptr before Build runs, so a failed build destroys it and
// releases whatever had been made up to that point. A GL context must be current for the whole
// call.
Result<std::unique_ptr<Device>> Device::Create(bool gles) {
    std::unique_ptr<Device> d(new Device(gles));
    if (Status s = d->Build(); !s)
        return Error{s.error()};
    return d;
}

// Also runs on a device whose Build stopped halfway, which works because GL's delete calls ignore
// the name 0. The context the objects were made in must still be current here.
Device::~Device() {
    // Every texture, mesh and target copy; the assets' handles go stale.
    pools_.reset();
    for (auto* list : {&meshPrograms_, &dynamicPrograms_, &shadowedPrograms_, &lowPrograms_}) {
        for (auto& p : *list) glDeleteProgram(p.id);
    }
    glDeleteProgram(sky_.id);
    glDeleteProgram(cloudySky_.id);
    glDeleteProgram(overlay_.id);
    glDeleteProgram(overlaySlots_.id);
    glDeleteProgram(shadow_.id);
    for (const ShadowMap& map : shadowMaps_) {
        glDeleteTextures(1, &map.texture);
        glDeleteFramebuffers(1, &map.framebuffer);
    }
    glDeleteBuffers(1, &instanceBuffer_);
    glDeleteBuffers(1, &dynamicBuffer_);
    glDeleteBuffers(1, &quadIndexBuffer_);
    glDeleteBuffers(1, &skyBuffer_);
    glDeleteVertexArrays(1, &dynamicVao_);
    glDeleteVertexArrays(1, &skyVao_);
    glDeleteTextures(1, &whiteTexture_);
    glDeleteSamplers(2, lowSamplers_);
}

// Compiles both stages behind the header that suits desktop GL or ES, then links them. Ownership
// of the shaders stays in this function: a fragment failure deletes the vertex shader already
// made, and a link failure deletes the program.
Result<uint32_t> Device::Link(const std::string& vs, const std::string& fs,
                              const std::string& what) {
    auto v = Compile(GL_VERTEX_SHADER, ShaderHeader(gles_) + vs, what);
    if (!v)
        return v;
    auto f = Compile(GL_FRAGMENT_SHADER, ShaderHeader(gles_) + fs, what);
    if (!f) {
        glDeleteShader(v.value());
        return f;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, v.value());
    glAttachShader(p, f.value());
    glLinkProgram(p);
    // The shaders are still attached, so GL only marks them for deletion and frees them together
    // with the program. Deleting them here covers the success and the failure path alike.
    glDeleteShader(v.value());
    glDeleteShader(f.value());
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetProgramInfoLog(p, sizeof log, nullptr, log);
        glDeleteProgram(p);
        return Error{"GL: " + what + " program: " + log};
    }
    return static_cast<uint32_t>(p);
}

// Looks up the shared uniforms once per program. A name the linked program doesn't use gives -1,
// which ApplyFrame and the flip code test for before they set a value.
void Device::ResolveCommon(Program& p) {
    p.viewProj = glGetUniformLocation(p.id, "u_viewProj");
    p.invViewProj = glGetUniformLocation(p.id, "u_invViewProj");
    p.cameraPos = glGetUniformLocation(p.id, "u_cameraPos");
    p.lightDir = glGetUniformLocation(p.id, "u_lightDir");
    p.lightColor = glGetUniformLocation(p.id, "u_lightColor");
    p.ambient = glGetUniformLocation(p.id, "u_ambient");
    p.hasSun = glGetUniformLocation(p.id, "u_hasSun");
    p.flipV = glGetUniformLocation(p.id, "u_flipV");
    p.texture = glGetUniformLocation(p.id, "u_texture");
    p.ambientSky = glGetUniformLocation(p.id, "u_ambientSky");
    p.ambientGround = glGetUniformLocation(p.id, "u_ambientGround");
    p.exposure = glGetUniformLocation(p.id, "u_exposure");
    p.fogColor = glGetUniformLocation(p.id, "u_fogColor");
    p.fogParams = glGetUniformLocation(p.id, "u_fogParams");
    p.shadowMatrix = glGetUniformLocation(p.id, "u_shadowMatrix");
    p.shadowParams = glGetUniformLocation(p.id, "u_shadowParams");
    p.shadowFar = glGetUniformLocation(p.id, "u_shadowFar");
    // glUniform calls act on the program in use, so it has to be selected before its samplers are
    // assigned. This bypasses current_, which is acceptable while programs are being built; during
    // drawing, selection has to go through Bind.
    glUseProgram(p.id);
    GLint shadowMap = glGetUniformLocation(p.id, "u_shadowMap");
    if (shadowMap >= 0)
        glUniform1i(shadowMap, kShadowUnit);
    // Both names for the material's texture read unit 0, where ApplyMaterial binds it. The unit is
    // part of the program's own state, so setting it once here lasts for the program's life.
    GLint mainTex = glGetUniformLocation(p.id, "_MainTex");
    if (mainTex >= 0)
        glUniform1i(mainTex, 0);
    if (p.texture >= 0)
        glUniform1i(p.texture, 0);
}

// Finds a material property's uniform and remembers the answer per program. In the cache -2 means
// not asked yet, while -1 is GL's answer for a name the program lacks, so a missing uniform is
// looked up just once too. With 3 slots cached, asking for id 5 grows the list to 6 and marks
// slots 3 to 5 as -2.
int Device::Program::Location(int propertyId) {
    if (propertyId < 0)
        return -1;
    if (static_cast<size_t>(propertyId) >= propertyLocations.size())
        propertyLocations.resize(propertyId + 1, -2);
    int& loc = propertyLocations[static_cast<size_t>(propertyId)];
    if (loc == -2)
        loc = glGetUniformLocation(id, Material::PropertyName(propertyId).c_str());
    return loc;
}

// Runs the setup steps in order and stops at the first program that fails to link. The steps after
// the programs return nothing, so the glGetError at the end is what reports a GL error raised by
// them.
Status Device::Build() {
    if (Status s = BuildPrograms(); !s)
        return s;
    // Maps of one texel until shadows are drawn, so that the shadow sampler always has a depth
    // texture behind it.
    for (ShadowMap& map : shadowMaps_) MakeShadowMap(map, 1);
    MakeSharedBuffers();
    SetUnfedAttributes();
    MakeSamplersAndWhiteTexture();
    ChooseAnisotropy();
    SetFixedState();
    if (glGetError() != GL_NO_ERROR)
        return Error{"GL: setting up the renderer failed"};
    return {};
}

// Fills `into` only after a successful link, so a failure leaves it as it was. The uniform
// locations are resolved in the same step because they belong to this particular linked program.
Status Device::LinkProgram(Program& into, const std::string& vs, const std::string& fs,
                           const std::string& what) {
    auto linked = Link(vs, fs, what);
    if (!linked)
        return Error{linked.error()};
    into.id = linked.value();
    ResolveCommon(into);
    return {};
}

Status Device::BuildPrograms() {
    // Builds up to four variants of a shader: plain mesh, dynamic geometry, shadowed and low
    // quality. The last two exist just for lit shaders, and a sky shader gets neither the mesh nor
    // the dynamic one.
    for (const ShaderInfo& s : AllShaders()) {
        Program mesh, dyn, shadowed, low;
        if (s.lit) {
            if (Status st = LinkProgram(shadowed, MeshVertexSource(false),
                                        MeshFragmentSource(s, true), s.name + " (shadowed)");
                !st)
                return st;
            if (Status st = LinkProgram(low, MeshVertexSource(false),
                                        MeshFragmentSource(s, false, false), s.name + " (low)");
                !st)
                return st;
        }
        if (!s.sky) {
            if (Status st =
                    LinkProgram(mesh, MeshVertexSource(false), MeshFragmentSource(s), s.name);
                !st)
                return st;
            // A ribbon's or billboard's normal is a stand-in (straight up): no highlight on it.
            if (Status st = LinkProgram(dyn, MeshVertexSource(true),
                                        MeshFragmentSource(s, false, false), s.name + " (dynamic)");
                !st)
                return st;
        }
        // One entry goes into each list even when that variant wasn't linked, because UseShader
        // indexes the lists by shader.id. AllShaders must therefore list the shaders in id order.
        // Bind keeps a pointer to the program in use, so these vectors must not grow once drawing
        // has begun.
        meshPrograms_.push_back(mesh);
        dynamicPrograms_.push_back(dyn);
        shadowedPrograms_.push_back(shadowed);
        lowPrograms_.push_back(low);
    }
    for (bool clouds : {false, true}) {
        if (Status st = LinkProgram(clouds ? cloudySky_ : sky_, SkyVertexSource(),
                                    SkyFragmentSource(clouds), clouds ? "Sky (clouds)" : "Sky");
            !st)
            return st;
    }
    if (Status st =
            LinkProgram(overlay_, OverlayVertexSource(), OverlayFragmentSource(false), "Overlay");
        !st)
        return st;
    if (Status st = LinkProgram(overlaySlots_, OverlayVertexSource(), OverlayFragmentSource(true),
                                "Overlay (slots)");
        !st)
        return st;
    // Gives the slot sampler array its consecutive units: slot 0 reads unit 2, slot 1 unit 3 and
    // so on. DrawOverlaySlots binds its textures by the same sum, so the two must change together.
    GLint units[kOverlaySlots];
    for (int i = 0; i < kOverlaySlots; ++i) units[i] = kOverlayFirstUnit + i;
    glUseProgram(overlaySlots_.id);
    glUniform1iv(glGetUniformLocation(overlaySlots_.id, "u_slots"), kOverlaySlots, units);
    return LinkProgram(shadow_, ShadowVertexSource(), ShadowFragmentSource(), "Shadow");
}

// The instance and quad-index buffers, the dynamic geometry's buffer and layout, and the sky's
// full-screen triangle.
void Device::MakeSharedBuffers() {
    glGenBuffers(1, &instanceBuffer_);
    glGenBuffers(1, &dynamicBuffer_);
    glGenBuffers(1, &quadIndexBuffer_);
    // The dynamic layout feeds position, uv and colour from interleaved DynamicVertex records. It
    // leaves the normal and model matrix arrays disabled, so those attributes take the constant
    // values set in SetUnfedAttributes. The overlay draws through this same vertex array.
    glGenVertexArrays(1, &dynamicVao_);
    glBindVertexArray(dynamicVao_);
    glBindBuffer(GL_ARRAY_BUFFER, dynamicBuffer_);
    glEnableVertexAttribArray(kPosition);
    glVertexAttribPointer(kPosition, 3, GL_FLOAT, GL_FALSE, sizeof(DynamicVertex),
                          reinterpret_cast<void*>(offsetof(DynamicVertex, position)));
    glEnableVertexAttribArray(kUv);
    glVertexAttribPointer(kUv, 2, GL_FLOAT, GL_FALSE, sizeof(DynamicVertex),
                          reinterpret_cast<void*>(offsetof(DynamicVertex, uv)));
    glEnableVertexAttribArray(kColor);
    glVertexAttribPointer(kColor, 4, GL_FLOAT, GL_FALSE, sizeof(DynamicVertex),
                          reinterpret_cast<void*>(offsetof(DynamicVertex, color)));

    // A single triangle with corners (-1,-1), (3,-1) and (-1,3) covers the whole clip square: its
    // long edge lies on x + y = 2 and just touches the corner (1,1). Two triangles would instead
    // share an edge across the middle of the screen.
    const float tri[] = {-1, -1, 0, 3, -1, 0, -1, 3, 0};
    glGenVertexArrays(1, &skyVao_);
    glBindVertexArray(skyVao_);
    glGenBuffers(1, &skyBuffer_);
    glBindBuffer(GL_ARRAY_BUFFER, skyBuffer_);
    glBufferData(GL_ARRAY_BUFFER, sizeof tri, tri, GL_STATIC_DRAW);
    glEnableVertexAttribArray(kPosition);
    glVertexAttribPointer(kPosition, 3, GL_FLOAT, GL_FALSE, 0, nullptr);
    glBindVertexArray(0);
}

void Device::SetUnfedAttributes() {
    // Values of attributes a layout does not feed: white vertex colour, identity model matrix.
    glVertexAttrib4f(kNormal, 0, 1, 0, 0);
    glVertexAttrib4f(kColor, 1, 1, 1, 1);
    glVertexAttrib4f(kModel0, 1, 0, 0, 0);
    glVertexAttrib4f(kModel0 + 1, 0, 1, 0, 0);
    glVertexAttrib4f(kModel0 + 2, 0, 0, 1, 0);
    glVertexAttrib4f(kModel0 + 3, 0, 0, 0, 1);
}

// The two samplers of the low quality (repeat and clamp) and the white texture that stands in for
// a material without one.
void Device::MakeSamplersAndWhiteTexture() {
    // Index 0 repeats and index 1 clamps; BindTexture chooses between them by the texture's wrap
    // mode. Both need a mipmapped texture, since their minifying filter reads mipmap levels.
    glGenSamplers(2, lowSamplers_);
    for (int i = 0; i < 2; ++i) {
        GLint wrap = i == 0 ? GL_REPEAT : GL_CLAMP_TO_EDGE;
        glSamplerParameteri(lowSamplers_[i], GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
        glSamplerParameteri(lowSamplers_[i], GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glSamplerParameteri(lowSamplers_[i], GL_TEXTURE_WRAP_S, wrap);
        glSamplerParameteri(lowSamplers_[i], GL_TEXTURE_WRAP_T, wrap);
    }

    const uint8_t white[4] = {255, 255, 255, 255};
    glGenTextures(1, &whiteTexture_);
    glBindTexture(GL_TEXTURE_2D, whiteTexture_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
}

// Leaves maxAnisotropy_ untouched when the extension is missing or the renderer is a software one;
// BindTexture turns the filter on just for values above 1.
void Device::ChooseAnisotropy() {
    // Anisotropic filtering is nearly free on a GPU but costs a software rasteriser many texture
    // reads per pixel (twenty times the frame at 1280 x 720 on llvmpipe): there it stays off.
    const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    std::string name = renderer ? renderer : "";
    bool software = name.find("llvmpipe") != std::string::npos ||
                    name.find("softpipe") != std::string::npos ||
                    name.find("SwiftShader") != std::string::npos;
    if (HasGlExtension("GL_EXT_texture_filter_anisotropic") && !software) {
        glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &maxAnisotropy_);
    }
}

void Device::SetFixedState() {
    // The world is left-handed (x right, y up, z forward) and the view flips z, which turns
    // outward counter-clockwise triangles clockwise on screen.
    glFrontFace(GL_CW);
    glCullFace(GL_BACK);
    // Fragments at a depth equal to the stored one pass as well, so geometry drawn again at the
    // same depth isn't rejected, as it would be with GL_LESS.
    glDepthFunc(GL_LEQUAL);
}

// --- targets -----------------------------------------------------------------------------------

bool Device::BindTarget(RenderTarget& t) {
    // Makes the target's texture and framebuffer on first use, or again when its version has moved
    // on, and leaves the framebuffer bound either way. The viewport isn't touched, so SetViewport
    // has to follow.
    const TargetObject* made = pools_->Find(t.target_);
    if (!made || made->version != t.version()) {
        GLuint tex = 0, fbo = 0, depth = 0;
        glGenTextures(1, &tex);
        glBindTexture(GL_TEXTURE_2D, tex);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, std::max(1, t.width()), std::max(1, t.height()), 0,
                     GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        // GL's default minifying filter expects mipmaps. This texture has a single level, so with
        // the default it would count as incomplete and couldn't be sampled properly.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glGenFramebuffers(1, &fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, tex, 0);
        // Depth is a renderbuffer, so it can be tested against but not sampled as a texture. The
        // storage is 24 bits for whatever positive count was asked: a request for 16 gets 24 as
        // well.
        if (t.depthBits() > 0) {
            glGenRenderbuffers(1, &depth);
            glBindRenderbuffer(GL_RENDERBUFFER, depth);
            glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, std::max(1, t.width()),
                                  std::max(1, t.height()));
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
        }
        // An out-of-date copy (the target was resized) is freed as the new one takes its place.
        pools_->Adopt(t.target_, TargetObject{tex, fbo, depth, t.version()});
        GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
        if (status != GL_FRAMEBUFFER_COMPLETE) {
            LogError("GL: render target " + std::to_string(t.width()) + "x" +
                     std::to_string(t.height()) + " is incomplete");
            return false;
        }
        // A new target starts blank, not with whatever the memory held.
        glDisable(GL_SCISSOR_TEST);
        glClearColor(0, 0, 0, 0);
        glDepthMask(GL_TRUE);
        // glClear obeys the depth mask, so writing had to be switched on first. The remembered
        // state must follow, or a later SetBlend could take the mask for off and skip the call
        // that turns it off.
        state_.depthWrite = 1;
        glClear(GL_COLOR_BUFFER_BIT | (depth ? GL_DEPTH_BUFFER_BIT : 0));
        return true;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, made->framebuffer);
    return true;
}

// Gives 0 for a target that has no GPU copy yet, which in GL is the name of the default
// framebuffer. It doesn't make the copy or compare versions; BindTarget does that.
uint32_t Device::FramebufferOf(const RenderTarget& target) const {
    const TargetObject* made = pools_->Find(target.target_);
    return made ? made->framebuffer : 0;
}

// The scissor gets the same rectangle because glClear ignores the viewport. Clear relies on it to
// stay inside one camera's part of the target, so this must be called first, and again after a
// shadow pass has moved both.
void Device::SetViewport(int x, int y, int w, int h) {
    glViewport(x, y, w, h);
    glScissor(x, y, w, h);
}

// Clears the chosen buffers inside the rectangle last given to SetViewport. The scissor test is on
// just for the duration of the clear, so later draws are bounded by the viewport alone.
void Device::Clear(bool color, const Color& c, bool depth) {
    if (!color && !depth)
        return;
    glEnable(GL_SCISSOR_TEST);
    GLbitfield bits = 0;
    if (color) {
        glClearColor(c.r, c.g, c.b, c.a);
        bits |= GL_COLOR_BUFFER_BIT;
    }
    if (depth) {
        // With the depth mask off, the depth clear would do nothing, as after a transparent draw.
        // The cached value is updated alongside so that SetBlend still knows the real state.
        glDepthMask(GL_TRUE);
        state_.depthWrite = 1;
        bits |= GL_DEPTH_BUFFER_BIT;
    }
    glClear(bits);
    glDisable(GL_SCISSOR_TEST);
}

// --- drawing -----------------------------------------------------------------------------------

void Device::BeginCamera(const FrameUniforms& frame) {
    // Stores the values and advances the serial, which marks the uniforms of all programs as out
    // of date without touching GL. Shadow passes and overlays replace the frame the same way, so a
    // camera's own BeginCamera has to come after its shadow pass.
    frame_ = frame;
    ++frameSerial_;
}

// Uploads the frame's values to a program at most once per serial. For instance, a program used by
// ten materials under one camera gets them on its first Bind, and the other nine return at once.
// The program must already be in use, since glUniform writes to the current one.
void Device::ApplyFrame(Program& p) {
    if (p.frame == frameSerial_)
        return;
    p.frame = frameSerial_;
    if (p.viewProj >= 0)
        glUniformMatrix4fv(p.viewProj, 1, GL_FALSE, glm::value_ptr(frame_.viewProj));
    if (p.invViewProj >= 0)
        glUniformMatrix4fv(p.invViewProj, 1, GL_FALSE, glm::value_ptr(frame_.invViewProj));
    if (p.cameraPos >= 0)
        glUniform3fv(p.cameraPos, 1, glm::value_ptr(frame_.cameraPos));
    if (p.lightDir >= 0)
        glUniform3fv(p.lightDir, 1, glm::value_ptr(frame_.lightDir));
    if (p.lightColor >= 0)
        glUniform3fv(p.lightColor, 1, glm::value_ptr(frame_.lightColor));
    if (p.ambient >= 0)
        glUniform3fv(p.ambient, 1, glm::value_ptr(frame_.ambient));
    if (p.hasSun >= 0)
        glUniform1f(p.hasSun, frame_.hasSun ? 1.0f : 0.0f);
    if (p.ambientSky >= 0)
        glUniform3fv(p.ambientSky, 1, glm::value_ptr(frame_.ambientSky));
    if (p.ambientGround >= 0)
        glUniform3fv(p.ambientGround, 1, glm::value_ptr(frame_.ambientGround));
    if (p.exposure >= 0)
        glUniform1f(p.exposure, frame_.exposure);
    if (p.fogColor >= 0)
        glUniform4fv(p.fogColor, 1, glm::value_ptr(frame_.fogColor));
    if (p.fogParams >= 0)
        glUniform2fv(p.fogParams, 1, glm::value_ptr(frame_.fogParams));
    if (p.shadowMatrix >= 0)
        glUniformMatrix4fv(p.shadowMatrix, 1, GL_FALSE, glm::value_ptr(frame_.shadowMatrix));
    if (p.shadowParams >= 0)
        glUniform4fv(p.shadowParams, 1, glm::value_ptr(frame_.shadowParams));
    if (p.shadowFar >= 0)
        glUniform1f(p.shadowFar, frame_.shadowFar);
}

// The frame check runs even when the program is already current, because BeginCamera may have
// changed the values since it was selected. Programs are compared by address, so a Program must
// stay in place while current_ points at it.
void Device::Bind(Program& p) {
    if (current_ != &p) {
        glUseProgram(p.id);
        current_ = &p;
    }
    ApplyFrame(p);
}

// Brings the four pieces of state to the wanted values and issues GL calls just for those that
// differ from what is remembered.
void Device::SetBlend(BlendMode blend, bool depthWrite, bool cullBack, bool depthTest) {
    int b = static_cast<int>(blend);
    if (state_.blend != b) {
        state_.blend = b;
        if (blend == BlendMode::Opaque) {
            glDisable(GL_BLEND);
        } else {
            glEnable(GL_BLEND);
            // Colour is weighted by source alpha in both modes, but alpha itself is treated
            // differently. Alpha blending accumulates coverage: a source of 0.5 over a stored 0.5
            // gives 0.5 + 0.5 x 0.5 = 0.75. The other mode adds colour and leaves the stored alpha
            // unchanged, so additive draws don't make a render target more opaque.
            if (blend == BlendMode::Alpha)
                glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE,
                                    GL_ONE_MINUS_SRC_ALPHA);
            else
                glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
        }
    }
    if (state_.depthWrite != static_cast<int>(depthWrite)) {
        state_.depthWrite = depthWrite;
        glDepthMask(depthWrite ? GL_TRUE : GL_FALSE);
    }
    if (state_.cull != static_cast<int>(cullBack)) {
        state_.cull = cullBack;
        if (cullBack)
            glEnable(GL_CULL_FACE);
        else
            glDisable(GL_CULL_FACE);
    }
    if (state_.depthTest != static_cast<int>(depthTest)) {
        state_.depthTest = depthTest;
        if (depthTest)
            glEnable(GL_DEPTH_TEST);
        else
            glDisable(GL_DEPTH_TEST);
    }
}

// Picks the variant by priority: dynamic first, then shadowed, then low, then plain. A lit mesh at
// low quality with shadows on thus uses the shadowed program, not the low one. The tests on
// shader.lit matter because unlit shaders have no linked program in those two lists. Sky shaders
// have none in any of the four and go through DrawSky.
void Device::UseShader(const ShaderInfo& shader, bool dynamic) {
    bool shadowed = !dynamic && shader.lit && frame_.shadowParams.x > 0.5f;
    bool low = !dynamic && shader.lit && quality_ == RenderQuality::Low;
    Program& p = dynamic    ? dynamicPrograms_[shader.id]
                 : shadowed ? shadowedPrograms_[shader.id]
                 : low      ? lowPrograms_[shader.id]
                            : meshPrograms_[shader.id];
    Bind(p);
    // Ribbons and billboards are seen from both sides.
    SetBlend(shader.blend, shader.depthWrite, shader.cullBack && !dynamic, true);
}

// Sampler objects are managed on unit 0 alone, so textures on the overlay's units keep their own
// filters at low quality too. Sampler 0 means none, which hands control back to the texture's own
// parameters.
void Device::UseSampler(int unit, uint32_t sampler) {
    if (unit != 0 || sampler == boundSampler_)
        return;
    glBindSampler(0, sampler);
    boundSampler_ = sampler;
}

// Binds a texture to a unit, uploading it first if its copy is missing or out of date. The unit is
// left active, because the binds and uploads below act on the active one; a caller using another
// unit must switch back to unit 0 itself.
void Device::BindTexture(const Texture* texture, int unit) {
    glActiveTexture(GL_TEXTURE0 + unit);
    if (!texture) {
        glBindTexture(GL_TEXTURE_2D, whiteTexture_);
        UseSampler(unit, 0);
        return;
    }
    if (texture->isRenderTarget()) {
        // Drawn before anything was rendered into it (or on an earlier device): white.
        const TargetObject* made = pools_->Find(static_cast<const RenderTarget*>(texture)->target_);
        glBindTexture(GL_TEXTURE_2D, made ? made->texture : whiteTexture_);
        UseSampler(unit, 0);
        return;
    }
    const Texture* t = texture;
    TextureObject* made = pools_->Find(t->gpu_);
    if (!made || made->version != t->version()) {
        // A changed texture keeps its GL name and just has its storage specified again, so a new
        // name is generated only when there is no copy at all.
        if (!made) {
            GLuint h = 0;
            glGenTextures(1, &h);
            made = &pools_->Adopt(t->gpu_, TextureObject{h, 0});
        }
        glBindTexture(GL_TEXTURE_2D, made->texture);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, std::max(1, t->width()), std::max(1, t->height()),
                     0, GL_RGBA, GL_UNSIGNED_BYTE,
                     t->pixels().empty() ? nullptr : t->pixels().data());
        GLint filter = t->filter == TextureFilter::Nearest ? GL_NEAREST : GL_LINEAR;
        GLint wrap = t->wrap == TextureWrap::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
        // The smaller levels are derived from the pixels just uploaded, so they have to be
        // generated after glTexImage2D and again for each new version.
        bool mipmaps = t->samplesMipmaps();
        if (mipmaps) {
            glGenerateMipmap(GL_TEXTURE_2D);
            // The strength is capped at 8: a driver maximum of 16 gives 8, and a maximum of 4
            // stays 4.
            if (maxAnisotropy_ > 1.0f)
                glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT,
                                std::min(8.0f, maxAnisotropy_));
        }
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                        mipmaps ? GL_LINEAR_MIPMAP_LINEAR : filter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
        made->version = t->version();
    } else {
        glBindTexture(GL_TEXTURE_2D, made->texture);
    }
    // At the low quality a mipmapped texture is read from its nearest level only: one bilinear
    // read a pixel instead of two (a sampler object overrides the texture's filter while bound).
    bool mipmapped = t->samplesMipmaps();
    // Quality is looked at on each bind and not at upload, so a change of quality takes effect
    // without uploading textures again.
    uint32_t sampler = 0;
    if (mipmapped && quality_ == RenderQuality::Low)
        sampler = t->wrap == TextureWrap::Repeat ? lowSamplers_[0] : lowSamplers_[1];
    UseSampler(unit, sampler);
}

// Sets the material's values on the program in use, so UseShader must have run first. Properties
// for which the program has no uniform are passed over.
void Device::ApplyMaterial(const Material& material) {
    Program& p = *current_;
    bool hasTexture = false;
    for (const MaterialProperty& prop : material.properties()) {
        int loc = p.Location(prop.id);
        if (prop.type == PropertyType::Texture) {
            // Unit 0 holds one texture, so the first texture property the program knows wins and
            // later ones are ignored. One with a null texture still counts as found and binds
            // white.
            if (loc < 0 || hasTexture)
                continue;
            hasTexture = true;
            BindTexture(prop.texture.get(), 0);
            // Render targets are sampled with the vertical flip on, other textures with it off.
            // The last value is remembered per program, because uniforms are kept by the program
            // and not by the context.
            float flip = prop.texture && prop.texture->isRenderTarget() ? 1.0f : 0.0f;
            if (p.flipV >= 0 && p.flipVValue != flip) {
                glUniform1f(p.flipV, flip);
                p.flipVValue = flip;
            }
            continue;
        }
        if (loc < 0)
            continue;
        if (prop.type == PropertyType::Color)
            glUniform4fv(loc, 1, glm::value_ptr(prop.value));
        else
            glUniform1f(loc, prop.value.x);
    }
    // Without a texture the program would go on sampling whatever the previous material left on
    // unit 0, so white is bound and the flip is cleared.
    if (!hasTexture) {
        BindTexture(nullptr, 0);
        if (p.flipV >= 0 && p.flipVValue != 0.0f) {
            glUniform1f(p.flipV, 0.0f);
            p.flipVValue = 0.0f;
        }
    }
}

// Returns the mesh's GPU copy, rebuilding its buffers when the version differs. Changes to
// positions, normals, uvs or indices are therefore drawn only once the mesh's version has changed.
const MeshObject& Device::UploadMesh(Mesh& mesh) {
    MeshObject* made = pools_->Find(mesh.gpu_);
    if (made && made->version == mesh.version())
        return *made;
    if (!made) {
        MeshObject g;
        glGenVertexArrays(1, &g.vertexArray);
        glGenBuffers(1, &g.vertexBuffer);
        glGenBuffers(1, &g.indexBuffer);
        made = &pools_->Adopt(mesh.gpu_, g);
    }
    MeshObject& g = *made;
    // Reuses one scratch vector across uploads, so its memory is kept between meshes. The contents
    // mean nothing after the call.
    std::vector<float>& data = meshUpload_;
    data.clear();
    data.reserve(mesh.positions.size() * 8);
    // Interleaves 8 floats a vertex: position, normal, uv. The positions set the count, and
    // shorter normal or uv lists are filled up with straight up and (0,0). A mesh of 100 positions
    // gives 800 floats, 3200 bytes.
    for (size_t i = 0; i < mesh.positions.size(); ++i) {
        const glm::vec3& p = mesh.positions[i];
        glm::vec3 n = i < mesh.normals.size() ? mesh.normals[i] : glm::vec3(0, 1, 0);
        glm::vec2 uv = i < mesh.uvs.size() ? mesh.uvs[i] : glm::vec2(0.0f);
        data.insert(data.end(), {p.x, p.y, p.z, n.x, n.y, n.z, uv.x, uv.y});
    }
    glBindVertexArray(g.vertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, g.vertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(float)), data.data(),
                 GL_STATIC_DRAW);
    // One vertex is 32 bytes, with the normal starting at byte 12 and the uv at byte 24. These
    // offsets must match the order in which the floats were inserted above.
    const GLsizei stride = 8 * sizeof(float);
    glEnableVertexAttribArray(kPosition);
    glVertexAttribPointer(kPosition, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
    glEnableVertexAttribArray(kNormal);
    glVertexAttribPointer(kNormal, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(3 * sizeof(float)));
    glEnableVertexAttribArray(kUv);
    glVertexAttribPointer(kUv, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(6 * sizeof(float)));
    // The index buffer's binding is recorded in the vertex array, so this has to happen while the
    // mesh's array is bound; drawing then needs just the array.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.indexBuffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(mesh.indices.size() * sizeof(uint32_t)),
                 mesh.indices.data(), GL_STATIC_DRAW);
    // A mat4 attribute occupies four consecutive locations, one per column. The divisor of 1 moves
    // them on once per instance and not once per vertex. Each pointer also captures the buffer
    // bound at this moment, which is why the instance buffer is bound first.
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
    for (unsigned c = 0; c < 4; ++c) {
        glEnableVertexAttribArray(kModel0 + c);
        glVertexAttribPointer(kModel0 + c, 4, GL_FLOAT, GL_FALSE, sizeof(glm::mat4),
                              reinterpret_cast<void*>(c * sizeof(glm::vec4)));
        glVertexAttribDivisor(kModel0 + c, 1);
    }
    // Unbinding keeps a later element-buffer bind from replacing this mesh's index buffer in its
    // vertex array.
    glBindVertexArray(0);
    g.version = mesh.version();
    return g;
}

// Replaces the shared matrices that instanced draws read. The firstInstance of each later draw
// counts from the start of this array, so a new upload has to wait until the draws of the previous
// one have been issued.
void Device::UploadInstances(const glm::mat4* models, size_t count) {
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
    // A fresh store each camera, so the driver never waits for the last one's draws.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(count * sizeof(glm::mat4)), models,
                 GL_STREAM_DRAW);
}

// Draws `count` copies of the mesh with consecutive matrices from the last UploadInstances, which
// must reach at least firstInstance + count. The program and material are whatever is bound
// already. UploadMesh may leave no vertex array bound, so the bind comes after it.
void Device::DrawMeshInstanced(Mesh& mesh, size_t firstInstance, size_t count) {
    if (count == 0 || mesh.indices.empty())
        return;
    glBindVertexArray(UploadMesh(mesh).vertexArray);
    // No base instance in ES 3.0: the per-instance attributes point at the batch's slice.
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
    // A matrix is 64 bytes, so a batch starting at instance 10 begins at byte 640 and its four
    // columns are read from 640, 656, 672 and 688.
    size_t base = firstInstance * sizeof(glm::mat4);
    for (unsigned c = 0; c < 4; ++c) {
        glVertexAttribPointer(kModel0 + c, 4, GL_FLOAT, GL_FALSE, sizeof(glm::mat4),
                              reinterpret_cast<void*>(base + c * sizeof(glm::vec4)));
    }
    glDrawElementsInstanced(GL_TRIANGLES, static_cast<GLsizei>(mesh.indices.size()),
                            GL_UNSIGNED_INT, nullptr, static_cast<GLsizei>(count));
}

// Draws whole quads of four vertices each and drops a remainder: 10 vertices make 2 quads. The
// vertex store is replaced on each call, which also discards what BeginOverlay put there, so the
// overlay's draws can't be mixed with these.
void Device::DrawDynamicQuads(const DynamicVertex* vertices, size_t count) {
    const size_t quads = count / 4;
    if (quads == 0)
        return;
    glBindVertexArray(dynamicVao_);
    glBindBuffer(GL_ARRAY_BUFFER, dynamicBuffer_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(quads * 4 * sizeof(DynamicVertex)),
                 vertices, GL_STREAM_DRAW);
    // The element buffer binding belongs to the vertex array; it grows (doubling) and is
    // written only when a draw needs more quads than it has.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, quadIndexBuffer_);
    if (quads > quadIndexCapacity_) {
        // Starts at 1024 quads and doubles until the draw fits: 3000 quads go through 2048 to
        // 4096. The pattern doesn't depend on the vertices, so the same indices serve later draws
        // up to that size.
        size_t capacity = std::max<size_t>(1024, quadIndexCapacity_);
        while (capacity < quads) capacity *= 2;
        std::vector<uint32_t> indices(capacity * 6);
        for (size_t q = 0; q < capacity; ++q) {
            const auto v = static_cast<uint32_t>(q * 4);
            uint32_t* i = &indices[q * 6];
            // Splits a quad into the triangles 0-1-2 and 0-2-3, so its corners must be given in
            // order around the edge. For the second quad v is 4, giving 4-5-6 and 4-6-7.
            i[0] = v, i[1] = v + 1, i[2] = v + 2, i[3] = v, i[4] = v + 2, i[5] = v + 3;
        }
        glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(indices.size() * sizeof(uint32_t)), indices.data(),
                     GL_STATIC_DRAW);
        quadIndexCapacity_ = capacity;
    }
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(quads * 6), GL_UNSIGNED_INT, nullptr);
}

void Device::DrawSky(const Material& sky) {
    // Clouds are noise worked out per pixel of sky: a program of their own, which the low quality
    // and cloudless skies go without.
    static const int cloudColor = Material::PropertyId("_CloudColor");
    // Clouds need the high quality and a cloud colour with alpha above 0; a sky lacking that
    // property has none.
    bool clouds = false;
    if (quality_ == RenderQuality::High) {
        for (const MaterialProperty& prop : sky.properties())
            clouds = clouds || (prop.id == cloudColor && prop.value.a > 0.0f);
    }
    Program& program = clouds ? cloudySky_ : sky_;
    Bind(program);
    // Behind everything drawn so far: the depth test leaves only the pixels nothing covers.
    SetBlend(BlendMode::Opaque, false, false, true);
    // Only colours and floats are passed on, so a texture property of a sky material has no effect
    // here. Locations are cached per program, so the clear and the cloudy sky each resolve their
    // own.
    for (const MaterialProperty& prop : sky.properties()) {
        int loc = program.Location(prop.id);
        if (loc < 0)
            continue;
        if (prop.type == PropertyType::Color)
            glUniform4fv(loc, 1, glm::value_ptr(prop.value));
        else if (prop.type == PropertyType::Float)
            glUniform1f(loc, prop.value.x);
    }
    glBindVertexArray(skyVao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
}

// --- the sun's shadow map ---------------------------------------------------------------------

void Device::MakeShadowMap(ShadowMap& map, int size) {
    // Gives a map its texture and framebuffer, or new storage at another size; with the size
    // unchanged it returns with the contents kept. A resize loses the old depths and leaves the
    // map cleared and its framebuffer bound.
    if (size == map.size && map.texture)
        return;
    if (!map.texture)
        glGenTextures(1, &map.texture);
    if (!map.framebuffer)
        glGenFramebuffers(1, &map.framebuffer);
    glActiveTexture(GL_TEXTURE0 + kShadowUnit);
    glBindTexture(GL_TEXTURE_2D, map.texture);
    // The bind above replaced what the shadow unit samples, so the remembered index must follow or
    // SampleShadowMap could skip a needed bind. The subtraction yields the index, so `map` must be
    // an element of shadowMaps_.
    sampledShadowMap_ = static_cast<int>(&map - shadowMaps_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT,
                 GL_UNSIGNED_INT, nullptr);
    // Linear filtering of a comparing sampler gives each lookup a 2x2 percentage-closer filter.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // A lookup compares instead of returning depth: it gives 1 where the reference is at or before
    // the stored value. Against a stored 0.6, a reference of 0.4 counts as lit and 0.7 as
    // shadowed.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glBindFramebuffer(GL_FRAMEBUFFER, map.framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, map.texture, 0);
    // The framebuffer has depth and no colour attachment, so drawing and reading of colour are
    // turned off for it.
    const GLenum none = GL_NONE;
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    state_.depthWrite = 1;
    // Depth 1 is the far end, so a fresh map shadows nothing until casters are drawn. The scissor
    // was switched off above so that the clear reaches the whole map.
    glClearDepthf(1.0f);
    glClear(GL_DEPTH_BUFFER_BIT);
    glActiveTexture(GL_TEXTURE0);
    map.size = size;
}

// Starts drawing into one of the sun's maps, either all of it or just `region`, keeping the rest.
// UploadInstances and DrawShadowInstanced follow, then EndShadowPass. The map's framebuffer and
// viewport stay set afterwards, so the caller has to bind its own target and viewport again.
void Device::BeginShadowPass(int map, int size, const glm::mat4& lightViewProj,
                             const glm::ivec4* region) {
    ShadowMap& into = shadowMaps_[std::clamp(map, 0, kShadowMaps - 1)];
    // Storage made anew here has been cleared, so redrawing just a region makes sense only while
    // the size stays the same as in the map's last pass.
    MakeShadowMap(into, std::max(1, size));
    glBindFramebuffer(GL_FRAMEBUFFER, into.framebuffer);
    glViewport(0, 0, into.size, into.size);
    // Has to come before the clear below, which would leave the old depths in place if depth
    // writing were off.
    SetBlend(BlendMode::Opaque, true, true, true);
    if (region) {
        // The scissor limits the clear and the draws alike.
        glEnable(GL_SCISSOR_TEST);
        // The region holds two corners, the second exclusive, while glScissor wants a size: (10,
        // 20, 74, 52) becomes 64 x 32 texels at (10, 20).
        glScissor(region->x, region->y, region->z - region->x, region->w - region->y);
    }
    glClear(GL_DEPTH_BUFFER_BIT);
    // Slope-scaled offset keeps lit faces from shadowing themselves (acne) without the constant
    // bias that would lift the shadow off its caster.
    glEnable(GL_POLYGON_OFFSET_FILL);
    // The first number scales with how steeply the face is tilted in depth, and the second adds
    // two of the smallest depth steps the buffer can tell apart. EndShadowPass must switch the
    // offset off, or the camera's own draws would be pushed back too.
    glPolygonOffset(2.0f, 2.0f);
    // Apart from the light's matrix the frame holds default values. It replaces the camera's frame
    // until the next BeginCamera.
    FrameUniforms f;
    f.viewProj = lightViewProj;
    BeginCamera(f);
    Bind(shadow_);
}

// Chooses which map lit shaders read, without drawing into it. A map that has no texture yet is
// ignored and the current one stays. Unit 0 is made active again because other code binds textures
// without choosing a unit.
void Device::SampleShadowMap(int map) {
    map = std::clamp(map, 0, kShadowMaps - 1);
    if (map == sampledShadowMap_ || !shadowMaps_[map].texture)
        return;
    glActiveTexture(GL_TEXTURE0 + kShadowUnit);
    glBindTexture(GL_TEXTURE_2D, shadowMaps_[map].texture);
    glActiveTexture(GL_TEXTURE0);
    sampledShadowMap_ = map;
}

// Shares the normal mesh path, which doesn't change programs, so the shadow program bound by
// BeginShadowPass stays in use. The matrices come from the last UploadInstances here too.
void Device::DrawShadowInstanced(Mesh& mesh, size_t firstInstance, size_t count) {
    DrawMeshInstanced(mesh, firstInstance, count);
}

// Undoes the two switches that would distort later draws. Turning the scissor off is harmless when
// the pass covered the whole map and never enabled it.
void Device::EndShadowPass() {
    glDisable(GL_POLYGON_OFFSET_FILL);
    glDisable(GL_SCISSOR_TEST);
}

// Prepares blending and uploads all the overlay's vertices, from which DrawOverlay and
// DrawOverlaySlots then draw ranges. Positions are in pixels with y going down: at 1280 x 720, (0,
// 0) maps to the top left (-1, 1) and (1280, 720) to the bottom right (1, -1).
void Device::BeginOverlay(glm::ivec2 size, const DynamicVertex* vertices, size_t count) {
    FrameUniforms f;
    f.viewProj =
        glm::ortho(0.0f, static_cast<float>(size.x), static_cast<float>(size.y), 0.0f, -1.0f, 1.0f);
    BeginCamera(f);
    Bind(overlay_);
    SetBlend(BlendMode::Alpha, false, false, false);
    // One store for the whole overlay: a draw of its own for each texture's run would hand the
    // driver a new vertex buffer every time.
    glBindVertexArray(dynamicVao_);
    glBindBuffer(GL_ARRAY_BUFFER, dynamicBuffer_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(count * sizeof(DynamicVertex)), vertices,
                 GL_STREAM_DRAW);
}

// Draws a range of the uploaded vertices with one texture. The range is read as plain triangles,
// three vertices each, not as the four-cornered quads of DrawDynamicQuads. The program is bound
// again because a slots draw may have come in between; both programs take the overlay's matrix
// from the same frame.
void Device::DrawOverlay(const Texture* texture, size_t firstVertex, size_t count) {
    Bind(overlay_);
    BindTexture(texture, 0);
    float flip = texture && texture->isRenderTarget() ? 1.0f : 0.0f;
    if (overlay_.flipV >= 0 && overlay_.flipVValue != flip) {
        glUniform1f(overlay_.flipV, flip);
        overlay_.flipVValue = flip;
    }
    if (count == 0)
        return;
    glBindVertexArray(dynamicVao_);
    glDrawArrays(GL_TRIANGLES, static_cast<GLint>(firstVertex), static_cast<GLsizei>(count));
}

// Draws a range whose vertices may use several textures, bound to the overlay's own units. No flip
// value is set here, unlike in DrawOverlay. At most kOverlaySlots entries of `textures` are read,
// and with `slots` at 0 the bindings stay as they were.
void Device::DrawOverlaySlots(const Texture* const* textures, int slots, size_t firstVertex,
                              size_t count) {
    Bind(overlaySlots_);
    // Unused slots repeat the first texture: a driver that builds its shaders for the samplers'
    // states then sees the same state in every slot.
    for (int i = 0; slots > 0 && i < kOverlaySlots; ++i)
        BindTexture(textures[i < slots ? i : 0], kOverlayFirstUnit + i);
    // The loop leaves the last slot's unit active, and code such as BindTarget binds textures to
    // whichever unit is active.
    glActiveTexture(GL_TEXTURE0);
    if (count == 0)
        return;
    glBindVertexArray(dynamicVao_);
    glDrawArrays(GL_TRIANGLES, static_cast<GLint>(firstVertex), static_cast<GLsizei>(count));
}

// Copies a rectangle of the target as RGBA bytes; `out` must hold w x h x 4 of them, so 64 x 32
// pixels take 8192. GL returns the bottom row first. A target with no GPU copy reads as
// transparent black. The target's framebuffer stays bound afterwards.
void Device::ReadPixels(const RenderTarget& target, int x, int y, int w, int h, uint8_t* out) {
    if (w <= 0 || h <= 0)
        return;
    const TargetObject* made = pools_->Find(target.target_);
    if (!made) {
        std::memset(out, 0, static_cast<size_t>(w) * h * 4);
        return;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, made->framebuffer);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(x, y, w, h, GL_RGBA, GL_UNSIGNED_BYTE, out);
}

// Blocks until the GPU has completed the commands issued so far, so it stalls the caller for as
// long as they take.
void Device::Finish() {
    glFinish();
}

}  // namespace sl::gl
