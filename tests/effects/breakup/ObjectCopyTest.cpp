// Copies of template objects: every field the registry describes for the copied components comes
// through (the copy goes through the registry, not a per-type list), assets made in code are the
// same assets, and references into the template's tree point into the copy.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <engine/audio/AudioClip.h>
#include <engine/audio/AudioSource.h>
#include <engine/core/TypeRegistry.h>
#include <engine/render/Camera.h>
#include <engine/render/Mesh.h>
#include <engine/render/MeshRenderer.h>
#include <engine/render/ParticleSystem.h>
#include <engine/render/TrailRenderer.h>

#include <effects/breakup/ObjectCopy.h>

#include "BreakupWorld.h"

namespace breakup::test {
namespace {

// The template sits under the inactive "Templates" object; its copy is a root, so paths inside
// the copy are the template's without that prefix.
std::string WithoutTemplatesPrefix(std::string json) {
    // Text is removed wherever it occurs in the JSON, not just at the start of a value, so a
    // template object whose own name contained this string would be altered too.
    const std::string prefix = "Templates/";
    // The search resumes at the same index because erasing moves the following text down to it.
    // "Templates/Emitter/Body" becomes "Emitter/Body", and the loop ends because each pass
    // shortens the string.
    for (size_t at = json.find(prefix); at != std::string::npos; at = json.find(prefix, at))
        json.erase(at, prefix.size());
    return json;
}

// Plain pointers to objects created through the world's engine, so the BreakupWorld passed to
// MakeAndCopy has to stay in scope while they are used.
struct CopiedTemplate {
    sl::Object* source = nullptr;
    sl::Object* copy = nullptr;
    sl::MeshRenderer* body = nullptr;  // on the template's child
};

// An emitter with one of each component type the effect copies, every setting off its default.
CopiedTemplate MakeAndCopy(BreakupWorld& w) {
    CopiedTemplate t;
    t.source = w.engine.CreateObject("Emitter", w.templates);
    // Created before the other components because the particle shape and the homing target below
    // both refer to this child or its renderer.
    sl::Object* child = w.engine.CreateObject("Body", t.source);
    t.body = child->AddComponent<sl::MeshRenderer>();
    t.body->mesh = sl::Mesh::Builtin("box");
    t.body->SetSharedMaterial(BreakupWorld::Unlit({1, 0, 0, 1}));  // made in code, no path
    t.body->sortingOrder = 3;
    t.body->castShadows = false;

    auto* camera = t.source->AddComponent<sl::Camera>();
    camera->clearFlags = sl::CameraClear::SolidColor;
    // Four different channel values, so a swapped or dropped channel shows up in the comparison.
    camera->backgroundColor = {0.2f, 0.3f, 0.4f, 0.5f};
    camera->orthographic = true;
    camera->orthographicSize = 3.0f;
    camera->fieldOfView = 40.0f;
    camera->nearClipPlane = 0.5f;
    camera->farClipPlane = 90.0f;
    camera->cullingMask = 1u << 7;
    camera->depth = 4;

    auto* audio = t.source->AddComponent<sl::AudioSource>();
    const float samples[] = {0.0f, 0.5f, -0.5f, 0.0f};
    audio->clip = sl::AudioClip::FromSamples(samples, 1, 48000);
    audio->loop = true;
    audio->volume = 0.25f;
    audio->pitch = 1.5f;
    audio->priority = 12;
    audio->playOnAwake = false;
    audio->mute = true;

    auto* trail = t.source->AddComponent<sl::TrailRenderer>();
    trail->time = 2.0f;
    trail->startWidth = 0.3f;
    trail->endWidth = 0.1f;
    trail->minVertexDistance = 0.2f;
    trail->emitting = false;
    trail->castShadows = false;

    auto* ps = t.source->AddComponent<sl::ParticleSystem>();
    ps->main.startLifetime = sl::FloatRange(1.0f, 2.0f);
    ps->main.maxParticles = 77;
    ps->emission.rateOverTime = 5.0f;
    ps->emission.bursts = {sl::ParticleBurst{0.5f, 12, 2, 0.1f}};
    ps->shape.shapeType = sl::ParticleShapeType::MeshRenderer;
    // A reference to a component inside the template's own tree. The copy has to end up with the
    // renderer on its own child here, not this one.
    ps->shape.meshRenderer = t.body;
    ps->shape.randomizeDirection = 1.0f;
    ps->noise.enabled = true;
    ps->useAutoRandomSeed = false;
    ps->randomSeed = 1234;

    auto* homing = t.source->AddComponent<particleHomecoming>();
    homing->speed = 3.0f;
    homing->teleport = true;
    homing->newPositionVector = {1, 2, 3};
    // The same kind of inner reference, but to an object instead of a component.
    homing->newPositionTransform = child;
    homing->SetEnabled(false);

    t.source->AddComponent<selfDestroy>()->delayInSecond = 7.0f;

    // Runs last, since a setting changed on the template after this call would differ from the
    // copy. glm::quat takes w first, so (1, 0, 0, 0) is the identity rotation.
    t.copy = CopyObject(*t.source, {5, 0, 0}, glm::quat(1, 0, 0, 0), false);
    return t;
}

TEST(ObjectCopy, EveryDescribedFieldOfEveryComponentComesThroughTheCopy) {
    BreakupWorld w;
    CopiedTemplate t = MakeAndCopy(w);
    ASSERT_NE(t.copy, nullptr);
    // Stops the test before children()[0] is read below; with exactly one child, that entry can
    // only be the counterpart of "Body".
    ASSERT_EQ(t.copy->children().size(), 1u);

    // Template objects paired with their counterparts by hand, so a deeper template tree needs
    // more entries here.
    std::vector<std::pair<const sl::Object*, const sl::Object*>> pairs = {
        {t.source, t.copy}, {&t.body->object(), t.copy->children()[0]}};
    int compared = 0;
    for (auto [from, to] : pairs) {
        // Has to be an ASSERT: the loop uses the template's index on the copy's list, which would
        // run past the end if the copy had fewer components.
        ASSERT_EQ(from->components().size(), to->components().size()) << from->name();
        for (size_t i = 0; i < from->components().size(); ++i) {
            const sl::Component& a = *from->components()[i];
            const sl::Component& b = *to->components()[i];
            // typeid on a reference to a polymorphic type gives the dynamic type, so this also
            // requires components in the same order. The field descriptors looked up for a are
            // applied to b below, which needs matching types.
            ASSERT_EQ(typeid(a), typeid(b));
            const sl::ComponentType* type = a.engine().types().Find(typeid(a));
            ASSERT_NE(type, nullptr);
            for (const sl::FieldInfo* f : type->AllFields()) {
                // Only the template's side is stripped. A reference in the copy that still pointed
                // into the template would keep its "Templates/" prefix and fail here. EXPECT lets
                // one run report every differing field.
                EXPECT_EQ(f->write(b).ToJson(), WithoutTemplatesPrefix(f->write(a).ToJson()))
                    << type->name << "." << f->name;
                ++compared;
            }
        }
    }
    // Without this count the test would pass if the registry listed no fields, since the inner
    // loop would then compare nothing.
    EXPECT_GT(compared, 40) << "the copied types describe their settings";
}

TEST(ObjectCopy, AssetsAreTheSameAndReferencesIntoTheTemplatePointIntoTheCopy) {
    BreakupWorld w;
    CopiedTemplate t = MakeAndCopy(w);
    sl::Object* bodyCopy = t.copy->children()[0];
    auto* rendererCopy = bodyCopy->GetComponent<sl::MeshRenderer>();
    ASSERT_NE(rendererCopy, nullptr);

    // Compares the materials themselves rather than their JSON, so an equal-looking duplicate
    // would fail.
    EXPECT_EQ(rendererCopy->sharedMaterial(), t.body->sharedMaterial())
        << "a material made in code has no path to reload by";
    EXPECT_FALSE(rendererCopy->castShadows) << "a setting the old per-type copy left out";
    EXPECT_EQ(t.copy->GetComponent<sl::AudioSource>()->clip,
              t.source->GetComponent<sl::AudioSource>()->clip);
    EXPECT_EQ(t.copy->GetComponent<sl::ParticleSystem>()->shape.meshRenderer.get(), rendererCopy)
        << "the copy emits from its own body";
    EXPECT_EQ(t.copy->GetComponent<particleHomecoming>()->newPositionTransform.get(), bodyCopy);
    EXPECT_FALSE(t.copy->GetComponent<particleHomecoming>()->enabled());
    // Checks the other direction: redirecting the reference for the copy must not have changed the
    // template, which would break later copies made from it.
    EXPECT_EQ(t.source->GetComponent<sl::ParticleSystem>()->shape.meshRenderer.get(), t.body)
        << "the template keeps its own";
}

}  // namespace
}  // namespace breakup::test
