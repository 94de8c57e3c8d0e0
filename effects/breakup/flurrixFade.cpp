// The timed work of one run: fading each target by the fading mode, colouring each target's
// particles from the capture, and putting everything back when the effect is switched off.
#include <effects/breakup/flurrix.h>

#include <algorithm>
#include <cmath>
#include <optional>

#include <engine/core/Engine.h>
#include <engine/core/Log.h>

namespace breakup {

namespace {

float Lerp(float a, float b, float t) {
    return a + (b - a) * std::clamp(t, 0.0f, 1.0f);
}

const char* kTintColor = "_TintColor";
const char* kColor = "_Color";
const char* kCutoff = "_Cutoff";

// What a fade animates on one target: the alpha of a colour property (renderer), the alpha of the
// UI component's colour, or the cutoff threshold.
enum class Channel { TintAlpha, ColorAlpha, Cutoff };

// One step of a mode's fade. A Fade runs while its condition holds: t grows by the frame time over
// the fade's length and the channel is set to Lerp(from, to, t), one frame apart.
struct FadePhase {
    enum Kind { Hide, Show, Wait, Frame, Set, Fade, Warn, PutBack } kind;
    float value = 0.0f;  // Wait: seconds; Set: the channel value
    float from = 0.0f, to = 0.0f;
    bool whileAbove = true;  // Fade: while the channel is above `limit` (else below)
    float limit = 0.0f;
    const char* warning = nullptr;
};

Channel ChannelOf(flurrix::FOM mode) {
    switch (mode) {
        case flurrix::FOM::outByTransparencyTintColor:
        case flurrix::FOM::inByTransparencyTintColor:
        case flurrix::FOM::outInByTransparencyTintColor:
            return Channel::TintAlpha;
        case flurrix::FOM::outByCutoff:
        case flurrix::FOM::inByCutoff:
        case flurrix::FOM::outInByCutoff:
            return Channel::Cutoff;
        default:
            return Channel::ColorAlpha;
    }
}

FadePhase Fade(float from, float to, bool whileAbove, float limit) {
    FadePhase p{FadePhase::Fade};
    p.from = from;
    p.to = to;
    p.whileAbove = whileAbove;
    p.limit = limit;
    return p;
}
FadePhase Simple(FadePhase::Kind kind, float value = 0.0f) {
    FadePhase p{kind};
    p.value = value;
    return p;
}
FadePhase Warning(const char* mode) {
    FadePhase p{FadePhase::Warn};
    p.warning = mode;
    return p;
}

// The phases of `mode` for a target; `alpha` is the colour's recorded alpha.
std::vector<FadePhase> PlanFade(flurrix::FOM mode, bool ui, float alpha, float fadingDuration,
                                float outInDuration) {
    using F = flurrix::FOM;
    using P = FadePhase;
    float pause = outInDuration - 2.0f * fadingDuration;
    switch (mode) {
        case F::outInstantly:
            return {Simple(P::Hide), Simple(P::Frame)};
        case F::outByTransparencyTintColor:
            if (ui)
                return {Warning("Tint Color")};
            return {Fade(alpha, 0.0f, true, 0.0f)};
        case F::outByTransparencyColor:
            return {Fade(alpha, 0.0f, true, 0.0f)};
        case F::outByCutoff:
            if (ui)
                return {Warning("Cutoff")};
            return {Fade(0.0f, 1.01f, false, 1.0f)};
        case F::inInstantly:
            return {Simple(P::Wait, fadingDuration), Simple(P::Show), Simple(P::Frame)};
        case F::inByTransparencyTintColor:
            if (ui)
                return {Simple(P::Show), Warning("Tint Color")};
            return {Simple(P::Show), Simple(P::Set, 0.0f), Fade(0.0f, alpha, false, alpha),
                    Simple(P::PutBack)};
        case F::inByTransparencyColor:
            if (ui)
                return {Simple(P::Show), Simple(P::Set, 0.0f), Fade(0.0f, alpha, false, alpha)};
            return {Simple(P::Show), Simple(P::Set, 0.0f), Fade(0.0f, alpha, false, alpha),
                    Simple(P::PutBack)};
        case F::inByCutoff:
            if (ui)
                return {Simple(P::Show), Warning("Cutoff")};
            return {Simple(P::Show), Simple(P::Set, 1.01f), Fade(1.01f, 0.0f, true, 0.0f),
                    Simple(P::PutBack)};
        case F::outInInstantly:
            return {Simple(P::Hide), Simple(P::Wait, outInDuration), Simple(P::Show),
                    Simple(P::Frame)};
        case F::outInByTransparencyTintColor:
        case F::outInByTransparencyColor:
            if (ui)
                return {Simple(P::Show), Warning("out-in")};
            return {Fade(alpha, 0.0f, true, 0.0f), Simple(P::Wait, pause),
                    Fade(0.0f, alpha, false, alpha), Simple(P::PutBack)};
        case F::outInByCutoff:
            if (ui)
                return {Simple(P::Show), Warning("out-in")};
            return {Fade(0.0f, 1.01f, false, 1.0f), Simple(P::Wait, pause),
                    Fade(1.01f, 0.0f, true, 0.0f), Simple(P::PutBack)};
        case F::none:
            break;
    }
    return {};
}

}  // namespace

float flurrix::FadeStep(float t) const {
    float dt = engine().time().deltaTime();
    return t + (fadingDuration > 0.0f ? dt / fadingDuration : 1.0f);
}

void flurrix::PutMaterialBack(int i) {
    size_t k = static_cast<size_t>(i);
    if (k < _materialChangeCondition.size() && _materialChangeCondition[k] &&
        k < _renderers.size() && _renderers[k] && k < materialOriginal.size()) {
        _renderers[k]->SetSharedMaterial(materialOriginal[k]);
    }
}

// One target's fade: what is faded on it (its material's colour alpha or cut-off, or its UI
// colour's alpha) and the colour as the fade found it.
struct flurrix::FadeTarget {
    flurrix& fx;
    int i;
    size_t k;
    bool ui;
    Channel channel;
    const char* property;
    sl::Color color = sl::Color::Clear();  // its rgb is kept, its alpha animated

    FadeTarget(flurrix& effect, int index)
        : fx(effect),
          i(index),
          k(static_cast<size_t>(index)),
          ui(effect.isUiTarget(index)),
          channel(ChannelOf(effect.fadingMode)),
          property(channel == Channel::TintAlpha ? kTintColor : kColor) {}

    // The substitute material, when the mode fades gradually and one is given, and the material
    // the fade then works on.
    void TakeMaterial(bool instant) {
        if (!instant && !ui && fx.materialSubstitute.size() == fx.targetObject.size() &&
            fx.materialSubstitute[k] && fx._renderers[k]) {
            fx._renderers[k]->SetSharedMaterial(fx.materialSubstitute[k]);
        }
        if (!ui && fx._renderers[k])
            fx._materials[k] = fx._renderers[k]->material();
    }

    // The colour as it is when the fade starts, kept for restoring when the effect is switched off.
    void RecordColor(bool instant) {
        std::optional<sl::Color> recorded;
        if (!instant && channel != Channel::Cutoff) {
            if (ui) {
                if (sl::ui::Graphic* g = fx.uiGraphic(i))
                    recorded = g->color;
            } else if (fx._materials[k]) {
                recorded = fx._materials[k]->GetColor(property);
            }
        }
        if (recorded) {
            fx._orgColorRGBA[k] = *recorded;
            fx._orgColorAlpha[k] = recorded->a;
        }
        fx._fadeStarted[k] = true;
        color = recorded.value_or(sl::Color::Clear());
    }

    // The channel as it reads now; empty when the target has lost what is faded.
    std::optional<float> Read() const {
        if (channel == Channel::Cutoff) {
            if (ui || !fx._materials[k])
                return std::nullopt;
            return fx._materials[k]->GetFloat(kCutoff);
        }
        if (ui) {
            sl::ui::Graphic* g = fx.uiGraphic(i);
            return g ? std::optional<float>(g->color.a) : std::nullopt;
        }
        return fx._materials[k] ? std::optional<float>(fx._materials[k]->GetColor(property).a)
                                : std::nullopt;
    }

    void Write(float v) const {
        if (channel == Channel::Cutoff) {
            if (!ui && fx._materials[k])
                fx._materials[k]->SetFloat(kCutoff, v);
        } else if (ui) {
            if (sl::ui::Graphic* g = fx.uiGraphic(i))
                g->color = sl::Color(color.r, color.g, color.b, v);
        } else if (fx._materials[k]) {
            fx._materials[k]->SetColor(property, sl::Color(color.r, color.g, color.b, v));
        }
    }

    // A Fade phase's condition on the channel as it reads now.
    bool Continues(const FadePhase& phase) const {
        std::optional<float> now = Read();
        return now && (phase.whileAbove ? *now > phase.limit : *now < phase.limit);
    }
};

sl::Routine flurrix::FadeTargetObject(int i) {
    size_t k = static_cast<size_t>(i);
    float startDelay = fadingDelay + executionInterval * static_cast<float>(i);
    co_await sl::WaitGameSeconds(startDelay);

    bool instant = fadingMode == FOM::outInstantly || fadingMode == FOM::inInstantly ||
                   fadingMode == FOM::outInInstantly;
    FadeTarget fade(*this, i);
    fade.TakeMaterial(instant);
    fade.RecordColor(instant);

    sl::Object* target = targetObject[k].get();
    std::string targetName = target ? target->name() : std::string();
    for (const FadePhase& phase :
         PlanFade(fadingMode, fade.ui, fade.color.a, fadingDuration, outInDuration)) {
        switch (phase.kind) {
            case FadePhase::Hide:
                SetTargetVisible(i, false);
                break;
            case FadePhase::Show:
                SetTargetVisible(i, true);
                break;
            case FadePhase::Wait:
                co_await sl::WaitGameSeconds(phase.value);
                break;
            case FadePhase::Frame:
                co_await sl::NextFrame();
                break;
            case FadePhase::Set:
                fade.Write(phase.value);
                break;
            case FadePhase::Warn:
                WarnUnsupportedFOM(targetName, phase.warning);
                break;
            case FadePhase::PutBack:
                PutMaterialBack(i);
                break;
            case FadePhase::Fade:
                for (float t = 0.0f; fade.Continues(phase);) {
                    t = FadeStep(t);
                    fade.Write(Lerp(phase.from, phase.to, t));
                    co_await sl::NextFrame();
                }
                break;
        }
    }

    // The animation controller, by fading group.
    TargetAnimation* a = animator.get();
    if (!a)
        co_return;
    if (_FOMifGroup == 0) {
        a->SetEnabled(false);
        co_return;
    }
    if (!animateAfterFadeIn)
        co_return;
    if (_FOMifGroup == 1) {
        co_await sl::WaitGameSeconds(fadingDuration - fadingDelay);
        if ((a = animator.get()))
            a->SetEnabled(true);
        co_return;
    }
    a->SetEnabled(true);
}

sl::Routine flurrix::TintParticles(int i) {
    size_t k = static_cast<size_t>(i);
    float startDelay = executionInterval * static_cast<float>(i);
    if (startDelay > 0.0f)
        co_await sl::WaitGameSeconds(startDelay);

    if (sl::ParticleSystem* ps = _PS_components[k].get())
        ps->Play(true);
    if (particleHomecoming* h = _particleHomecomings[k].get())
        h->SetEnabled(true);

    co_await sl::WaitGameSeconds(tintingTime);
    // A system started outside a frame (a scene load, a start-up) emits only when it is first
    // stepped; give it the frames it needs so there are particles to colour.
    for (int wait = 0; wait < 3; ++wait) {
        sl::ParticleSystem* ps = _PS_components[k].get();
        if (!ps || !ps->isPlaying() || ps->time() > 0.0f || ps->particleCount() > 0)
            break;
        co_await sl::NextFrame();
    }

    if (sl::ParticleSystem* ps = _PS_components[k].get()) {
        std::vector<sl::Particle> buffer(static_cast<size_t>(std::max(ps->main.maxParticles, 0)));
        int n = ps->GetParticles(buffer);
        TintBuffer(buffer.data(), n, ps->simulationToWorld());
        ps->SetParticles(buffer.data(), n);
    }

    if (i != static_cast<int>(targetObject.size()) - 1)
        co_return;

    co_await sl::WaitGameSeconds(destroyDelay);
    if (_renderTexture)
        _renderTexture->Release();
    if (reinstantiate || destroyOnDisable) {
        Annihilate();
    } else if (particleHomecoming* h = _particleHomecomings[k].get()) {
        h->SetEnabled(false);
        if (sl::ParticleSystem* ps = _PS_components[k].get()) {
            ps->Stop(true, sl::ParticleStopBehavior::StopEmittingAndClear);
        }
    }
}

void flurrix::TintBuffer(sl::Particle* particles, int count,
                         const glm::mat4& simulationToWorld) const {
    const sl::Camera* cam = _disperseCamera.get();
    const sl::Image* capture1 = _screenCapture1.get();
    const sl::Image* capture2 = transparentTarget ? _screenCapture2.get() : nullptr;
    if (!cam || !capture1 || (transparentTarget && !capture2)) {
        for (int n = 0; n < count; ++n) particles[n].remainingLifetime = 0.0f;
        return;
    }
    // The camera's projection, taken once for the whole buffer: the same steps as
    // Camera::WorldToScreenPoint without rebuilding its matrices for every particle.
    const glm::mat4 view = cam->viewMatrix() * simulationToWorld;
    const glm::mat4 projection = cam->projectionMatrix();
    const sl::PixelRect rect = cam->pixelRect();
    for (int n = 0; n < count; ++n) {
        sl::Particle& p = particles[n];
        glm::vec4 clip = projection * (view * glm::vec4(p.position, 1.0f));
        float w = std::abs(clip.w) > 1e-12f ? clip.w : 1e-12f;
        glm::vec2 screen(rect.x + (clip.x / w * 0.5f + 0.5f) * rect.width,
                         rect.y + (clip.y / w * 0.5f + 0.5f) * rect.height);
        glm::vec2 uv = ClampDownsampleParticlePos(screen);
        int x = static_cast<int>(uv.x), y = static_cast<int>(uv.y);
        sl::Rgba8 s1 = capture1->GetPixel8(x, y);
        if (transparentTarget) {
            if (s1.a == 0) {
                p.remainingLifetime = 0.0f;
            } else {
                sl::Rgba8 s2 = capture2->GetPixel8(x, y);
                p.startColor = sl::ToColor(sl::Rgba8{s2.r, s2.g, s2.b, s1.a});
            }
        } else if (s1.a == 255) {
            p.startColor = sl::ToColor(s1);
        } else {
            p.remainingLifetime = 0.0f;
        }
    }
}

void flurrix::RestoreTarget(int i) {
    size_t k = static_cast<size_t>(i);
    if (k < _particleHomecomings.size() && !reinstantiate && !destroyOnDisable) {
        if (particleHomecoming* h = _particleHomecomings[k].get()) {
            h->SetEnabled(false);
            if (sl::ParticleSystem* ps = _PS_components[k].get()) {
                ps->Stop(true, sl::ParticleStopBehavior::StopEmittingAndClear);
            }
        }
    }
    bool ui = isUiTarget(i);
    // A target whose fade had not begun has no recorded colour or material to put back.
    bool started = k < _fadeStarted.size() && _fadeStarted[k];
    sl::Material* material = started && k < _materials.size() ? _materials[k].get() : nullptr;
    sl::Color c = k < _orgColorRGBA.size() ? _orgColorRGBA[k] : sl::Color::Clear();
    switch (fadingMode) {
        case FOM::outInstantly:
            SetTargetVisible(i, true);
            break;
        case FOM::outByTransparencyTintColor:
            if (!ui && material)
                material->SetColor(kTintColor, c);
            break;
        case FOM::outByTransparencyColor:
            if (!ui && material) {
                material->SetColor(kColor, c);
            } else if (ui && started) {
                if (sl::ui::Graphic* g = uiGraphic(i))
                    g->color = c;
            }
            break;
        case FOM::outByCutoff:
            if (!ui && material)
                material->SetFloat(kCutoff, 0.0f);
            break;
        case FOM::inInstantly:
        case FOM::inByCutoff:
            SetTargetVisible(i, false);
            break;
        case FOM::inByTransparencyTintColor:
            if (!ui)
                SetTargetVisible(i, false);
            break;
        case FOM::inByTransparencyColor:
            SetTargetVisible(i, false);
            if (ui && started) {
                if (sl::ui::Graphic* g = uiGraphic(i))
                    g->color = c;
            }
            break;
        default:  // none and the out-in group leave the target as it is
            break;
    }
    if (fadingMode != FOM::outInstantly && fadingMode != FOM::inInstantly)
        PutMaterialBack(i);
}

void flurrix::Restore() {
    for (int i = 0; i < static_cast<int>(targetObject.size()); ++i) RestoreTarget(i);
    // A run that ended without releasing its resources left the targets' colliders off; at rest
    // a target collides again.
    if (fadingMode != FOM::none) {
        for (auto& c : _colliders) {
            if (c)
                c->SetEnabled(true);
        }
    }
    if (TargetAnimation* a = animator.get())
        a->SetEnabled(_FOMifGroup != 1);
}

}  // namespace breakup
