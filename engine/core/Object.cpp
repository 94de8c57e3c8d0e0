/*
 * Keeps an object's place in the scene tree, its components and its effective active state. An
 * object sits either in its parent's child list or among the engine's roots, and it is active in
 * the hierarchy when it and its ancestors are switched on and it isn't being destroyed. SetActive
 * and SetParent both end in UpdateActiveInHierarchy, which tells the engine to start or stop
 * components and then carries the change down the tree. Changes to the tree or the components are
 * noted through NoteStructureChange.
 */
#include <engine/core/Object.h>

#include <algorithm>
#include <cassert>

#include <engine/core/Engine.h>
#include <engine/core/StructureVersion.h>

namespace sl {

Object::Object(Engine& engine, std::string name) : engine_(engine), name_(std::move(name)) {
    handleId_ = engine_.handles_.Allocate(this);
}

Object::~Object() {
    // Moves the slot's generation on, so handles still held elsewhere read as empty.
    engine_.handles_.Release(handleId_);
}

void Object::SetLayer(int layer) {
    layer_ = std::clamp(layer, 0, 31);
}

bool Object::survivesSceneLoads() const {
    const Object* root = this;
    while (root->parent_) root = root->parent_;
    // Only the root's flag counts; a child goes wherever its root goes.
    return root->persistent_;
}

void Object::SetActive(bool active) {
    if (activeSelf_ == active)
        return;
    activeSelf_ = active;
    UpdateActiveInHierarchy(parent_ ? parent_->activeInHierarchy_ : true);
}

void Object::UpdateActiveInHierarchy(bool parentActive) {
    // Objects still being built in a batch get their calls when the batch ends.
    if (engine_.batchDepth_ > 0 && inBatch_)
        return;
    bool now = parentActive && activeSelf_ && !destroyPending_;
    // An unchanged state ends the walk here, since the children depend on nothing else from above.
    if (now == activeInHierarchy_)
        return;
    // Set before the callbacks run, so they see the new state and a nested SetActive compares
    // against it.
    activeInHierarchy_ = now;
    NoteStructureChange(engine_);
    // Index loops: callbacks may add components or children.
    if (now) {
        // Stops early when a callback switches this object off again.
        for (size_t i = 0; i < components_.size() && activeInHierarchy_; ++i) {
            engine_.ActivateComponent(*components_[i]);
        }
    } else {
        for (size_t i = 0; i < components_.size(); ++i)
            engine_.DeactivateComponent(*components_[i]);
    }
    for (size_t i = 0; i < children_.size(); ++i) {
        // Passes the current field rather than `now`, which a callback may have made out of date.
        children_[i]->UpdateActiveInHierarchy(activeInHierarchy_);
    }
}

void Object::SetParent(Object* parent, bool keepWorldPose) {
    if (parent == parent_)
        return;
    // Walks up from the new parent; meeting this object would mean a cycle, and the tree walks
    // here would never end.
    for (Object* p = parent; p; p = p->parent_) {
        assert(p != this && "an object cannot become its own descendant");
        if (p == this)
            return;
    }
    // Read before the move, while the old parent still determines the world pose.
    glm::vec3 worldPos = transform_.position();
    glm::quat worldRot = transform_.rotation();
    if (parent_) {
        auto& siblings = parent_->children_;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    } else {
        engine_.RemoveRoot(this);
    }
    parent_ = parent;
    NoteStructureChange(engine_);
    if (parent_) {
        parent_->children_.push_back(this);
        // Just a root's flag is consulted, so a child doesn't keep one that would come back if it
        // were detached later.
        persistent_ = false;
    } else {
        engine_.roots_.push_back(this);
    }
    transform_.MarkWorldDirty();
    if (keepWorldPose) {
        transform_.SetPosition(worldPos);
        transform_.SetRotation(worldRot);
    }
    // The new parent may be active where the old one was not, or the reverse.
    UpdateActiveInHierarchy(parent_ ? parent_->activeInHierarchy_ : true);
}

int Object::siblingIndex() const {
    const auto& list = parent_ ? parent_->children_ : engine_.roots_;
    auto it = std::find(list.begin(), list.end(), this);
    return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

void Object::SetSiblingIndex(int index) {
    auto& list = parent_ ? parent_->children_ : engine_.roots_;
    auto it = std::find(list.begin(), list.end(), this);
    if (it == list.end())
        return;
    list.erase(it);
    // The index counts positions after removal: in A, B, C, moving A to 1 leaves B, C and then
    // gives B, A, C. Values out of range go to the nearest end.
    size_t at = static_cast<size_t>(std::clamp(index, 0, static_cast<int>(list.size())));
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(at), this);
    NoteStructureChange(engine_);
}

// An empty path gives this object. For "a/b" the first live child named a is taken, then b is
// sought under it alone; a second child named a is not tried.
Object* Object::FindChild(std::string_view path) const {
    const Object* at = this;
    while (!path.empty() && at) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        const Object* next = nullptr;
        for (Object* c : at->children_) {
            if (!c->destroyPending_ && c->name_ == part) {
                next = c;
                break;
            }
        }
        at = next;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return const_cast<Object*>(at);
}

std::string Object::Path() const {
    std::string path = name_;
    for (const Object* p = parent_; p; p = p->parent_) path = p->name_ + "/" + path;
    return path;
}

Component* Object::AddComponentInstance(std::unique_ptr<Component> component) {
    Component* c = component.get();
    c->object_ = this;
    // Owner and handle are set before the engine sees the component, so its callbacks can use
    // both. In an inactive object, activation waits for UpdateActiveInHierarchy.
    c->handleId_ = engine_.handles_.Allocate(c);
    ForgetFoundComponents();
    components_.push_back(std::move(component));
    NoteStructureChange(engine_);
    engine_.RegisterComponent(*c);
    if (activeInHierarchy_)
        engine_.ActivateComponent(*c);
    return c;
}

}  // namespace sl
