#pragma once
// What one frame's drawing cost: counted the same way in every backend, so the null backend
// shows how a scene would batch.
#include <cstdint>

namespace sl {

struct RenderStats {
    int cameras = 0;
    int drawCalls = 0;        // every draw submitted (instanced batches count once)
    int shadowDrawCalls = 0;  // of which into the sun's shadow map
    int stateChanges = 0;     // shader + material + mesh switches
    int shaderChanges = 0;
    int materialChanges = 0;
    int meshChanges = 0;
    int renderersDrawn = 0;  // mesh renderers that passed culling
    int renderersCulled = 0;
    int particlesDrawn = 0;
    int64_t triangles = 0;
    double submissionSeconds = 0.0;  // CPU time spent collecting, sorting and submitting

    void Add(const RenderStats& o) {
        cameras += o.cameras;
        drawCalls += o.drawCalls;
        shadowDrawCalls += o.shadowDrawCalls;
        stateChanges += o.stateChanges;
        shaderChanges += o.shaderChanges;
        materialChanges += o.materialChanges;
        meshChanges += o.meshChanges;
        renderersDrawn += o.renderersDrawn;
        renderersCulled += o.renderersCulled;
        particlesDrawn += o.particlesDrawn;
        triangles += o.triangles;
        submissionSeconds += o.submissionSeconds;
    }
};

}  // namespace sl
