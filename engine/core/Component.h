#pragma once
// The base of every component. The engine calls, in this order for one component:
//   OnCreate (once, when its object is first active), OnEnable, OnFirstFrame (once, before the
//   first OnFrame), then every frame OnPhysicsStep (per physics step), OnFrame, OnAfterFrame;
//   OnDisable when it or an ancestor is switched off; OnDestroy at the end of the frame it is
//   destroyed in.
// Routines started here belong to this component: they stop when it is destroyed, when its object
// becomes inactive, or on StopAllCoroutines; switching the component off does not stop them.
#include <cstdint>

#include <engine/core/Handle.h>
#include <engine/core/Routine.h>

namespace sl {

class Object;
class Engine;
class Transform;

class Component {
  public:
    Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;
    virtual ~Component();

    Object& object() const { return *object_; }
    Transform& transform() const;
    Engine& engine() const;

    bool enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    bool isActiveAndEnabled() const;

    HandleId handleId() const { return handleId_; }
    bool destroyPending() const { return destroyPending_; }
    bool created() const { return created_; }

    // Runs the routine at once up to its first wait; later steps run in the frame loop.
    RoutineId StartCoroutine(Routine routine);
    // Made now, started later without allocating (Engine::PrepareRoutine).
    RoutineId PrepareCoroutine(Routine routine);
    bool StartPreparedCoroutine(RoutineId id);
    void StopCoroutine(RoutineId id);
    void StopAllCoroutines();

    // The registered type name (see TypeRegistry); empty for unregistered types.
    const char* typeName() const;

    // Callbacks. Public so that systems can deliver events; game code never calls them.
    virtual void OnCreate() {}
    virtual void OnEnable() {}
    virtual void OnFirstFrame() {}
    // The engine calls these three only on components whose type has them: the base versions
    // mark the component as not having one, and the engine drops it from that call's list.
    virtual void OnPhysicsStep() { emptyCallbacks_ |= kNoPhysicsStep; }
    virtual void OnFrame() { emptyCallbacks_ |= kNoFrame; }
    virtual void OnAfterFrame() { emptyCallbacks_ |= kNoAfterFrame; }
    // Another collider entered one of this object's trigger volumes; `other` is that collider.
    virtual void OnTriggerEntered(Component& other) { (void)other; }
    // A new contact with another object's collider.
    virtual void OnCollisionEntered(Object& other) { (void)other; }
    virtual void OnDisable() {}
    virtual void OnDestroy() {}

  private:
    friend class Object;
    friend class Engine;

    Object* object_ = nullptr;
    HandleId handleId_{};
    bool enabled_ = true;
    bool created_ = false;
    bool firstFrameDone_ = false;
    // Its first frame waits for the component to be active and enabled; it is queued again
    // when it becomes so, instead of being looked at every frame.
    bool firstFrameParked_ = false;
    bool enabledCalled_ = false;  // OnEnable ran and OnDisable has not
    bool destroyPending_ = false;
    // One bit per engine call list: per step, per frame, after frame.
    static constexpr uint8_t kNoPhysicsStep = 1, kNoFrame = 2, kNoAfterFrame = 4;
    uint8_t emptyCallbacks_ = 0;  // the callbacks found to be the base's empty ones
    uint8_t listed_ = 0;          // the engine's call lists holding an entry for it
    uint32_t engineIndex_ = UINT32_MAX;
};

}  // namespace sl
