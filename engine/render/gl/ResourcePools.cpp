/*
 * Deletes GL copies by two routes: a resource handle gives its own copy back to the pools, or the
 * pools' destructor deletes whatever is still live.
 */
#include <engine/render/gl/ResourcePools.h>

#include <engine/render/gl/GlApi.h>

namespace sl {

template <GpuPool Kind>
void GpuResource<Kind>::Release() {
    if (!handle_)
        return;
    // The lock fails once the pools are gone; their destructor deletes the live copies, so only
    // the handle needs clearing.
    if (auto pools = pools_.lock())
        pools->Free(*this);
    handle_ = {};
    pools_.reset();
}

// Release is defined only in this source file, so other files link to these instantiations; a new
// kind needs its own line.
template class GpuResource<GpuPool::Texture>;
template class GpuResource<GpuPool::Mesh>;
template class GpuResource<GpuPool::Target>;

}  // namespace sl

namespace sl::gl {

ResourcePools::~ResourcePools() {
    textures_.ForEachLive([](const TextureObject& o) { Delete(o); });
    meshes_.ForEachLive([](const MeshObject& o) { Delete(o); });
    targets_.ForEachLive([](const TargetObject& o) { Delete(o); });
}

void ResourcePools::Delete(const TextureObject& o) {
    GLuint texture = o.texture;
    glDeleteTextures(1, &texture);
}

void ResourcePools::Delete(const MeshObject& o) {
    GLuint vertexArray = o.vertexArray, buffers[2] = {o.vertexBuffer, o.indexBuffer};
    glDeleteVertexArrays(1, &vertexArray);
    glDeleteBuffers(2, buffers);
}

void ResourcePools::Delete(const TargetObject& o) {
    GLuint framebuffer = o.framebuffer, texture = o.texture, depth = o.depth;
    glDeleteFramebuffers(1, &framebuffer);
    glDeleteTextures(1, &texture);
    // Zero means the target has no depth renderbuffer.
    if (depth)
        glDeleteRenderbuffers(1, &depth);
}

}  // namespace sl::gl
