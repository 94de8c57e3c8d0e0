#pragma once
// Frees backend copies of textures, meshes and render targets. Safe to call after the device
// that made them is gone (the handles are then simply forgotten).
#include <engine/render/Mesh.h>
#include <engine/render/RenderTarget.h>
#include <engine/render/Texture.h>

namespace sl::gl {

void ReleaseTexture(GpuTexture& texture);
void ReleaseMesh(GpuMesh& mesh);
void ReleaseRenderTarget(RenderTarget& target);

}  // namespace sl::gl
