#pragma once
// A scene object: name, tag, layer, its own active flag, a parent and children, a transform, and
// the components attached to it. Objects are created and destroyed through the Engine; destroying
// takes effect at the end of the frame, and handles to a destroyed object read as empty.
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include <engine/core/Handle.h>
#include <engine/core/Transform.h>

namespace sl {

class Component;
class Engine;

class Object {
  public:
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    ~Object();

    const std::string& name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    const std::string& tag() const { return tag_; }
    void SetTag(std::string tag) { tag_ = std::move(tag); }
    bool CompareTag(std::string_view tag) const { return tag_ == tag; }
    int layer() const { return layer_; }
    void SetLayer(int layer);

    // Active flags: activeSelf is the object's own; activeInHierarchy also needs every ancestor's.
    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool active);

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }

    Object* parent() const { return parent_; }
    // keepWorldPose keeps the world position and rotation; otherwise the local values stay.
    void SetParent(Object* parent, bool keepWorldPose = true);
    const std::vector<Object*>& children() const { return children_; }
    size_t childCount() const { return children_.size(); }
    Object* child(size_t index) const {
        return index < children_.size() ? children_[index] : nullptr;
    }
    int siblingIndex() const;
    // Moves the object to `index` among its siblings (clamped), keeping the others' order.
    void SetSiblingIndex(int index);
    // A descendant by relative path of names, "Panel/Buttons/Next".
    Object* FindChild(std::string_view path) const;
    // Names from the root: "Canvas/Panel/Next".
    std::string Path() const;

    template <class T, class... Args>
    T* AddComponent(Args&&... args);
    template <class T>
    T* GetComponent() const;
    template <class T>
    std::vector<T*> GetComponents() const;
    // This object first, then its descendants depth first.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    template <class T>
    T* GetComponentInParent() const;
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
    Component* AddComponentInstance(std::unique_ptr<Component> component);

    HandleId handleId() const { return handleId_; }
    Handle<Object> handle() const { return Handle<Object>(const_cast<Object*>(this)); }
    Engine& engine() const { return engine_; }
    bool destroyPending() const { return destroyPending_; }
    bool survivesSceneLoads() const;

  private:
    friend class Engine;
    friend class Component;
    Object(Engine& engine, std::string name);

    void UpdateActiveInHierarchy(bool parentActive);
    // Called whenever a component is added or marked for destroy: the answers kept go.
    void ForgetFoundComponents() const {
        for (FoundComponent& f : found_) f.type = nullptr;
    }
    template <class T>
    void CollectInChildren(std::vector<T*>& out, bool includeInactive, bool firstOnly) const;

    Engine& engine_;
    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;
    bool destroyPending_ = false;
    bool persistent_ = false;
    bool inBatch_ = false;  // made in an object batch that has not ended
    Object* parent_ = nullptr;
    std::vector<Object*> children_;
    std::vector<std::unique_ptr<Component>> components_;
    Transform transform_{*this};
    HandleId handleId_{};
    size_t engineSlot_ = 0;  // index in the engine's object list
    // The last few GetComponent answers, by the type asked for (an answer of none too): HUD and
    // car code ask every frame, and each question costs a dynamic_cast per component otherwise.
    struct FoundComponent {
        const std::type_info* type = nullptr;
        void* component = nullptr;  // the T* found
    };
    static constexpr size_t kFoundKept = 4;
    mutable FoundComponent found_[kFoundKept];
    mutable uint8_t foundNext_ = 0;
};

}  // namespace sl

#include <engine/core/Component.h>

namespace sl {

template <class T, class... Args>
T* Object::AddComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>);
    auto component = std::make_unique<T>(std::forward<Args>(args)...);
    return static_cast<T*>(AddComponentInstance(std::move(component)));
}

template <class T>
T* Object::GetComponent() const {
    const std::type_info* type = &typeid(T);
    for (const FoundComponent& f : found_) {
        if (f.type == type)
            return static_cast<T*>(f.component);
    }
    T* found = nullptr;
    for (auto& c : components_) {
        if (c->destroyPending_)
            continue;
        if (auto* t = dynamic_cast<T*>(c.get())) {
            found = t;
            break;
        }
    }
    FoundComponent& kept = found_[foundNext_++ % kFoundKept];
    kept.type = type;
    kept.component = const_cast<void*>(static_cast<const void*>(found));
    return found;
}

template <class T>
std::vector<T*> Object::GetComponents() const {
    std::vector<T*> out;
    for (auto& c : components_) {
        if (c->destroyPending_)
            continue;
        if (auto* t = dynamic_cast<T*>(c.get()))
            out.push_back(t);
    }
    return out;
}

template <class T>
void Object::CollectInChildren(std::vector<T*>& out, bool includeInactive, bool firstOnly) const {
    if (!includeInactive && !activeInHierarchy_)
        return;
    for (auto& c : components_) {
        if (c->destroyPending_)
            continue;
        if (auto* t = dynamic_cast<T*>(c.get())) {
            out.push_back(t);
            if (firstOnly)
                return;
        }
    }
    for (Object* child : children_) {
        child->CollectInChildren(out, includeInactive, firstOnly);
        if (firstOnly && !out.empty())
            return;
    }
}

template <class T>
T* Object::GetComponentInChildren(bool includeInactive) const {
    std::vector<T*> out;
    // The object itself is searched even when inactive when includeInactive is set.
    CollectInChildren(out, includeInactive, true);
    return out.empty() ? nullptr : out.front();
}

template <class T>
std::vector<T*> Object::GetComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    CollectInChildren(out, includeInactive, false);
    return out;
}

template <class T>
T* Object::GetComponentInParent() const {
    for (const Object* o = this; o; o = o->parent_) {
        if (T* t = o->GetComponent<T>())
            return t;
    }
    return nullptr;
}

}  // namespace sl
