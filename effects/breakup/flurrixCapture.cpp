// Set-up when the effect is created, the capture of its targets into the down-sampled image, and
// the per-target particle systems.
#include <effects/breakup/flurrix.h>

#include <algorithm>
#include <cmath>

#include <engine/core/Engine.h>
#include <engine/core/Log.h>
#include <engine/physics/CapsuleCollider.h>
#include <engine/render/MeshRenderer.h>
#include <engine/render/RenderSystem.h>

#include <effects/breakup/ObjectCopy.h>
#include <effects/breakup/UiCapture.h>
#include <effects/breakup/selfDestroy.h>

namespace breakup {

namespace {

// Fractions are dropped, not rounded: a 1366 by 768 view divided by 4 gives 341.5 by 192, so the
// image is 341 by 192.
glm::ivec2 TruncatedSize(glm::vec2 size) {
    // A capture of at least one pixel, so a tiny camera or a large divisor cannot make an empty
    // target.
    return {std::max(1, static_cast<int>(size.x)), std::max(1, static_cast<int>(size.y))};
}

}  // namespace

// A negative index becomes a huge size_t and fails the bounds check, so it counts as not UI, as
// does an index beyond the described targets.
bool flurrix::isUiTarget(int i) const {
    size_t k = static_cast<size_t>(i);
    return k < _componentTypes.size() &&
           (_componentTypes[k] == kImageTarget || _componentTypes[k] == kTextTarget);
}

// Gives the image or text through their common base, so the fade code can read and write a colour
// without knowing which it is. The result is null for a renderer target, an index out of range or
// a component that is gone, so callers test it.
sl::ui::Graphic* flurrix::uiGraphic(int i) const {
    size_t k = static_cast<size_t>(i);
    if (k >= _componentTypes.size())
        return nullptr;
    if (_componentTypes[k] == kImageTarget && k < _UI_images.size())
        return _UI_images[k].get();
    if (_componentTypes[k] == kTextTarget && k < _UI_texts.size())
        return _UI_texts[k].get();
    return nullptr;
}

// A target with nothing to break up keeps the renderer type with an empty handle (see
// DescribeTargets), so for it this does nothing.
void flurrix::SetTargetVisible(int i, bool visible) {
    size_t k = static_cast<size_t>(i);
    if (k >= _componentTypes.size())
        return;
    if (_componentTypes[k] == kRendererTarget) {
        if (k < _renderers.size() && _renderers[k])
            _renderers[k]->SetEnabled(visible);
    } else if (sl::ui::Graphic* g = uiGraphic(i)) {
        g->SetEnabled(visible);
    }
}

// Called from SetUp, or from the first capture when SetUp left the camera out because of
// `reinstantiate`. The camera lives on an object of its own, and the capture code reaches it
// through both handles set here.
void flurrix::MakeCaptureCamera() {
    std::string targetName =
        !targetObject.empty() && targetObject[0] ? targetObject[0]->name() : std::string();
    sl::Object* copy = nullptr;
    if (sl::Camera* templ = disperseCamera.get()) {
        copy = breakup::CopyObject(templ->object(), templ->transform().position(),
                                   templ->transform().rotation(), false);
        copy->SetName(templ->object().name() + " of " + targetName);
    } else {
        // Without a template the capture still works with a plain camera.
        copy = engine().CreateObject("Capture camera of " + targetName);
        // The object stays inactive between captures: AimCaptureCamera switches it on and
        // EndCapture switches it off again.
        copy->SetActive(false);
        copy->AddComponent<sl::Camera>();
    }
    // The copy must never pass for the scene's main camera.
    copy->SetTag("Untagged");
    _disperseCameraClone = copy;
    _disperseCamera = copy->GetComponent<sl::Camera>();
    if (_disperseCamera)
        _disperseCamera->SetEnabled(true);
}

// Needs _viewRectDownsampled to be set first. The sizes made here are only a start, since
// SizeCaptureTarget and ReadCapture fit the target and the images to the view again at each
// capture.
void flurrix::MakeCaptureResources() {
    glm::ivec2 size = TruncatedSize(_viewRectDownsampled);
    _renderTexture = sl::RenderTarget::Create(size.x, size.y, 24);
    _screenCapture1 = std::make_shared<sl::Image>(size.x, size.y);
    if (!_screenCapture2)
        _screenCapture2 = std::make_shared<sl::Image>(size.x, size.y);
}

// Fills the four particle slots of target i from the template. Without a target or a template it
// returns early and leaves the slots as they were, so callers check them afterwards.
void flurrix::MakeParticleCopy(int i, bool forThisRunOnly) {
    size_t k = static_cast<size_t>(i);
    sl::Object* target = targetObject[k].get();
    sl::ParticleSystem* templ = disperseParticle.get();
    if (!target || !templ)
        return;
    sl::Object* copy =
        breakup::CopyObject(templ->object(), transform().position(), transform().rotation());
    _PS_clones[k] = copy;
    // A copy made for one run removes itself, unless destroyOnDisable leaves the clean-up to
    // Annihilate.
    if (forThisRunOnly && !destroyOnDisable) {
        if (auto* sd = copy->GetComponent<selfDestroy>()) {
            // The staggered start is added so that each copy gets the same time after its own
            // start. With an interval of 0.5 and a destroyDelay of 3, target 2 starts at 1 second
            // and its copy has a delay of 4.
            sd->delayInSecond = executionInterval * static_cast<float>(i) + destroyDelay;
            sd->SetEnabled(true);
        } else {
            sl::LogWarning("Flurrix: the particle template '" + templ->object().name() +
                           "' has no selfDestroy component, so its copies for '" + target->name() +
                           "' stay");
        }
    }
    breakup::SetParentKeepingWorldScale(*copy, target);
    breakup::PlaceFirstAmongChildren(*copy);
    _PS_components[k] = copy->GetComponent<sl::ParticleSystem>();
    _PSM_mains[k] = ParticleMainRef{_PS_components[k]};
    _particleHomecomings[k] = copy->GetComponent<particleHomecoming>();
    // Steering starts with the particles (TintParticles), never with the copy.
    if (_particleHomecomings[k])
        _particleHomecomings[k]->SetEnabled(false);
}

// Two kinds of list are treated differently here. What is looked up on the targets (types,
// renderers, UI parts, colliders) is cleared with assign and found anew, while settings and run
// state are resized and keep their values.
void flurrix::DescribeTargets(bool makeCopies) {
    size_t n = targetObject.size();
    // A target beyond the configured entries gets 0, which means no particle system for it: it
    // still fades, but nothing is emitted from it.
    maxParticles.resize(n, 0);
    pSystemOffset.resize(n, glm::vec3(0.0f));
    emitterBoxSize.resize(n, glm::vec3(0.0f));
    // Resized, not remade: copies already hanging on targets stay theirs.
    _PS_clones.resize(n);
    _PS_components.resize(n);
    _PSM_mains.resize(n);
    _particleHomecomings.resize(n);
    _componentTypes.assign(n, kRendererTarget);
    _renderers.assign(n, {});
    _UI_images.assign(n, {});
    _UI_texts.assign(n, {});
    _colliders.assign(n, {});
    _UI_canvases.resize(n);
    _materialChangeCondition.resize(n, false);
    _orgColorRGBA.resize(n, sl::Color::Clear());
    _orgColorAlpha.resize(n, 0.0f);

    for (size_t k = 0; k < n; ++k) {
        sl::Object* target = targetObject[k].get();
        if (!target)
            continue;
        // The first match wins, in the order renderer, UI image, UI text, so a target that has
        // both a renderer and an image is treated as a renderer target.
        if (auto* r = target->GetComponent<sl::Renderer>()) {
            _componentTypes[k] = kRendererTarget;
            _renderers[k] = r;
        } else if (auto* img = target->GetComponent<sl::ui::Image>()) {
            _componentTypes[k] = kImageTarget;
            _UI_images[k] = img;
        } else if (auto* text = target->GetComponent<sl::ui::Text>()) {
            _componentTypes[k] = kTextTarget;
            _UI_texts[k] = text;
        } else {
            sl::LogWarning("Flurrix: '" + target->name() +
                           "' has no renderer, UI image or UI text to break up");
        }
        if (auto* capsule = target->GetComponent<sl::CapsuleCollider>())
            _colliders[k] = capsule;
        if (makeCopies && maxParticles[k] != 0) {
            MakeParticleCopy(static_cast<int>(k), false);
            if (_PS_clones[k])
                _PS_clones[k]->transform().SetLocalPosition(pSystemOffset[k]);
            // One value serves all copies, as they come from the same template.
            // ScaleParticleMotion compares against it to tell whether a copy has been scaled yet.
            if (_PSM_mains[k])
                _PS_orgGravity = _PSM_mains[k]->gravityModifier;
        }
    }
}

// The order matters: the target list is settled first, then the view size that the capture
// resources are made from, then the per-target lists and the sound emitter that index the targets.
void flurrix::SetUp() {
    sl::Object& self = object();
    // Only the first entry is tested. If it is empty, the whole list is replaced by a single
    // target: this object, or its parent when this object has neither a renderer nor a UI image.
    if (targetObject.empty() || !targetObject[0]) {
        sl::Object* fallback = &self;
        if (!self.GetComponent<sl::Renderer>() && !self.GetComponent<sl::ui::Image>() &&
            self.parent()) {
            fallback = self.parent();
        }
        targetObject = {sl::Handle<sl::Object>(fallback)};
    }
    if (!mainCamera)
        mainCamera = sl::Camera::main(engine());

    // With `reinstantiate` nothing is made in advance: the first ShootScreenCapture creates the
    // camera, render target and images, and InitiateParticleSystems makes new particle copies for
    // each run.
    if (!reinstantiate) {
        MakeCaptureCamera();
        _viewRect = _disperseCamera ? _disperseCamera->pixelRect() : sl::PixelRect{};
        // A divisor below 1 counts as 1, which avoids dividing by zero and never captures above
        // screen size.
        float d = static_cast<float>(std::max(downsampling, 1));
        _viewRectDownsampled = {_viewRect.width / d, _viewRect.height / d};
        MakeCaptureResources();
    }
    DescribeTargets(!reinstantiate);
    size_t n = targetObject.size();

    if (playSound && audioSource) {
        // The list has at least one entry by now, so the clamp's upper bound is not negative. A
        // soundOrigin of 5 with two targets picks target 1.
        size_t origin = static_cast<size_t>(std::clamp(soundOrigin, 0, static_cast<int>(n) - 1));
        if (sl::Object* at = targetObject[origin].get()) {
            sl::Object* copy =
                breakup::CopyObject(audioSource->object(), at->transform().position() + soundOffset,
                                    audioSource->transform().rotation());
            breakup::SetParentKeepingWorldScale(*copy, at);
            _audioClone = copy;
            _audio = copy->GetComponent<sl::AudioSource>();
        }
    }
}

// Copies the render target into `into`, creating or resizing the image first. It reads what the
// last Render left behind, so it has to run before the camera draws again.
void flurrix::ReadCapture(std::shared_ptr<sl::Image>& into, uint32_t cullingMask) {
    glm::ivec2 size = TruncatedSize(_viewRectDownsampled);
    if (into) {
        into->Resize(size.x, size.y);
    } else {
        into = std::make_shared<sl::Image>(size.x, size.y);
    }
    // The read rectangle is the camera's own, clipped to the target; without a render system the
    // image stays blank, so every particle finds empty background.
    sl::RenderSystem* rs = engine().Get<sl::RenderSystem>();
    if (!rs)
        return;
    rs->ReadBack(_renderTexture.get(), _viewRect, *into, 0, 0);
    if (_disperseCamera && rs->hasGpu())
        breakup::CompositeCameraCanvases(*_disperseCamera, cullingMask, *into);
}

void flurrix::MoveTargetsToCaptureLayer() {
    if (randomizeLayer)
        layerIndex = engine().random().Range(20, 31);
    // The layer becomes a bit position in a 32-bit culling mask, and a shift by a negative number
    // or by 32 or more would be undefined.
    layerIndex = std::clamp(layerIndex, 0, 31);
    size_t n = targetObject.size();
    _orgObjectLayers.assign(n, 0);
    for (size_t k = 0; k < n; ++k) {
        if (sl::Object* target = targetObject[k].get()) {
            // The layer is recorded before it is changed, because EndCapture restores from this
            // list. Each call therefore needs its EndCapture before the next one, or the capture
            // layer would be recorded as the original.
            _orgObjectLayers[k] = target->layer();
            target->SetLayer(layerIndex);
        }
    }
}

// Every setting is written again at each capture, since the second pass for transparent targets
// overwrites the background, clear flags and culling mask. Without a main camera, the position and
// lens stay as they were.
void flurrix::AimCaptureCamera(const sl::Camera* main) {
    if (!_disperseCamera)
        MakeCaptureCamera();
    sl::Camera* cam = _disperseCamera.get();
    sl::Object* camObject = _disperseCameraClone.get();
    if (main) {
        camObject->transform().SetLocalPosition(main->transform().position());
        camObject->transform().SetLocalRotation(main->transform().rotation());
    }
    camObject->SetActive(true);

    // The zero alpha is what marks empty background: TintBuffer kills particles over such pixels.
    // The green itself is not meant to reach a particle.
    cam->backgroundColor = sl::Color(0.0f, 1.0f, 0.0f, 0.0f);
    cam->clearFlags = sl::CameraClear::SolidColor;
    if (main) {
        cam->orthographic = main->orthographic;
        cam->orthographicSize = main->orthographicSize;
        cam->fieldOfView = main->fieldOfView;
    }
    // Only the targets' layer is drawn. Layer 31, for example, gives the mask 0x80000000.
    cam->cullingMask = 1u << static_cast<uint32_t>(layerIndex);
}

void flurrix::ShowTargetsToCaptureCamera(sl::Camera* cam) {
    size_t n = targetObject.size();
    // The originals are used only when there is one entry per target, so that index k surely
    // belongs to target k.
    bool shareOriginals = materialOriginal.size() == n;
    for (size_t k = 0; k < n; ++k) {
        int i = static_cast<int>(k);
        // Fading in: the target is hidden until its fade, but the capture needs it as it will look.
        if (_FOMifGroup == 1) {
            SetTargetVisible(i, true);
            if (_componentTypes[k] == kRendererTarget && shareOriginals && materialOriginal[k] &&
                _renderers[k]) {
                _renderers[k]->SetSharedMaterial(materialOriginal[k]);
            }
        }
        if (isUiTarget(i)) {
            // The canvas is searched for from the effect's own object upwards, not from the
            // target, so a UI target is captured through the canvas that the effect sits in.
            _UI_canvases[k] = object().GetComponentInParent<sl::ui::Canvas>();
            if (sl::ui::Canvas* canvas = _UI_canvases[k].get()) {
                canvas->object().SetLayer(layerIndex);
                canvas->worldCamera = cam;
            }
        }
    }
}

// Must run before the camera is given its target texture. A 1920 by 1080 view with downsampling 4
// gives a 480 by 270 target, while _viewRect keeps the full size that ClampDownsampleParticlePos
// works in.
void flurrix::SizeCaptureTarget(const sl::Camera& cam) {
    // The camera has no target yet, so this is its rectangle on the screen.
    _viewRect = cam.pixelRect();
    float d = static_cast<float>(std::max(downsampling, 1));
    _viewRectDownsampled = {_viewRect.width / d, _viewRect.height / d};
    glm::ivec2 size = TruncatedSize(_viewRectDownsampled);
    if (_renderTexture) {
        _renderTexture->Release();
        _renderTexture->Resize(size.x, size.y);
    } else {
        _renderTexture = sl::RenderTarget::Create(size.x, size.y, 24);
    }
}

void flurrix::EndCapture() {
    size_t n = targetObject.size();
    // Targets that fade in were shown only for the capture. They are hidden again here and wait
    // for their fade to show them.
    if (_FOMifGroup == 1) {
        for (int i = 0; i < static_cast<int>(n); ++i) SetTargetVisible(i, false);
    }
    // Without a target, the camera's pixel rectangle is that of the screen again. The next
    // SizeCaptureTarget relies on this, and so does TintBuffer, which projects particles to screen
    // pixels with this camera.
    _disperseCamera->targetTexture = nullptr;
    _disperseCameraClone->SetActive(false);

    if (_screenCapture1)
        _screenCapture1->hidden = true;
    if (transparentTarget && _screenCapture2)
        _screenCapture2->hidden = true;

    for (size_t k = 0; k < n; ++k) {
        sl::Object* target = targetObject[k].get();
        if (!target)
            continue;
        target->SetLayer(_orgObjectLayers[k]);
        if (isUiTarget(static_cast<int>(k))) {
            if (sl::ui::Canvas* canvas = _UI_canvases[k].get()) {
                canvas->object().SetLayer(_orgObjectLayers[k]);
                canvas->worldCamera = mainCamera;
            }
        }
    }
}

// Order is essential: moving the targets settles layerIndex, which the camera's mask is built
// from, and AimCaptureCamera makes sure a camera exists before it is used below.
// InitiateParticleSystems starts the colouring that reads the result, so the capture has to be
// taken by the time a particle is tinted.
void flurrix::ShootScreenCapture() {
    MoveTargetsToCaptureLayer();
    if (!mainCamera)
        mainCamera = sl::Camera::main(engine());
    sl::Camera* main = mainCamera.get();
    AimCaptureCamera(main);
    sl::Camera* cam = _disperseCamera.get();
    ShowTargetsToCaptureCamera(cam);
    SizeCaptureTarget(*cam);

    cam->targetTexture = _renderTexture;
    cam->Render();
    ReadCapture(_screenCapture1, cam->cullingMask);
    // The first image is still needed: TintBuffer takes the colour from the second capture but the
    // alpha, and the decision to kill a particle, from the first.
    if (transparentTarget) {
        // The whole scene as the main camera sees it, its background included: with the capture's
        // green a see-through target's particles would come out tinted green.
        if (main) {
            cam->cullingMask = main->cullingMask;
            cam->clearFlags = main->clearFlags;
            cam->backgroundColor = main->backgroundColor;
        }
        cam->Render();
        ReadCapture(_screenCapture2, cam->cullingMask);
    }
    EndCapture();
}

// Turns a screen position into a capture pixel position. Off-screen points move to the nearest
// border: in a 1920 by 1080 view with downsampling 4, (2000, -5) becomes (1919, 1) and then
// (479.75, 0.25), which TintBuffer truncates to pixel (479, 0), the last column.
glm::vec2 flurrix::ClampDownsampleParticlePos(glm::vec2 p) const {
    // The inner max keeps the upper bound from falling below the lower one when the view is less
    // than 2 pixels wide, as std::clamp requires.
    float x = std::clamp(p.x, 1.0f, std::max(1.0f, _viewRect.width - 1.0f));
    float y = std::clamp(p.y, 1.0f, std::max(1.0f, _viewRect.height - 1.0f));
    float d = static_cast<float>(std::max(downsampling, 1));
    return {x / d, y / d};
}

// Divides the visible world height by the screen height in pixels. An orthographic size of 5 on
// 1080 pixels gives 10 / 1080, about 0.0093. The result is always above zero, which
// PlaceParticleCopy needs because it divides by it.
float flurrix::ScreenPixelWorldSize(int i, const sl::Camera* main) const {
    if (!isUiTarget(i))
        return 1.0f;
    size_t k = static_cast<size_t>(i);
    float h = 0.0f;
    if (main && main->orthographic) {
        h = main->orthographicSize;
    } else if (main) {
        float plane = _UI_canvases[k] ? _UI_canvases[k]->planeDistance : 100.0f;
        // Half the visible height at the canvas plane, with the angle turned from degrees to
        // radians. A 60 degree view at distance 100 gives about 57.7, so on 1080 pixels one pixel
        // is about 0.107 units.
        h = std::tan(main->fieldOfView * 0.017453292f * 0.5f) * plane;
    }
    float pixels = main ? main->pixelHeight() : 0.0f;
    float g = pixels > 0.0f ? (h + h) / pixels : 1.0f;
    return g > 0.0f ? g : 1.0f;
}

void flurrix::PlaceParticleCopy(int i, float g) {
    size_t k = static_cast<size_t>(i);
    sl::Object* target = targetObject[k].get();
    sl::Object* clone = _PS_clones[k].get();
    // The copy's world scale is set from the template each run (a copy kept between runs must not
    // grow every time); its parent's scale is divided out.
    glm::vec3 templateScale =
        disperseParticle ? disperseParticle->transform().localScale() : glm::vec3(1.0f);
    glm::vec3 worldScale = isUiTarget(i)
                               ? templateScale * sizeMultiplier * g
                               : templateScale * target->transform().localScale() * sizeMultiplier;
    glm::vec3 parentScale = target->transform().lossyScale();
    // A template scale of 1 on an unparented target scaled by 2 wants a world scale of 2, and
    // dividing by the parent's 2 gives a local scale of 1. An axis with zero parent scale is left
    // undivided.
    for (int a = 0; a < 3; ++a) {
        if (parentScale[a] != 0.0f)
            worldScale[a] /= parentScale[a];
    }
    clone->transform().SetLocalScale(worldScale);
    // On a UI target the offset is converted from world units to pixels: with g at 0.1, an offset
    // of 1 becomes 10. A renderer target has g of 1 and keeps its offset.
    clone->transform().SetLocalPosition(pSystemOffset[k] / g);
}

void flurrix::ScaleParticleMotion(int i, float g) {
    size_t k = static_cast<size_t>(i);
    sl::ParticleSystem& ps = *_PS_components[k];
    glm::vec3 ts = targetObject[k]->transform().localScale();
    // Roughly the mean of the three axes: a target scaled by (2, 2, 2) gives 1.998.
    float s = (ts.x + ts.y + ts.z) * 0.333f;
    // Only once per copy: a copy kept between runs already moves at its target's scale.
    if (_PS_orgGravity != ps.main.gravityModifier)
        return;
    float& gm = ps.main.gravityModifier;
    // The small addition matters for a template without gravity: zero would stay zero under any
    // factor and still equal the recorded value, so a kept copy would be scaled again in the next
    // run. With all scales at 1 it becomes about 0.0001 instead.
    gm = gm + 0.0001f;
    gm = g * (sizeMultiplier * s) * 1.0001f * gm;
    ps.noise.strength *= g * s;
    // Frequency is divided where strength is multiplied, so the noise pattern grows along with the
    // target. The test avoids a division by zero for a target scaled to nothing.
    if (g * s != 0.0f)
        ps.noise.frequency /= g * s;
    ps.noise.scrollSpeed *= g * s;
    ps.renderer.lengthScale *= sizeMultiplier * s;
    ps.renderer.velocityScale *= sizeMultiplier * s;
}

void flurrix::ChooseEmitterShape(int i) {
    size_t k = static_cast<size_t>(i);
    sl::ParticleSystem& ps = *_PS_components[k];
    auto* mesh = targetObject[k]->GetComponent<sl::MeshRenderer>();
    // A skinned renderer is also a MeshRenderer, so it has to be ruled out here before the plain
    // mesh shape is chosen.
    if (mesh && !dynamic_cast<sl::SkinnedMeshRenderer*>(mesh)) {
        ps.shape.shapeType = sl::ParticleShapeType::MeshRenderer;
        ps.shape.meshRenderer = mesh;
    } else if (mesh) {
        ps.shape.shapeType = sl::ParticleShapeType::SkinnedMeshRenderer;
        ps.shape.meshRenderer = mesh;
    } else {
        // UI targets and renderers without a mesh emit from a box, whose size
        // InitiateParticleSystems has already made non-negative.
        ps.shape.shapeType = sl::ParticleShapeType::Box;
        ps.shape.scale = emitterBoxSize[k];
    }
}

void flurrix::InitiateParticleSystems() {
    // One seed is drawn per run and shared by all systems, so it changes from run to run but not
    // from target to target.
    int seed = engine().random().Range(1, 100000);
    if (_FOMifGroup == 2 && disperseParticle) {
        if (auto* h = disperseParticle->object().GetComponent<particleHomecoming>()) {
            h->newPositionVector = outInNewPosition;
        }
    }
    sl::Camera* main = mainCamera.get();

    for (size_t k = 0; k < targetObject.size(); ++k) {
        int i = static_cast<int>(k);
        sl::Object* target = targetObject[k].get();
        if (!target)
            continue;
        // Colliders go off only when there is a fade, under the same condition by which Restore
        // turns them on again. This comes before the particle checks, so it also applies to
        // targets without particles.
        if (fadingMode != FOM::none && _colliders[k])
            _colliders[k]->SetEnabled(false);
        emitterBoxSize[k] = glm::abs(emitterBoxSize[k]);
        if (maxParticles[k] == 0)
            continue;

        // A kept copy is reused. With `reinstantiate` a new one takes over the slot at each run,
        // and the previous copy is left to its own selfDestroy.
        if (!_PS_clones[k] || reinstantiate)
            MakeParticleCopy(i, true);
        sl::ParticleSystem* ps = _PS_components[k].get();
        if (!ps || !_PS_clones[k])
            continue;

        ps->main.simulationSpace = sl::ParticleSimulationSpace::World;
        // A kept copy may still hold particles from the last run, which must not be coloured from
        // the new capture, so they are cleared. TintParticles starts the system again.
        ps->Stop(true, reinstantiate ? sl::ParticleStopBehavior::StopEmitting
                                     : sl::ParticleStopBehavior::StopEmittingAndClear);
        ps->useAutoRandomSeed = false;
        ps->randomSeed = static_cast<uint32_t>(seed);
        if (_particleHomecomings[k] && !reinstantiate)
            _particleHomecomings[k]->SetEnabled(false);

        float g = ScreenPixelWorldSize(i, main);
        PlaceParticleCopy(i, g);
        ScaleParticleMotion(i, g);
        // The product is truncated: 3000 with a multiplier of 1.5 allows 4500. TintParticles sizes
        // its buffer from this value, so it has to be set before the particles are read.
        ps->main.maxParticles =
            static_cast<int>(maxParticlesMultiplier * static_cast<float>(maxParticles[k]));
        ChooseEmitterShape(i);
        StartCoroutine(TintParticles(i));
    }
}

}  // namespace breakup
