/*
 * Keeps a list of enabled canvases for each engine and turns a canvas's scaling settings into
 * pixels per canvas unit. OnEnable adds a canvas to the list once; OnDisable and the destructor
 * take it out.
 */
#include <engine/ui/Canvas.h>

#include <algorithm>
#include <cmath>

#include <engine/core/Engine.h>
#include <engine/core/Object.h>
#include <engine/core/TypeRegistry.h>
#include <engine/render/Camera.h>

namespace sl::ui {
namespace {

// The engine's enabled canvases.
struct EnabledCanvases {
    std::vector<Canvas*> canvases;
};

std::vector<Canvas*>& Registry(Engine& engine) {
    return engine.GetOrMake<EnabledCanvases>().canvases;
}

// Erasing a canvas that is not listed does nothing, so being disabled and then destroyed is no
// problem.
void Forget(Canvas* c) {
    std::erase(Registry(c->engine()), c);
}

}  // namespace

const std::vector<Canvas*>& Canvas::enabledCanvases(Engine& engine) {
    return Registry(engine);
}

void Canvas::OnEnable() {
    auto& canvases = Registry(engine());
    if (std::find(canvases.begin(), canvases.end(), this) == canvases.end())
        canvases.push_back(this);
}
void Canvas::OnDisable() {
    Forget(this);
}
Canvas::~Canvas() {
    Forget(this);
}

float Canvas::ComputeScale(glm::vec2 pixelSize) const {
    float s = 1.0f;
    glm::vec2 ref = referenceResolution;
    bool refOk = ref.x > 0.0f && ref.y > 0.0f;
    switch (scaleMode) {
        case CanvasScaleMode::ConstantPixelSize:
            s = scaleFactor;
            break;
        case CanvasScaleMode::ScaleToFit:
            // With a reference side of zero or less, s stays 1. A 1920 by 1080 reference on 2400
            // by 1080 pixels gives min(1.25, 1) = 1.
            if (refOk)
                s = std::min(pixelSize.x / ref.x, pixelSize.y / ref.y);
            break;
        case CanvasScaleMode::MatchWidthOrHeight:
            if (refOk && pixelSize.x > 0 && pixelSize.y > 0) {
                // A blend in log space, so half way between 2x and 0.5x is 1x.
                float m = std::clamp(match, 0.0f, 1.0f);
                float lw = std::log2(pixelSize.x / ref.x), lh = std::log2(pixelSize.y / ref.y);
                s = std::exp2(lw + (lh - lw) * m);
            }
            break;
    }
    // The negated comparison also catches NaN, which fails every ordering test. size() divides by
    // the stored scale, so zero must not get out of here; an infinite result becomes 1e-4 too.
    if (!(s > 1e-4f) || !std::isfinite(s))
        s = 1e-4f;
    return s;
}

Camera* Canvas::drawCamera() const {
    if (renderMode != CanvasRenderMode::ScreenSpaceCamera)
        return nullptr;
    return worldCamera.get();
}

// Looks through all ancestors, so a canvas several levels up also makes this one nested.
bool Canvas::isRootCanvas() const {
    for (Object* o = object().parent(); o; o = o->parent()) {
        if (o->GetComponent<Canvas>())
            return false;
    }
    return true;
}

}  // namespace sl::ui

SL_REGISTER_COMPONENT(sl::ui::Canvas, "Canvas") {
    // These numbers have to match the order in which the enums declare their values.
    type.Enum<sl::ui::CanvasRenderMode>({{"ScreenSpaceOverlay", 0}, {"ScreenSpaceCamera", 1}});
    type.Enum<sl::ui::CanvasScaleMode>(
        {{"ConstantPixelSize", 0}, {"ScaleToFit", 1}, {"MatchWidthOrHeight", 2}});
    using sl::ui::Canvas;
    SL_FIELD(renderMode);
    SL_FIELD(worldCamera);
    SL_FIELD(planeDistance);
    SL_FIELD(sortOrder);
    SL_FIELD(overrideSorting);
    SL_FIELD(scaleMode);
    SL_FIELD(referenceResolution);
    SL_FIELD(match);
    SL_FIELD(scaleFactor);
}
