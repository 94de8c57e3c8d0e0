#include <effects/breakup/ObjectCopy.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <engine/core/Engine.h>
#include <engine/core/Log.h>
#include <engine/core/TypeRegistry.h>

namespace breakup {

namespace {

using sl::Component;
using sl::Object;

// Template objects and components -> their copies, with the object pairs in tree order so
// components are made in a fixed order. References into the template's tree point into the copy.
class CopyMap final : public sl::CopyReferences {
  public:
    void Add(const Object* from, Object* to) {
        objects_[from] = to;
        ordered.emplace_back(from, to);
    }
    void Add(const Component* from, Component* to) { components_[from] = to; }

    Object* CopyOf(Object* original) const override {
        auto it = objects_.find(original);
        return it == objects_.end() ? original : it->second;
    }
    Component* CopyOf(Component* original) const override {
        if (auto it = components_.find(original); it != components_.end())
            return it->second;
        // A component left out of a copied object (unregistered) has no copy to point at.
        return objects_.count(&original->object()) ? nullptr : original;
    }

    std::vector<std::pair<const Object*, Object*>> ordered;

  private:
    std::map<const Object*, Object*> objects_;
    std::map<const Component*, Component*> components_;
};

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

void CopyComponents(CopyMap& map) {
    std::vector<std::pair<const Component*, Component*>> made;
    for (auto [from, to] : map.ordered) {
        const sl::TypeRegistry& types = from->engine().types();
        for (auto& c : from->components()) {
            if (c->destroyPending())
                continue;
            const sl::ComponentType* type = types.Find(typeid(*c));
            if (!type || !type->create) {
                sl::LogWarning(std::string("Flurrix: a component of '") + from->name() +
                               "' is of an unregistered type and was not copied");
                continue;
            }
            std::unique_ptr<Component> fresh = type->create();
            fresh->SetEnabled(c->enabled());
            Component* copy = to->AddComponentInstance(std::move(fresh));
            map.Add(c.get(), copy);
            made.emplace_back(c.get(), copy);
        }
    }
    // Fields after every component exists, so references inside the copy can find their targets.
    for (auto [from, to] : made) from->engine().types().CopyFields(*from, *to, map);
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

void PlaceFirstAmongChildren(Object& child) {
    child.SetSiblingIndex(0);
}

}  // namespace breakup
