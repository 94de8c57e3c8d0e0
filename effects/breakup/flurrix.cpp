// The effect's data model, validation and lifecycle; the capture is in flurrixCapture.cpp, the
// fades, tinting and restoring in flurrixFade.cpp.
#include <effects/breakup/flurrix.h>

#include <glm/gtc/matrix_transform.hpp>

#include <engine/core/Engine.h>
#include <engine/core/Log.h>
#include <engine/core/TypeRegistry.h>

namespace breakup {

// Modes 1 to 4 (out) give 0, 5 to 8 (in) give 1 and 9 to 12 (out-in) give 2. `none` gives -1,
// which callers must not store as a group.
int flurrix::GroupOf(FOM mode) {
    int m = static_cast<int>(mode);
    if (m >= 1 && m <= 4)
        return 0;
    if (m >= 5 && m <= 8)
        return 1;
    if (m >= 9 && m <= 12)
        return 2;
    return -1;
}

void flurrix::DefineIfConditions() {
    // `none` keeps the group of the mode before it.
    if (int group = GroupOf(fadingMode); group >= 0)
        _FOMifGroup = group;
    size_t n = targetObject.size();
    _materialChangeCondition.assign(n, false);
    // Substitutes count only when the list has exactly one entry per target: three targets with
    // two substitutes change no material. A target also needs both its substitute and its original
    // to be set.
    bool fullSubstitutes = materialSubstitute.size() == n;
    for (size_t i = 0; i < n; ++i) {
        _materialChangeCondition[i] = fullSubstitutes && materialSubstitute[i] != nullptr &&
                                      i < materialOriginal.size() && materialOriginal[i] != nullptr;
    }
}

void flurrix::WarnUnsupportedFOM(const std::string& target, const std::string& mode) const {
    std::string advice;
    if (mode == "Tint Color" || mode == "Cutoff") {
        // The inner quotes are left open on purpose: the message below adds the outer pair, which
        // gives 'Instantly' or 'Color'.
        advice = "Instantly' or 'Color";
    } else if (mode == "out-in") {
        advice = "Instantly";
    }
    sl::LogError("Flurrix: '" + target + "' is using the unsupported '" + mode +
                 "' fading mode. Instead use '" + advice + "' modes.");
}

// Runs from OnDisable() and again from OnDestroy(), so it has to stand being called twice: clones
// already due for destruction are skipped. With `reinstantiate` set, the clones are left alone.
void flurrix::Annihilate() {
    for (size_t i = 0; i < targetObject.size(); ++i) {
        if (i < _PS_clones.size() && !reinstantiate) {
            if (sl::Object* clone = _PS_clones[i].get(); clone && !clone->destroyPending())
                engine().Destroy(clone);
        }
        if (fadingMode != FOM::none && i < _colliders.size()) {
            if (sl::Collider* c = _colliders[i].get())
                c->SetEnabled(true);
        }
    }
    // Dropping the last reference frees an image or render target; a second call finds nothing.
    _screenCapture1.reset();
    if (transparentTarget)
        _screenCapture2.reset();
    _renderTexture.reset();
}

std::vector<flurrix::PreviewBox> flurrix::EditorPreview() {
    std::vector<PreviewBox> boxes;
    if (targetObject.empty() || !targetObject[0])
        return boxes;
    size_t n = targetObject.size();
    // The preview resizes the component's own lists to one entry per target. New entries hold 0
    // particles, so they draw no box until they are filled in.
    maxParticles.resize(n, 0);
    emitterBoxSize.resize(n, glm::vec3(0.0f));
    pSystemOffset.resize(n, glm::vec3(0.0f));
    for (size_t i = 0; i < n; ++i) {
        sl::Object* target = targetObject[i].get();
        // Testing for "not above zero" also skips a NaN product.
        if (!target || !(maxParticlesMultiplier * static_cast<float>(maxParticles[i]) > 0.0f))
            continue;
        PreviewBox box;
        // The offset is applied in the target's local space, so the box moves, turns and scales
        // with the target.
        box.transform =
            target->transform().localToWorld() * glm::translate(glm::mat4(1.0f), pSystemOffset[i]);
        box.size = emitterBoxSize[i] * sizeMultiplier;
        box.color = gizmosColor;
        boxes.push_back(box);
    }
    return boxes;
}

void flurrix::OnCreate() {
    SetUp();
}

// The order matters: lists are sized, the mode group is set and the animator is stopped before the
// capture and the particle systems, and the fades start after those.
void flurrix::OnEnable() {
    sl::Time& time = engine().time();
    bool raised = false;
    // Waits in game time would not end in a paused game, so the clock is made to creep until
    // RestoreOrgTimeScale() or OnDisable() puts the old scale back.
    if (time.timeScale() <= 0.0f) {
        _orgTimeScale = time.timeScale();
        time.SetTimeScale(0.01f);
        raised = true;
    }
    timeScaleRaised_ = raised;

    // Targets changed since set-up (a tool, a script): describe them again rather than read lists
    // of the old length.
    if (_componentTypes.size() != targetObject.size() ||
        maxParticles.size() != targetObject.size() ||
        emitterBoxSize.size() != targetObject.size() ||
        pSystemOffset.size() != targetObject.size()) {
        DescribeTargets(false);
    }

    DefineIfConditions();
    if (TargetAnimation* a = animator.get())
        a->SetEnabled(false);

    ShootScreenCapture();
    InitiateParticleSystems();

    size_t n = targetObject.size();
    _fadeStarted.assign(n, false);
    if (fadingMode != FOM::none) {
        // One empty slot per target, ready before any fade coroutine starts.
        _materials.assign(n, nullptr);
        for (int i = 0; i < static_cast<int>(n); ++i) {
            // Hiding comes after ShootScreenCapture(), which would otherwise run with the target
            // invisible.
            if (_FOMifGroup == 1)
                SetTargetVisible(i, false);
            StartCoroutine(FadeTargetObject(i));
        }
    }

    if (_audio && audioClip) {
        _audio->clip = audioClip;
        StartCoroutine(PlaySoundLater());
    }

    if (raised)
        StartCoroutine(RestoreOrgTimeScale());
}

void flurrix::OnDisable() {
    // Comes first so that no fade or delayed sound runs on into the clean-up. It also stops a
    // pending RestoreOrgTimeScale(), which is why the scale is put back by hand below.
    StopAllCoroutines();
    // A pause that started the run must not be left running at the raised scale.
    if (timeScaleRaised_) {
        engine().time().SetTimeScale(_orgTimeScale);
        timeScaleRaised_ = false;
    }
    if (destroyOnDisable)
        Annihilate();
    // Runs whether or not the clones were destroyed above.
    Restore();
}

void flurrix::OnDestroy() {
    // Unlike OnDisable(), this does not depend on `destroyOnDisable`.
    Annihilate();
    // The camera copy and the sound emitter copy live as long as the effect.
    if (sl::Object* cam = _disperseCameraClone.get(); cam && !cam->destroyPending())
        engine().Destroy(cam);
    if (sl::Object* audio = _audioClone.get(); audio && !audio->destroyPending())
        engine().Destroy(audio);
}

sl::Routine flurrix::PlaySoundLater() {
    if (soundDelay > 0.0f)
        co_await sl::WaitGameSeconds(soundDelay);
    // The source is looked up again after the wait, as it may have gone in the meantime.
    if (sl::AudioSource* a = _audio.get())
        a->Play();
}

sl::Routine flurrix::RestoreOrgTimeScale() {
    // At the raised scale of 0.01, 0.05 game seconds last about 5 real seconds.
    co_await sl::WaitGameSeconds(0.05);
    engine().time().SetTimeScale(_orgTimeScale);
    timeScaleRaised_ = false;
}

// The table is built on the first call and shared by reference afterwards. Its numbers must agree
// with the enums registered with it and with the ranges in GroupOf().
const std::vector<std::pair<std::string, int>>& FadingModeNames() {
    static const std::vector<std::pair<std::string, int>> names = {
        {"none", 0},
        {"outInstantly", 1},
        {"outByTransparencyTintColor", 2},
        {"outByTransparencyColor", 3},
        {"outByCutoff", 4},
        {"inInstantly", 5},
        {"inByTransparencyTintColor", 6},
        {"inByTransparencyColor", 7},
        {"inByCutoff", 8},
        {"outInInstantly", 9},
        {"outInByTransparencyTintColor", 10},
        {"outInByTransparencyColor", 11},
        {"outInByCutoff", 12},
    };
    return names;
}

}  // namespace breakup

SL_REGISTER_COMPONENT(breakup::flurrix, "flurrix") {
    // toggleControl registers its own enum with this same table, so a mode has one name and number
    // in both.
    type.Enum<breakup::flurrix::FOM>(breakup::FadingModeNames());
    SL_FIELD(targetObject);
    SL_FIELD(mainCamera);
    SL_FIELD(disperseCamera);
    SL_FIELD(layerIndex);
    SL_FIELD(randomizeLayer);
    SL_FIELD(downsampling);
    SL_FIELD(transparentTarget);
    SL_FIELD(animator);
    SL_FIELD(disperseParticle);
    SL_FIELD(reinstantiate);
    SL_FIELD(executionInterval);
    SL_FIELD(destroyDelay);
    SL_FIELD(destroyOnDisable);
    SL_FIELD(tintingTime);
    SL_FIELD(sizeMultiplier);
    SL_FIELD(maxParticles);
    SL_FIELD(maxParticlesMultiplier);
    SL_FIELD(emitterBoxSize);
    SL_FIELD(pSystemOffset);
    SL_FIELD(gizmosColor);
    SL_FIELD(fadingMode);
    SL_FIELD(fadingDelay);
    SL_FIELD(fadingDuration);
    SL_FIELD(animateAfterFadeIn);
    SL_FIELD(outInNewPosition);
    SL_FIELD(outInDuration);
    SL_FIELD(materialSubstitute);
    SL_FIELD(materialOriginal);
    SL_FIELD(playSound);
    SL_FIELD(audioSource);
    SL_FIELD(audioClip);
    SL_FIELD(soundOrigin);
    SL_FIELD(soundOffset);
    SL_FIELD(soundDelay);
    SL_FIELD(_FOMifGroup);
    SL_FIELD(_orgTimeScale);
    SL_FIELD(_PS_orgGravity);
    SL_FIELD(_viewRectDownsampled);
}
