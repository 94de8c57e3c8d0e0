#pragma once
// What one frame's drawing cost: counted the same way in every backend, so the null backend
// shows how a scene would batch.
#include <cstdint>

namespace sl {

// Wall time of each step of the drawing, in seconds. Measured only while step timing is on
// (RenderSystem::SetStepTiming, for benchmarks and diagnosis): reading the clock around every
// step is not free, so it is left out of ordinary frames.
struct RenderStepTimes {
    double shadowCollect = 0.0;  // choosing the shadow casters and gathering their matrices
    double shadowBegin = 0.0;    // their matrices sent, the shadow map bound and cleared
    double shadowDraws = 0.0;    // the casters' draws into the shadow map
    double targetSwitch = 0.0;   // binding the camera's target and viewport
    double clear = 0.0;
    double collect = 0.0;    // culling and sorting the camera's renderers
    double mainDraws = 0.0;  // instance matrices, state changes and draws (the sky among them)
    double overlay = 0.0;
    double present = 0.0;  // handing the frame to the window or the offscreen fence
    // The drawing thread's CPU time over the span submissionSeconds measures: what is left of
    // the wall time once the driver's waits (for its own threads, for the GPU) are taken out.
    double submissionCpu = 0.0;

    void Add(const RenderStepTimes& o) {
        shadowCollect += o.shadowCollect;
        shadowBegin += o.shadowBegin;
        shadowDraws += o.shadowDraws;
        targetSwitch += o.targetSwitch;
        clear += o.clear;
        collect += o.collect;
        mainDraws += o.mainDraws;
        overlay += o.overlay;
        present += o.present;
        submissionCpu += o.submissionCpu;
    }
};

struct RenderStats {
    int cameras = 0;
    int drawCalls = 0;        // every draw submitted (instanced batches count once)
    int shadowDrawCalls = 0;  // of which into the sun's shadow maps
    // Cameras whose draws sampled a shadow map drawn in an earlier frame (its raster finished,
    // so the draws did not wait for it).
    int shadowMapsFromEarlierFrames = 0;
    int stateChanges = 0;  // shader + material + mesh switches
    int shaderChanges = 0;
    int materialChanges = 0;
    int meshChanges = 0;
    int renderersDrawn = 0;  // mesh renderers that passed culling
    int renderersCulled = 0;
    int particlesDrawn = 0;
    int64_t triangles = 0;
    double submissionSeconds = 0.0;  // CPU time spent collecting, sorting and submitting
    RenderStepTimes steps;           // all zero unless step timing is on

    void Add(const RenderStats& o) {
        cameras += o.cameras;
        drawCalls += o.drawCalls;
        shadowDrawCalls += o.shadowDrawCalls;
        shadowMapsFromEarlierFrames += o.shadowMapsFromEarlierFrames;
        stateChanges += o.stateChanges;
        shaderChanges += o.shaderChanges;
        materialChanges += o.materialChanges;
        meshChanges += o.meshChanges;
        renderersDrawn += o.renderersDrawn;
        renderersCulled += o.renderersCulled;
        particlesDrawn += o.particlesDrawn;
        triangles += o.triangles;
        submissionSeconds += o.submissionSeconds;
        steps.Add(o.steps);
    }
};

}  // namespace sl
