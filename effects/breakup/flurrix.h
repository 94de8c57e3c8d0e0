#pragma once
// effects/breakup: the particle break-up effect. `flurrix` captures its targets alone into a small
// off-screen image, puts a particle system on every target that emits from its surface, colours
// each particle from the pixel under it (particles over empty background die) and hides, fades or
// re-shows the targets by one of thirteen fading modes; switching it off returns every target to
// its resting state. Companions: flurrixInitiator (staggered starts), particleHomecoming (particles
// steer back to where they were born), selfDestroy (one-run particle-system copies),
// effectController (the colour-flash filter), TargetAnimation (the target's animation).
//
// Rules of the module: it owns the capture camera copy, the capture images, the render target and
// the particle-system copies it makes, and releases them itself (Annihilate); it touches a
// target only through the target's renderer, UI image or UI text, its material, its layer and its
// capsule collider; nothing in play code depends on it. Main thread only.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <glm/glm.hpp>

#include <engine/audio/AudioClip.h>
#include <engine/audio/AudioSource.h>
#include <engine/core/Color.h>
#include <engine/core/Component.h>
#include <engine/core/Handle.h>
#include <engine/core/Object.h>
#include <engine/core/Registry.h>
#include <engine/physics/Collider.h>
#include <engine/render/Camera.h>
#include <engine/render/Image.h>
#include <engine/render/Material.h>
#include <engine/render/ParticleSystem.h>
#include <engine/render/RenderTarget.h>
#include <engine/render/Renderer.h>
#include <engine/ui/Canvas.h>
#include <engine/ui/Image.h>
#include <engine/ui/Text.h>

#include <effects/breakup/TargetAnimation.h>
#include <effects/breakup/particleHomecoming.h>

namespace breakup {

// The main module of a particle-system copy, read through the copy so it never outlives it.
struct ParticleMainRef {
    sl::Handle<sl::ParticleSystem> system;
    sl::ParticleMain* get() const { return system ? &system->main : nullptr; }
    sl::ParticleMain* operator->() const { return get(); }
    explicit operator bool() const { return get() != nullptr; }
};

struct TestAccess;

// Content names of the fading modes (flurrix::FOM, and the demo's copy of it).
const std::vector<std::pair<std::string, int>>& FadingModeNames();

class flurrix : public sl::Component {
  public:
    // Fading mode. Groups: 1-4 out (the target vanishes), 5-8 in (it appears), 9-12 out-in.
    enum class FOM {
        none = 0,
        outInstantly = 1,
        outByTransparencyTintColor = 2,
        outByTransparencyColor = 3,
        outByCutoff = 4,
        inInstantly = 5,
        inByTransparencyTintColor = 6,
        inByTransparencyColor = 7,
        inByCutoff = 8,
        outInInstantly = 9,
        outInByTransparencyTintColor = 10,
        outInByTransparencyColor = 11,
        outInByCutoff = 12,
    };
    // _componentTypes entries.
    static constexpr int kRendererTarget = 0;
    static constexpr int kImageTarget = 1;
    static constexpr int kTextTarget = 2;

    // Targets and cameras.
    std::vector<sl::Handle<sl::Object>> targetObject;
    sl::Handle<sl::Camera> mainCamera;      // empty: the scene's main camera
    sl::Handle<sl::Camera> disperseCamera;  // template of the capture camera
    int layerIndex = 31;
    bool randomizeLayer = false;
    int downsampling = 4;
    bool transparentTarget = false;
    sl::Handle<TargetAnimation> animator;

    // Particles.
    sl::Handle<sl::ParticleSystem> disperseParticle;  // template of the per-target systems
    bool reinstantiate = false;
    float executionInterval = 0.0f;
    float destroyDelay = 3.0f;
    bool destroyOnDisable = false;
    float tintingTime = 0.0f;
    float sizeMultiplier = 1.0f;
    std::vector<int> maxParticles{3000};
    float maxParticlesMultiplier = 1.0f;
    std::vector<glm::vec3> emitterBoxSize{glm::vec3(1.0f, 1.0f, 0.0f)};
    std::vector<glm::vec3> pSystemOffset{glm::vec3(0.0f)};
    sl::Color gizmosColor{0.5f, 1.0f, 0.5f, 1.0f};

    // Fading.
    FOM fadingMode = FOM::outInstantly;
    float fadingDelay = 0.1f;
    float fadingDuration = 0.3f;
    bool animateAfterFadeIn = true;
    glm::vec3 outInNewPosition{2.0f, 2.0f, -2.0f};
    float outInDuration = 1.8f;
    std::vector<std::shared_ptr<sl::Material>> materialSubstitute;
    std::vector<std::shared_ptr<sl::Material>> materialOriginal;

    // Sound.
    bool playSound = true;
    sl::Handle<sl::AudioSource> audioSource;  // template of the sound emitter
    std::shared_ptr<sl::AudioClip> audioClip;
    int soundOrigin = 0;
    glm::vec3 soundOffset{0.0f};
    float soundDelay = 0.0f;

    // Operations.
    void DefineIfConditions();
    void ShootScreenCapture();
    void InitiateParticleSystems();
    glm::vec2 ClampDownsampleParticlePos(glm::vec2 p) const;
    // Colours `count` particles from the last capture, or kills them where it shows empty
    // background (the body of TintParticles).
    void TintBuffer(sl::Particle* particles, int count, const glm::mat4& simulationToWorld) const;
    void WarnUnsupportedFOM(const std::string& target, const std::string& mode) const;
    void Annihilate();

    sl::Routine FadeTargetObject(int i);
    sl::Routine TintParticles(int i);
    sl::Routine RestoreOrgTimeScale();

    // The editor's preview boxes: the target's local-to-world transform followed by the offset,
    // and the box size. Resizes the per-target particle lists to the targets as the preview does.
    struct PreviewBox {
        glm::mat4 transform{1.0f};
        glm::vec3 size{0.0f};
        sl::Color color;
    };
    std::vector<PreviewBox> EditorPreview();

    // The fading group of a mode: 0 out, 1 in, 2 out-in, -1 for none.
    static int GroupOf(FOM mode);
    // Reading helpers for tests and tools.
    sl::Camera* resolvedMainCamera() const { return mainCamera.get(); }
    int targetCount() const { return static_cast<int>(targetObject.size()); }
    // The last capture of the targets alone (empty before the first).
    const std::shared_ptr<sl::Image>& screenCapture() const { return _screenCapture1; }
    // Whether the time scale was raised at the last enabling and not yet put back.
    bool timeScaleRaised() const { return timeScaleRaised_; }

    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

  private:
    friend struct sl::Registration<flurrix>;  // describes some working fields for content
    friend struct TestAccess;                 // tests/effects/breakup/TestAccess.h

    // Working state.
    float _orgTimeScale = 1.0f;
    std::vector<int> _componentTypes;
    std::vector<sl::Handle<sl::Renderer>> _renderers;
    std::vector<sl::Handle<sl::ui::Image>> _UI_images;
    std::vector<sl::Handle<sl::ui::Text>> _UI_texts;
    std::vector<sl::Handle<sl::Collider>> _colliders;
    std::vector<sl::Handle<sl::ui::Canvas>> _UI_canvases;
    std::vector<int> _orgObjectLayers;
    sl::Handle<sl::Object> _disperseCameraClone;
    sl::Handle<sl::Camera> _disperseCamera;
    sl::PixelRect _viewRect;
    glm::vec2 _viewRectDownsampled{0.0f};
    std::shared_ptr<sl::RenderTarget> _renderTexture;
    std::shared_ptr<sl::Image> _screenCapture1;
    std::shared_ptr<sl::Image> _screenCapture2;
    std::vector<sl::Handle<sl::Object>> _PS_clones;
    std::vector<sl::Handle<sl::ParticleSystem>> _PS_components;
    std::vector<ParticleMainRef> _PSM_mains;
    std::vector<sl::Handle<particleHomecoming>> _particleHomecomings;
    float _PS_orgGravity = 0.0f;
    std::vector<std::shared_ptr<sl::Material>> _materials;
    std::vector<sl::Color> _orgColorRGBA;
    std::vector<float> _orgColorAlpha;
    sl::Handle<sl::Object> _audioClone;
    sl::Handle<sl::AudioSource> _audio;
    int _FOMifGroup = 0;
    std::vector<bool> _materialChangeCondition;
    // Per target: its fade has taken the material and recorded the colour this run, so disabling
    // has something to restore.
    std::vector<bool> _fadeStarted;

    void SetUp();
    // The per-target lists for the current targets (set-up steps 3, 5 to 7); copies only at set-up.
    void DescribeTargets(bool makeCopies);
    void MakeCaptureCamera();
    void MakeCaptureResources();
    void MakeParticleCopy(int i, bool forThisRunOnly);
    void ReadCapture(std::shared_ptr<sl::Image>& into, uint32_t cullingMask);
    // ShootScreenCapture's steps: the targets alone on the capture layer, the capture camera where
    // the main camera is and like it, the targets as they will look (and UI canvases drawn by the
    // capture camera), the render target at the camera's down-sampled size; then all put back.
    void MoveTargetsToCaptureLayer();
    void AimCaptureCamera(const sl::Camera* main);
    void ShowTargetsToCaptureCamera(sl::Camera* cam);
    void SizeCaptureTarget(const sl::Camera& cam);
    void EndCapture();
    // InitiateParticleSystems' steps for target i's particle copy. `g` is the world size of one
    // screen pixel on a UI target's canvas plane, 1 for a renderer target.
    float ScreenPixelWorldSize(int i, const sl::Camera* main) const;
    void PlaceParticleCopy(int i, float g);
    void ScaleParticleMotion(int i, float g);
    void ChooseEmitterShape(int i);
    void Restore();
    void RestoreTarget(int i);

    // Show or hide target i (its renderer, UI image or UI text).
    void SetTargetVisible(int i, bool visible);
    sl::ui::Graphic* uiGraphic(int i) const;
    bool isUiTarget(int i) const;
    void PutMaterialBack(int i);
    float FadeStep(float t) const;
    struct FadeTarget;  // one target's fade (flurrixFade.cpp)
    sl::Routine PlaySoundLater();

    bool timeScaleRaised_ = false;
};

}  // namespace breakup
