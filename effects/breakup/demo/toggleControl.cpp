/*
 * Drives one break-up effect through a list of presets. Keys, clicks and the registered handlers
 * change `count` or the run toggle. next() and prev() switch the effect off and pass the new index
 * to nextPrevAction(), which copies that preset into the effect and leaves it stopped. onOff()
 * reads the toggle to start or stop the effect, and for out-in modes it also starts a coroutine
 * that glides the target to `randPos` and then clears the toggle. `mousePos` carries a clicked
 * point from OnFrame() to onOff().
 */
#include <effects/breakup/demo/toggleControl.h>

#include <algorithm>

#include <engine/core/Engine.h>
#include <engine/core/TypeRegistry.h>
#include <engine/input/Input.h>
#include <engine/physics/Physics.h>
#include <engine/render/ParticleSystem.h>
#include <engine/render/Renderer.h>

namespace breakup {

namespace {

// Entry i of a preset list, or `fallback` when content left it short.
template <class T>
T At(const std::vector<T>& list, int i, T fallback) {
    // The sign is tested before the index is cast, so a negative index gets the fallback too.
    return i >= 0 && i < static_cast<int>(list.size()) ? list[static_cast<size_t>(i)] : fallback;
}

glm::vec3 Lerp(const glm::vec3& a, const glm::vec3& b, float t) {
    return a + (b - a) * std::clamp(t, 0.0f, 1.0f);
}

}  // namespace

bool toggleControl::IsOutIn(int i) const {
    int m = static_cast<int>(At(fadingMode, i, FOM::none));
    return m >= 9 && m <= 12;
}

bool toggleControl::IsIn(int i) const {
    int m = static_cast<int>(At(fadingMode, i, FOM::none));
    return m >= 5 && m <= 8;
}

sl::Object* toggleControl::EffectObject() const {
    return disperseScript ? &disperseScript->object() : nullptr;
}

bool toggleControl::AnimationToggleOn() const {
    return animationToggle && animationToggle->isOn();
}

void toggleControl::SetAnimator(bool on) {
    if (animator)
        animator->SetEnabled(on);
}

void toggleControl::OnFirstFrame() {
    if (sl::Object* fx = EffectObject())
        animator = fx->GetComponent<TargetAnimation>();
    // The animator has to be found first, because applying a preset switches it on or off.
    nextPrevAction(count);
    // Read after the preset may have moved the object. While the two positions stay equal, onOff()
    // picks a random spot.
    if (sl::Object* fx = EffectObject())
        mousePos = fx->transform().position();
    if (!mainCamera)
        mainCamera = sl::Camera::main(engine());
}

void toggleControl::OnFrame() {
    if (mobile)
        return;
    sl::Input& input = sl::Input::Of(engine());
    if (input.GetKeyDown(sl::Key::Space) && toggleButton)
        toggleButton->Flip();
    if (input.GetKeyDown(sl::Key::Right))
        next();
    if (input.GetKeyDown(sl::Key::Left))
        prev();
    if (input.GetMouseButtonDown(sl::kMouseLeft) && IsOutIn(count)) {
        sl::Camera* cam = mainCamera ? mainCamera.get() : sl::Camera::main(engine());
        if (!cam)
            return;
        sl::Ray ray = cam->ScreenPointToRay(input.mousePosition());
        sl::RaycastHit hit;
        if (sl::Physics::Raycast(engine(), ray.origin, ray.direction, 1000.0f,
                                 sl::Physics::kAllLayers, &hit)) {
            // The point is kept on the plane y = 0 and within 3 units of the origin on x and z: a
            // hit at (5, 1, -2) becomes (3, 0, -2).
            mousePos = {std::clamp(hit.point.x, -3.0f, 3.0f), 0.0f,
                        std::clamp(hit.point.z, -3.0f, 3.0f)};
            if (toggleButton)
                toggleButton->SetIsOn(true);
        }
    }
}

void toggleControl::next() {
    // Stops the run while the effect still holds the settings it ran with, since its clean-up
    // reads the fading mode.
    if (disperseScript)
        disperseScript->SetEnabled(false);
    int n = presetCount();
    // Wraps at the end: with three presets, 2 goes to 0. An empty list gives 0.
    count = n > 0 && count + 1 < n ? count + 1 : 0;
    nextPrevAction(count);
}

void toggleControl::prev() {
    if (disperseScript)
        disperseScript->SetEnabled(false);
    int n = presetCount();
    // With three presets, 0 goes to 2; the max keeps an empty list at 0 instead of -1.
    count = count - 1 >= 0 ? count - 1 : std::max(n - 1, 0);
    nextPrevAction(count);
}

void toggleControl::FOMConvert(int i) {
    // The cast relies on both enums giving a mode the same number.
    if (disperseScript)
        disperseScript->fadingMode = static_cast<flurrix::FOM>(At(fadingMode, i, FOM::none));
}

void toggleControl::nextPrevAction(int i) {
    flurrix* fx = disperseScript.get();
    if (!fx)
        return;
    // A glide left over from the previous preset would pull the target away from where this one
    // puts it.
    if (glide_) {
        StopCoroutine(glide_);
        glide_ = 0;
    }
    // Out-in presets start from wherever the object stands; the others start from the origin.
    if (!IsOutIn(i))
        fx->object().transform().SetPosition(glm::vec3(0.0f));

    if (sl::Object* e = At(effects, i, sl::Handle<sl::Object>()).get()) {
        fx->disperseParticle = e->GetComponent<sl::ParticleSystem>();
    }
    fx->maxParticlesMultiplier = At(maxPartilceMultiplier, i, 1.0f);
    FOMConvert(i);

    // Copied once, before the first preset can overwrite them.
    if (!ownSubstitutesTaken_) {
        ownSubstitutesTaken_ = true;
        for (size_t k = 0; k < 2 && k < fx->materialSubstitute.size(); ++k)
            ownSubstitutes_.push_back(fx->materialSubstitute[k]);
    }
    // A preset without a substitute puts the effect's own back, so no earlier preset's stays.
    auto substitute = At(materialSubstitute, i, std::shared_ptr<sl::Material>());
    for (size_t k = 0; k < 2 && k < fx->materialSubstitute.size(); ++k) {
        fx->materialSubstitute[k] =
            substitute ? substitute : (k < ownSubstitutes_.size() ? ownSubstitutes_[k] : nullptr);
    }
    // Where a list is too short, the effect keeps its present value, which may come from the
    // preset applied before.
    fx->executionInterval = At(executionInterval, i, fx->executionInterval);
    fx->fadingDelay = At(fadingDelay, i, fx->fadingDelay);
    fx->fadingDuration = At(fadingDuration, i, fx->fadingDuration);
    fx->outInDuration = At(outInDuration, i, fx->outInDuration);
    fx->audioClip = At(audioClip, i, fx->audioClip);

    if (toggleText)
        toggleText->text = At(label, i, std::string());

    // next() and prev() have done this already, but the call from the first frame has not.
    fx->SetEnabled(false);
    if (toggleButton)
        toggleButton->SetIsOn(false);

    fx->animateAfterFadeIn = AnimationToggleOn();
    SetAnimator(AnimationToggleOn());

    // In presets begin with the target hidden, so its renderers go off and, below, the animator is
    // held off even if the animation toggle is on.
    bool in = IsIn(i);
    for (auto& target : fx->targetObject) {
        if (!target)
            continue;
        if (auto* r = target->GetComponent<sl::Renderer>())
            r->SetEnabled(!in);
    }
    if (in)
        SetAnimator(false);
}

void toggleControl::onOff() {
    flurrix* fx = disperseScript.get();
    if (!fx)
        return;
    if (toggleButton && toggleButton->isOn()) {
        if (IsOutIn(count)) {
            glm::vec3 at = fx->object().transform().position();
            glm::vec3 p = mousePos;
            if (p == at) {
                sl::Random& random = engine().random();
                // Used when no new point was clicked. The object's coordinate is taken from the
                // draw and the result cut to 2 either way: at x = 2, a draw of -3 gives -5, then
                // -2.
                p = {std::clamp(random.Range(-3.0f, 3.0f) - at.x, -2.0f, 2.0f), 0.0f,
                     std::clamp(random.Range(-3.0f, 3.0f) - at.z, -2.0f, 2.0f)};
            }
            randPos = p;
            // Set before enabling, because enabling starts the run.
            fx->outInNewPosition = p;
            fx->SetEnabled(true);
            // Only one glide may move the object at a time.
            if (glide_)
                StopCoroutine(glide_);
            glide_ = StartCoroutine(outInNewPos(count));
        } else {
            fx->SetEnabled(true);
        }
        if (!AnimationToggleOn()) {
            fx->animateAfterFadeIn = false;
            SetAnimator(false);
        }
    } else {
        fx->SetEnabled(false);
        fx->animateAfterFadeIn = AnimationToggleOn();
        SetAnimator(AnimationToggleOn());
        if (IsIn(count))
            SetAnimator(false);
    }
}

sl::Routine toggleControl::outInNewPos(int i) {
    co_await sl::WaitGameSeconds(0.3);
    float duration = At(outInDuration, i, 0.0f);
    float span = duration - 0.6f;
    float t = 0.0f;
    while (t < duration) {
        // A span of 0.6 s or less cannot be glided over; the target jumps.
        t = span > 0.0f ? t + engine().time().deltaTime() / span : duration;
        // The blend starts from the object's current position, not from where the glide began, so
        // each frame covers a share of what is left; a t of 1 or more lands on `randPos`.
        if (sl::Object* fx = EffectObject())
            fx->transform().SetPosition(Lerp(fx->transform().position(), randPos, t));
        co_await sl::NextFrame();
    }
    // Cleared on the way out, so that neither onOff() nor a preset change tries to stop a
    // coroutine that is over.
    glide_ = 0;
    if (toggleButton)
        toggleButton->SetIsOn(false);
}

}  // namespace breakup

SL_REGISTER_COMPONENT(breakup::toggleControl, "toggleControl") {
    // The demo's modes are the effect's, by name and value.
    type.Enum<breakup::toggleControl::FOM>(breakup::FadingModeNames());
    SL_FIELD(disperseScript);
    SL_FIELD(mainCamera);
    SL_FIELD(count);
    SL_FIELD(effects);
    SL_FIELD(executionInterval);
    SL_FIELD(maxPartilceMultiplier);
    SL_FIELD(fadingMode);
    SL_FIELD(fadingDelay);
    SL_FIELD(fadingDuration);
    SL_FIELD(outInDuration);
    SL_FIELD(materialSubstitute);
    SL_FIELD(audioClip);
    SL_FIELD(label);
    SL_FIELD(toggleText);
    SL_FIELD(toggleButton);
    SL_FIELD(animationToggle);
    SL_FIELD(mobile);
    SL_FIELD(mousePos);
    SL_FIELD(randPos);
    type.Handler("next", &breakup::toggleControl::next);
    type.Handler("prev", &breakup::toggleControl::prev);
    type.Handler("onOff", &breakup::toggleControl::onOff);
}
