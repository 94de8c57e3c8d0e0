/*
 * Passes a component's state changes and routine requests on to the engine, which keeps the call
 * lists, the first-frame queue and the routines. The accessors and coroutine calls need the
 * component to be on an object; the destructor and SetEnabled also work without one.
 */
#include <engine/core/Component.h>

#include <engine/core/Engine.h>
#include <engine/core/StructureVersion.h>
#include <engine/core/TypeRegistry.h>

namespace sl {

Component::~Component() {
    // A component never added to an object has no slot.
    if (object_)
        object_->engine().handles().Release(handleId_);
}

Transform& Component::transform() const {
    return object_->transform();
}

Engine& Component::engine() const {
    return object_->engine();
}

bool Component::isActiveAndEnabled() const {
    return enabled_ && created_ && object_->activeInHierarchy() && !destroyPending_;
}

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled)
        return;
    enabled_ = enabled;
    if (!object_)
        return;
    Engine& engine = object_->engine();
    NoteStructureChange(engine);
    // Only counts its call list entries as stale; passes skip them until a prune.
    if (!enabled_)
        engine.MarkStale(*this);
    if (!object_->activeInHierarchy() || !created_)
        return;
    // The flag pairs each OnEnable with one OnDisable. It changes before the callback, so a nested
    // SetEnabled sees the new state.
    if (enabled_ && !enabledCalled_) {
        enabledCalled_ = true;
        OnEnable();
    } else if (!enabled_ && enabledCalled_) {
        enabledCalled_ = false;
        OnDisable();
    }
    // Tested afresh, since the callback may have switched the component off again.
    if (firstFrameParked_ && isActiveAndEnabled())
        engine.RequeueFirstFrame(*this);
    engine.ListIfRunning(*this);
}

RoutineId Component::StartCoroutine(Routine routine) {
    return engine().StartRoutine(*this, std::move(routine));
}

RoutineId Component::PrepareCoroutine(Routine routine) {
    return engine().PrepareRoutine(*this, std::move(routine));
}

bool Component::StartPreparedCoroutine(RoutineId id) {
    // Id 0 is what PrepareCoroutine returns when no routine was made.
    return id != 0 && engine().StartPreparedRoutine(id);
}

void Component::StopCoroutine(RoutineId id) {
    engine().StopRoutine(id);
}

void Component::StopAllCoroutines() {
    engine().StopRoutinesOf(*this);
}

const char* Component::typeName() const {
    const ComponentType* type = engine().types().Find(typeid(*this));
    return type ? type->name.c_str() : "";
}

}  // namespace sl
