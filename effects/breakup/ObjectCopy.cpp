#include <effects/breakup/ObjectCopy.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include <engine/audio/AudioSource.h>
#include <engine/core/Assets.h>
#include <engine/core/Engine.h>
#include <engine/core/Log.h>
#include <engine/core/TypeRegistry.h>
#include <engine/render/Camera.h>
#include <engine/render/MeshRenderer.h>
#include <engine/render/ParticleSystem.h>
#include <engine/render/TrailRenderer.h>

#include <effects/breakup/particleHomecoming.h>
#include <effects/breakup/selfDestroy.h>

namespace breakup {

namespace {

using sl::Component;
using sl::Object;

// Template object -> its copy, with the pairs in tree order so components are made in a fixed
// order.
struct CopyMap {
    std::map<const Object*, Object*> byTemplate;
    std::vector<std::pair<const Object*, Object*>> ordered;
    auto find(const Object* o) const { return byTemplate.find(o); }
    auto end() const { return byTemplate.end(); }
    void Add(const Object* from, Object* to) {
        byTemplate[from] = to;
        ordered.emplace_back(from, to);
    }
};

template <class T>
sl::Handle<T> Remap(const sl::Handle<T>& h, const CopyMap& map) {
    T* target = h.get();
    if (!target)
        return {};
    if constexpr (std::is_same_v<T, Object>) {
        auto it = map.find(target);
        return it == map.end() ? h : sl::Handle<T>(it->second);
    } else {
        auto it = map.find(&target->object());
        if (it == map.end())
            return h;
        // The component of the same type at the same place among the copy's components.
        auto& src = target->object().components();
        auto& dst = it->second->components();
        for (size_t i = 0; i < src.size() && i < dst.size(); ++i) {
            if (src[i].get() == target)
                return sl::Handle<T>(dynamic_cast<T*>(dst[i].get()));
        }
        return h;
    }
}

// Reads the registry's field values of a template component into its copy: references by path
// (into the copy where the path lies in the template's tree), assets by content path.
class CopyContext final : public sl::FieldContext {
  public:
    CopyContext(sl::Engine& engine, const CopyMap& map) : engine_(engine), map_(map) {}
    sl::Result<Object*> ResolveObject(const sl::Value& reference) override {
        Object* o = engine_.FindIncludingInactive(reference.asString());
        if (auto it = map_.find(o); it != map_.end())
            o = it->second;
        return o;
    }
    sl::Result<std::shared_ptr<sl::Asset>> LoadAsset(std::type_index kind,
                                                     const sl::Value& reference) override {
        return sl::Assets::Shared().Load(kind, reference.asString());
    }

  private:
    sl::Engine& engine_;
    const CopyMap& map_;
};

void CopyByRegistry(const Component& from, Component& to, const CopyMap& map) {
    const sl::ComponentType* type = sl::TypeRegistry::Global().Find(typeid(from));
    if (!type)
        return;
    CopyContext ctx(from.engine(), map);
    for (const sl::FieldInfo* field : type->AllFields()) {
        if (!field->write || !field->read)
            continue;
        sl::Value v = field->write(from);
        if (sl::Status s = field->read(to, v, ctx); !s) {
            sl::LogWarning("Flurrix: field '" + field->name + "' of " + type->name +
                           " was not copied: " + s.error());
        }
    }
}

// Settings the registry may not carry (assets made in code, module structs) are copied directly
// for the component types the effect copies.
bool CopyKnown(const Component& from, Component& to, const CopyMap& map) {
    if (auto* s = dynamic_cast<const sl::ParticleSystem*>(&from)) {
        auto& d = static_cast<sl::ParticleSystem&>(to);
        d.main = s->main;
        d.emission = s->emission;
        d.shape = s->shape;
        d.shape.meshRenderer = Remap(s->shape.meshRenderer, map);
        d.noise = s->noise;
        d.colorOverLifetime = s->colorOverLifetime;
        d.sizeOverLifetime = s->sizeOverLifetime;
        d.renderer = s->renderer;
        d.useAutoRandomSeed = s->useAutoRandomSeed;
        d.randomSeed = s->randomSeed;
        return true;
    }
    if (auto* s = dynamic_cast<const sl::Camera*>(&from)) {
        auto& d = static_cast<sl::Camera&>(to);
        d.clearFlags = s->clearFlags;
        d.backgroundColor = s->backgroundColor;
        d.orthographic = s->orthographic;
        d.orthographicSize = s->orthographicSize;
        d.fieldOfView = s->fieldOfView;
        d.nearClipPlane = s->nearClipPlane;
        d.farClipPlane = s->farClipPlane;
        d.cullingMask = s->cullingMask;
        d.rect = s->rect;
        d.depth = s->depth;
        d.targetTexture = s->targetTexture;
        return true;
    }
    if (auto* s = dynamic_cast<const sl::AudioSource*>(&from)) {
        auto& d = static_cast<sl::AudioSource&>(to);
        d.clip = s->clip;
        d.loop = s->loop;
        d.volume = s->volume;
        d.pitch = s->pitch;
        d.priority = s->priority;
        d.playOnAwake = s->playOnAwake;
        d.mute = s->mute;
        return true;
    }
    if (auto* s = dynamic_cast<const sl::MeshRenderer*>(&from)) {
        auto& d = static_cast<sl::MeshRenderer&>(to);
        d.mesh = s->mesh;
        d.SetSharedMaterial(s->sharedMaterial());
        d.sortingOrder = s->sortingOrder;
        return true;
    }
    if (auto* s = dynamic_cast<const sl::TrailRenderer*>(&from)) {
        auto& d = static_cast<sl::TrailRenderer&>(to);
        d.SetSharedMaterial(s->sharedMaterial());
        d.sortingOrder = s->sortingOrder;
        d.time = s->time;
        d.startWidth = s->startWidth;
        d.endWidth = s->endWidth;
        d.startColor = s->startColor;
        d.endColor = s->endColor;
        d.minVertexDistance = s->minVertexDistance;
        d.emitting = s->emitting;
        return true;
    }
    if (auto* s = dynamic_cast<const particleHomecoming*>(&from)) {
        auto& d = static_cast<particleHomecoming&>(to);
        d.speed = s->speed;
        d.maxSpeed = s->maxSpeed;
        d.homingDelay = s->homingDelay;
        d.teleport = s->teleport;
        d.newPositionVector = s->newPositionVector;
        d.newPositionTransform = Remap(s->newPositionTransform, map);
        return true;
    }
    if (auto* s = dynamic_cast<const selfDestroy*>(&from)) {
        static_cast<selfDestroy&>(to).delayInSecond = s->delayInSecond;
        return true;
    }
    return false;
}

std::unique_ptr<Component> NewLike(const Component& c) {
    // Exact types first: a skinned renderer is a mesh renderer too.
    if (typeid(c) == typeid(sl::SkinnedMeshRenderer))
        return std::make_unique<sl::SkinnedMeshRenderer>();
    if (typeid(c) == typeid(sl::MeshRenderer))
        return std::make_unique<sl::MeshRenderer>();
    if (typeid(c) == typeid(sl::ParticleSystem))
        return std::make_unique<sl::ParticleSystem>();
    if (typeid(c) == typeid(sl::Camera))
        return std::make_unique<sl::Camera>();
    if (typeid(c) == typeid(sl::AudioSource))
        return std::make_unique<sl::AudioSource>();
    if (typeid(c) == typeid(sl::TrailRenderer))
        return std::make_unique<sl::TrailRenderer>();
    if (typeid(c) == typeid(particleHomecoming))
        return std::make_unique<particleHomecoming>();
    if (typeid(c) == typeid(selfDestroy))
        return std::make_unique<selfDestroy>();
    const sl::ComponentType* type = sl::TypeRegistry::Global().Find(typeid(c));
    if (type && type->create)
        return type->create();
    return nullptr;
}

Object* CopyTree(const Object& source, Object* parent, CopyMap& map) {
    Object* copy = source.engine().CreateObject(source.name(), parent);
    // Built while switched off, so no component runs before its settings are in place.
    if (!parent)
        copy->SetActive(false);
    copy->SetTag(source.tag());
    copy->SetLayer(source.layer());
    copy->transform().SetLocalPosition(source.transform().localPosition());
    copy->transform().SetLocalRotation(source.transform().localRotation());
    copy->transform().SetLocalScale(source.transform().localScale());
    if (parent)
        copy->SetActive(source.activeSelf());
    map.Add(&source, copy);
    for (const Object* child : source.children()) {
        if (!child->destroyPending())
            CopyTree(*child, copy, map);
    }
    return copy;
}

void CopyComponents(const CopyMap& map) {
    for (auto [from, to] : map.ordered) {
        for (auto& c : from->components()) {
            if (c->destroyPending())
                continue;
            auto made = NewLike(*c);
            if (!made) {
                sl::LogWarning(std::string("Flurrix: a component of '") + from->name() +
                               "' is of an unregistered type and was not copied");
                continue;
            }
            made->SetEnabled(c->enabled());
            to->AddComponentInstance(std::move(made));
        }
    }
    // Fields after every component exists, so references inside the copy can find their targets.
    for (auto [from, to] : map.ordered) {
        auto& src = from->components();
        auto& dst = to->components();
        for (size_t i = 0, j = 0; i < src.size() && j < dst.size(); ++i) {
            if (src[i]->destroyPending())
                continue;
            if (typeid(*src[i]) != typeid(*dst[j]))
                continue;
            if (!CopyKnown(*src[i], *dst[j], map))
                CopyByRegistry(*src[i], *dst[j], map);
            ++j;
        }
    }
}

}  // namespace

Object* CopyObject(const Object& source, const glm::vec3& position, const glm::quat& rotation,
                   bool active) {
    CopyMap map;
    Object* copy = CopyTree(source, nullptr, map);
    CopyComponents(map);
    copy->transform().SetPositionAndRotation(position, rotation);
    copy->SetActive(active);
    return copy;
}

void SetParentKeepingWorldScale(Object& child, Object* parent) {
    glm::vec3 worldScale = child.transform().lossyScale();
    child.SetParent(parent, true);
    glm::vec3 parentScale = parent ? parent->transform().lossyScale() : glm::vec3(1.0f);
    glm::vec3 local = worldScale;
    for (int k = 0; k < 3; ++k)
        local[k] = parentScale[k] != 0.0f ? worldScale[k] / parentScale[k] : worldScale[k];
    child.transform().SetLocalScale(local);
}

namespace {
// Objects gain a sibling-index setter in the core; until then the order stays as made.
template <class O>
void MoveToFront(O& o) {
    if constexpr (requires { o.SetSiblingIndex(0); })
        o.SetSiblingIndex(0);
}
}  // namespace

void PlaceFirstAmongChildren(Object& child) {
    MoveToFront(child);
}

}  // namespace breakup
