// GPU copies of assets behind handles: the pool's generations, a handle from an earlier device
// refused, every GL object freed with the device, and assets that outlive a device drawing again
// on the next one.
#include "RenderFixture.h"

#include <engine/render/RenderTarget.h>
#include <engine/render/Shader.h>
#include <engine/render/Texture.h>
#include <engine/render/gl/Device.h>
#include <engine/render/gl/GlApi.h>
#include <engine/render/gl/ResourcePools.h>

namespace sl::test {
namespace {

TEST(GpuPool, AFreedSlotIsUsedAgainUnderANewGeneration) {
    gl::Pool<gl::TextureObject> pool;
    auto a = pool.Add({11, 1});
    auto b = pool.Add({12, 1});
    ASSERT_NE(pool.Get(a.index, a.generation), nullptr);
    EXPECT_EQ(pool.Get(a.index, a.generation)->texture, 11u);
    EXPECT_EQ(pool.live(), 2u);

    gl::TextureObject taken;
    ASSERT_TRUE(pool.Take(a.index, a.generation, taken));
    EXPECT_EQ(taken.texture, 11u);
    EXPECT_EQ(pool.Get(a.index, a.generation), nullptr);
    EXPECT_FALSE(pool.Take(a.index, a.generation, taken)) << "freed twice";

    auto c = pool.Add({13, 1});
    EXPECT_EQ(c.index, a.index) << "the freed slot is used again";
    EXPECT_NE(c.generation, a.generation);
    EXPECT_EQ(pool.Get(a.index, a.generation), nullptr) << "the old handle finds nothing";
    EXPECT_EQ(pool.Get(c.index, c.generation)->texture, 13u);
    EXPECT_EQ(pool.Get(b.index, b.generation)->texture, 12u);
    EXPECT_EQ(pool.Get(99, 1), nullptr);
    EXPECT_EQ(pool.live(), 2u);
}

// GL objects of each kind alive in the current context, found by asking GL about every name up
// to a bound (names are small integers handed out in order).
struct GlObjectCount {
    int textures = 0, buffers = 0, vertexArrays = 0, framebuffers = 0, renderbuffers = 0;
    bool operator==(const GlObjectCount&) const = default;
};
GlObjectCount CountGlObjects() {
    GlObjectCount n;
    for (GLuint name = 1; name < 4096; ++name) {
        n.textures += glIsTexture(name) ? 1 : 0;
        n.buffers += glIsBuffer(name) ? 1 : 0;
        n.vertexArrays += glIsVertexArray(name) ? 1 : 0;
        n.framebuffers += glIsFramebuffer(name) ? 1 : 0;
        n.renderbuffers += glIsRenderbuffer(name) ? 1 : 0;
    }
    return n;
}

// One asset of each kind, and a textured material to draw the mesh with.
struct AssetSet {
    std::shared_ptr<Texture> texture = Texture::FromPixels(2, 2, nullptr);
    std::shared_ptr<Mesh> mesh = Mesh::Builtin("box");
    std::shared_ptr<RenderTarget> target = RenderTarget::Create(32, 16);
    Material material{"Unlit"};
    AssetSet() { material.SetTexture("_MainTex", texture); }
};

// Draws the mesh with the textured material into the target: one copy of each asset.
void Draw(gl::Device& device, AssetSet& a) {
    ASSERT_TRUE(device.BindTarget(*a.target));
    device.SetViewport(0, 0, a.target->width(), a.target->height());
    device.BeginCamera({});
    device.UseShader(a.material.shader(), false);
    device.ApplyMaterial(a.material);
    const glm::mat4 model(1.0f);
    device.UploadInstances(&model, 1);
    device.DrawMeshInstanced(*a.mesh, 0, 1);
    device.Finish();
}

// Devices on an offscreen context of their own.
struct DeviceWorld {
    std::unique_ptr<PlatformBackend> backend;
    std::string error;
    AssetSet assets;

    DeviceWorld() {
        SetLogPrinting(false);
        PlatformDesc desc;
        desc.width = 32;
        desc.height = 16;
        auto b = CreateOffscreenBackend(desc);
        if (b)
            backend = std::move(b.value());
        else
            error = b.error();
    }
    ~DeviceWorld() { SetLogPrinting(true); }

    std::unique_ptr<gl::Device> MakeDevice() {
        auto d = gl::Device::Create(backend->isGles());
        EXPECT_TRUE(d) << (d ? "" : d.error());
        return d ? std::move(d.value()) : nullptr;
    }
};

#define SL_REQUIRE_CONTEXT(world)                                        \
    do {                                                                 \
        if (!(world).backend)                                            \
            GTEST_SKIP() << "no offscreen rendering: " << (world).error; \
    } while (0)

TEST(GpuResource, DestroyingTheDeviceFreesEveryCopyAndEveryGlObject) {
    DeviceWorld w;
    SL_REQUIRE_CONTEXT(w);
    const GlObjectCount before = CountGlObjects();
    auto device = w.MakeDevice();
    ASSERT_TRUE(device);
    Draw(*device, w.assets);
    EXPECT_EQ(device->liveResources(), (LiveGpuResources{1, 1, 1}));
    EXPECT_TRUE(w.assets.texture->gpu().live());
    EXPECT_TRUE(w.assets.mesh->gpu().live());
    EXPECT_TRUE(w.assets.target->created());
    GlObjectCount during = CountGlObjects();
    EXPECT_GT(during.textures, before.textures);
    EXPECT_GT(during.framebuffers, before.framebuffers);

    device.reset();
    EXPECT_EQ(CountGlObjects(), before) << "every GL object of the device is deleted";
    // The assets live on with stale handles, which no longer claim a copy.
    EXPECT_FALSE(w.assets.texture->gpu().live());
    EXPECT_FALSE(w.assets.mesh->gpu().live());
    EXPECT_FALSE(w.assets.target->created());
    EXPECT_TRUE(w.assets.texture->gpu().handle()) << "the handle is kept, and known to be stale";
}

TEST(GpuResource, AHandleFromAnEarlierDeviceIsRefusedAndTheCopyMadeAgain) {
    DeviceWorld w;
    SL_REQUIRE_CONTEXT(w);
    auto first = w.MakeDevice();
    ASSERT_TRUE(first);
    Draw(*first, w.assets);
    const TextureHandle old = w.assets.texture->gpu().handle();
    first.reset();

    auto second = w.MakeDevice();
    ASSERT_TRUE(second);
    EXPECT_FALSE(second->Holds(w.assets.texture->gpu()));
    // Other assets drawn first take the new device's first slots, under the same index and
    // generation as the old handles: only the device serial tells them apart.
    AssetSet others;
    Draw(*second, others);
    ASSERT_EQ(others.texture->gpu().handle().index, old.index);
    ASSERT_EQ(others.texture->gpu().handle().generation, old.generation);
    EXPECT_NE(old.device, second->serial());
    EXPECT_FALSE(second->Holds(w.assets.texture->gpu()));
    EXPECT_FALSE(second->Holds(w.assets.mesh->gpu()));
    EXPECT_FALSE(second->Holds(w.assets.target->gpuTarget()));

    Draw(*second, w.assets);
    EXPECT_TRUE(second->Holds(w.assets.texture->gpu()));
    EXPECT_EQ(w.assets.texture->gpu().handle().device, second->serial());
    EXPECT_NE(w.assets.texture->gpu().handle(), others.texture->gpu().handle());
    EXPECT_EQ(second->liveResources(), (LiveGpuResources{2, 2, 2}));
}

TEST(GpuResource, AnAssetDestroyedFirstFreesItsCopyOnTheLiveDevice) {
    DeviceWorld w;
    SL_REQUIRE_CONTEXT(w);
    auto device = w.MakeDevice();
    ASSERT_TRUE(device);
    Draw(*device, w.assets);
    const GlObjectCount drawn = CountGlObjects();
    w.assets.material.SetTexture("_MainTex", nullptr);
    w.assets.texture.reset();
    w.assets.mesh.reset();
    EXPECT_EQ(device->liveResources(), (LiveGpuResources{0, 0, 1}));
    GlObjectCount after = CountGlObjects();
    EXPECT_EQ(after.textures, drawn.textures - 1);
    EXPECT_EQ(after.buffers, drawn.buffers - 2);
    EXPECT_EQ(after.vertexArrays, drawn.vertexArrays - 1);
    // A target released by hand is made again (blank) on the next use.
    w.assets.target->Release();
    EXPECT_EQ(device->liveResources(), LiveGpuResources{});
    EXPECT_TRUE(device->BindTarget(*w.assets.target));
    EXPECT_EQ(device->liveResources(), (LiveGpuResources{0, 0, 1}));
}

// The player's case: cached assets (a level's textures, the builtin meshes, a capture target)
// outlive one render system and draw the same on the next.
TEST(GpuResource, AssetsThatOutliveTheDeviceDrawTheSameOnTheNext) {
    const uint8_t red[16] = {255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255};
    auto texture = Texture::FromPixels(2, 2, red);
    auto material = std::make_shared<Material>("Unlit");
    material->SetTexture("_MainTex", texture);
    auto target = RenderTarget::Create(64, 36);
    auto shown = std::make_shared<Material>("Unlit");
    shown->SetTexture("_MainTex", target);
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE("render system " + std::to_string(run + 1));
        RenderWorld w(PlatformBackendKind::Offscreen, 64, 36);
        SL_REQUIRE_OFFSCREEN(w);
        EXPECT_EQ(w.system->gpuResources(), LiveGpuResources{});
        // A camera draws the red box into the target; the screen shows the target on a quad.
        Camera* capture = w.AddCamera({0, 0, -5}, "Capture");
        capture->targetTexture = target;
        capture->backgroundColor = {0, 0, 1, 1};
        capture->clearFlags = CameraClear::SolidColor;
        capture->cullingMask = 1u << 8;
        w.AddMesh("box", material, {0, 0, 0}, {1, 1, 1}, 8);
        Camera* main = w.AddCamera({0, 0, -5}, "Main");
        main->cullingMask = 1u << 0;
        main->clearFlags = CameraClear::SolidColor;
        main->backgroundColor = {0, 0, 0, 1};
        w.AddMesh("quad", shown, {0, 0, 0}, {8, 8, 1}, 0);
        w.Frame();
        Image frame = w.Frame();
        MaybeSave(frame, "gpu-resource-run" + std::to_string(run));
        EXPECT_TRUE(ColorNear(frame.GetPixel(32, 18), {1, 0, 0, 1}, 0.02f))
            << "the box, through the target";
        EXPECT_TRUE(ColorNear(frame.GetPixel(16, 9), {0, 0, 1, 1}, 0.02f))
            << "the target's background";
        EXPECT_TRUE(texture->gpu().live());
        EXPECT_TRUE(target->created());
    }
    EXPECT_FALSE(texture->gpu().live());
    EXPECT_FALSE(target->created());
}

}  // namespace
}  // namespace sl::test
