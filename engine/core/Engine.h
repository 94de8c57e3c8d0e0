#pragma once
// engine/core: scene objects, components and their lifecycle, routines, time, scenes, the frame
// loop and the main-thread dispatch queue. Everything here runs on the main thread except
// DispatchQueue::Post and the log. Nothing in engine/ knows the game.
//
// One frame (RunFrame); "systems" always means every system in phase order (SystemPhase):
//   1. dispatch queue, systems' OnFrameBegin (input, automation, UI taps, ...)
//   2. physics steps while the scaled-time accumulator holds one, each: pending OnFirstFrame
//      calls, components' OnPhysicsStep, routines waiting for a step, systems' OnPhysicsStep (the
//      simulation), then their OnPhysicsStepDone (trigger and collision calls)
//   3. pending OnFirstFrame calls, then every component's OnFrame
//   4. routines waiting for the next frame or whose wait ran out
//   5. OnAfterFrame
//   6. systems' OnRender (rendering, audio)
//   7. pending destroys, then a pending scene switch; systems' OnFrameEnd
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <engine/core/Component.h>
#include <engine/core/DispatchQueue.h>
#include <engine/core/Object.h>
#include <engine/core/Random.h>
#include <engine/core/Result.h>
#include <engine/core/Routine.h>
#include <engine/core/Scene.h>
#include <engine/core/Time.h>

namespace sl {

// Where a system runs among the others. Every hook below runs system by system in phase order
// (systems of one phase in the order they were added), whatever order they were made in: the UI
// lays out after this frame's input and before the renderer draws what it submitted.
enum class SystemPhase {
    Input,       // devices: keys, pointer, gamepad
    Automation,  // a script or the autopilot acting as the player, on top of this frame's input
    Ui,          // layout, taps on controls, 2D overlays for this frame's draw
    Simulation,  // physics and other game-world services
    Render,      // draws the frame
    Audio,       // mixes what this frame played
};
const char* SystemPhaseName(SystemPhase phase);

// Engine-wide services (physics, rendering, audio, input, automation) hook into the frame here.
class EngineSystem {
  public:
    virtual ~EngineSystem() = default;
    virtual SystemPhase phase() const = 0;
    virtual void OnFrameBegin() {}
    virtual void OnPhysicsStep(float stepSeconds) { (void)stepSeconds; }
    virtual void OnPhysicsStepDone() {}
    virtual void OnRender() {}
    virtual void OnFrameEnd() {}
    virtual void OnSceneLoaded(const std::string& name) { (void)name; }
};

namespace detail {
// A small number per service type, handed out on first use: the index of its slot in every
// engine.
uint32_t NextServiceId();
template <class T>
uint32_t ServiceId() {
    static const uint32_t id = NextServiceId();
    return id;
}
}  // namespace detail

class Assets;
class Registry;
class TypeRegistry;
class WorkerPool;

struct EngineSettings {
    uint64_t seed = 0;  // 0 = the default seed
    // Registers the modules the engine runs with into its tables, in layer order (the app's
    // RegisterModules; a test's own list). Run once, while the engine is made.
    std::function<void(Registry&)> modules;
    // Where its assets are read from (Assets::Resolve's root).
    std::filesystem::path contentRoot = "content";
    // Threads of its worker pool (loading work beside the main thread): below 0, from the
    // machine's cores (WorkerPool::DefaultThreadCount); 0, none (jobs run when first needed).
    int workerThreads = -1;
};

class Engine {
  public:
    explicit Engine(const EngineSettings& settings = {});
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // The engine game code runs in. One at a time. This is the one process-wide pointer: code
    // with an object or component in hand reaches its engine through it (`object().engine()`,
    // `engine()`), and everything else the engine owns or has been lent is reached from here.
    static Engine& Current();
    static bool HasCurrent();

    // What registering the modules gave: every name taken twice, with both places. An engine
    // whose registration failed is not run (the app refuses to start).
    const Status& registration() const { return registration_; }

    // The component types, their fields and handlers, and enum names the modules registered.
    TypeRegistry& types() { return *types_; }
    const TypeRegistry& types() const { return *types_; }
    // The asset loaders the modules registered, the content root and the loaded assets.
    Assets& assets() { return *assets_; }
    const Assets& assets() const { return *assets_; }
    // The slots behind this engine's handles (Handle<T> resolves in the running engine's).
    HandleTable& handles() { return handles_; }
    const HandleTable& handles() const { return handles_; }
    // The worker threads loading work runs on (decoding images and sounds, baking glyphs). They
    // outlive everything else the engine owns, so an asset it destroys can still cancel its job.
    WorkerPool& workers() { return *workers_; }

    // Services: at most one of each type per engine, found by type. The modules above core hang
    // their systems and tables here without the engine knowing their types: a system lends
    // itself for its lifetime (Provide, withdrawn with nullptr), a table is made on first use
    // and owned by the engine (GetOrMake), which destroys it after its objects, newest first.
    // A look-up is an index into a short vector, cheap enough for a per-frame path.
    template <class T>
    T* Get() const;
    template <class T>
    void Provide(T* service);
    // The lent or owned T, or a new one the engine owns: T(Engine&) when T has it, else T().
    template <class T>
    T& GetOrMake();
    // Hands the engine a T to own (replacing one it owned before) and returns it.
    template <class T>
    T& Own(std::unique_ptr<T> service);

    // Objects.
    Object* CreateObject(std::string name = "Object", Object* parent = nullptr);
    // Takes effect at the end of the frame (children and components go with the object).
    void Destroy(Object* object);
    void Destroy(Component* component);
    // Active objects only. A name with '/' is a path from a root object.
    Object* Find(std::string_view nameOrPath) const;
    // Active or not.
    Object* FindIncludingInactive(std::string_view nameOrPath) const;
    Object* FindWithTag(std::string_view tag) const;
    std::vector<Object*> FindAllWithTag(std::string_view tag) const;
    template <class T>
    T* FindComponent(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> FindComponents(bool includeInactive = false) const;
    const std::vector<Object*>& roots() const { return roots_; }
    size_t objectCount() const { return objects_.size(); }
    size_t componentCount() const { return componentCount_; }
    // Keeps a root object (and its children) through scene loads.
    void DontDestroyOnLoad(Object* object);

    // Objects created between Begin and End get their created and enabled calls only at End,
    // once all of them (and their fields) are in place.
    void BeginObjectBatch();
    void EndObjectBatch();

    // The frame.
    void RunFrame(double realSeconds);
    void RunFrames(int count, double realSecondsPerFrame = 1.0 / 60.0);
    // Runs fixed 1/60 s frames until `realSeconds` of real time have passed.
    void RunFor(double realSeconds, double realSecondsPerFrame = 1.0 / 60.0);
    void Quit() { quitRequested_ = true; }
    bool quitRequested() const { return quitRequested_; }

    Time& time() { return time_; }
    const Time& time() const { return time_; }
    SceneManager& scenes() { return scenes_; }
    DispatchQueue& dispatch() { return dispatch_; }
    Random& random() { return random_; }
    // A second source with the same seed, for what picks its own seed when it starts (a particle
    // system's): its draws never move the game's stream.
    Random& seedRandom() { return seedRandom_; }
    // The seed the run was started with (0 = the default seed): a recorded run names it.
    uint64_t seed() const { return seed_; }

    // Placed by its phase. A system added while a frame runs joins at the end of that frame.
    void AddSystem(EngineSystem* system);
    void RemoveSystem(EngineSystem* system);
    const std::vector<EngineSystem*>& systems() const { return systems_; }

    // Routines (see Component::StartCoroutine).
    RoutineId StartRoutine(Component& owner, Routine routine);
    // A routine made now (at a load) and started later by StartPreparedRoutine, so that starting
    // it in play makes nothing. It waits without running, and stops as a started one does (its
    // owner destroyed or made inactive, StopAllCoroutines); a running count leaves it out.
    RoutineId PrepareRoutine(Component& owner, Routine routine);
    // Runs a prepared routine up to its first wait; false when it was stopped or already started.
    bool StartPreparedRoutine(RoutineId id);
    // Whether a prepared routine still waits to be started.
    bool RoutinePrepared(RoutineId id) const;
    void StopRoutine(RoutineId id);
    void StopRoutinesOf(const Component& owner);
    size_t runningRoutineCount() const;

    // Destroys every object not kept through loads, at once, with their callbacks.
    void DestroySceneObjects();
    // Destroys every object, those kept through loads included (shutting down before the
    // systems the components use go away).
    void DestroyAllObjects();

    // Calls `fn` for every live component, in creation order.
    template <class Fn>
    void ForEachComponent(Fn&& fn) const;

  private:
    friend class Object;
    friend class Component;
    friend class SceneManager;

    struct RoutineEntry;
    struct OwnedService {
        uint32_t id = 0;
        void* object = nullptr;
        void (*destroy)(void*) = nullptr;
    };

    void*& ServiceSlot(uint32_t id);
    void KeepService(uint32_t id, void* object, void (*destroy)(void*));
    void DestroyServices();

    static bool Runs(const Component* c);

    void RegisterComponent(Component& c);
    void ActivateComponent(Component& c);
    void DeactivateComponent(Component& c);
    void RunFirstFrames();
    // A component waiting for its first frame has become active and enabled.
    void RequeueFirstFrame(Component& c);
    RoutineEntry* AddRoutine(Component& owner, Routine routine);
    void ResumeRoutines(bool physicsStep);
    void Resume(RoutineEntry& entry);
    void FlushDestroys();
    void DestroyNow(Object* object);
    void DestroyComponentNow(Component* component);
    void CompactComponents();

    // Per callback, the enabled components of active objects that have that callback, in
    // creation order: a frame costs only the components that do something in it. A component
    // joins its lists in its place when it starts running (its first frame, enabled, its object
    // activated). One that stops leaves a stale entry (passes skip it, and it is reused if the
    // component runs again) until a prune: when stale entries mount up, and always before a
    // listed component is freed.
    struct CallList {
        std::vector<Component*> entries;  // ordered by engineIndex_
        size_t next = 0;                  // while this list's pass runs: the entry it calls next
        bool inPass = false;
    };
    static constexpr int kCallbackCount = 3;  // per step, per frame, after frame
    void ListIfRunning(Component& c);
    void MarkStale(const Component& c);
    void PruneCallLists();
    template <int kList, void (Component::*Callback)()>
    void CallEach();
    void RemoveRoot(Object* object);
    Object* FindIn(std::string_view nameOrPath, bool includeInactive) const;

    HandleTable handles_;  // first: objects and components release their slots into it
    Time time_;
    Random random_;
    Random seedRandom_;
    DispatchQueue dispatch_;
    SceneManager scenes_;
    std::vector<EngineSystem*> systems_;  // in phase order
    std::vector<EngineSystem*> systemsToAdd_;
    bool inFrame_ = false;

    std::vector<std::unique_ptr<Object>> objects_;
    std::vector<Object*> roots_;
    uint64_t seed_ = 0;
    std::unique_ptr<WorkerPool> workers_;  // before the assets: destroyed after them
    std::unique_ptr<TypeRegistry> types_;
    std::unique_ptr<Assets> assets_;
    Status registration_;
    std::vector<Component*> components_;  // creation order; null where destroyed
    size_t componentCount_ = 0;
    bool componentsHaveHoles_ = false;
    CallList callLists_[kCallbackCount];
    size_t staleEntries_ = 0;  // at most: entries of components that stopped since the last prune
    std::vector<Component*> pendingFirstFrame_;
    std::vector<Component*> firstFrameScratch_;
    bool firstFrameOutOfOrder_ = false;  // a requeued component went behind newer ones
    std::vector<HandleId> destroyQueue_;
    std::vector<HandleId> componentDestroyQueue_;
    int batchDepth_ = 0;
    std::vector<Object*> batchObjects_;

    std::vector<void*> services_;              // by detail::ServiceId
    std::vector<OwnedService> ownedServices_;  // in the order made

    std::vector<std::unique_ptr<RoutineEntry>> routines_;
    RoutineId nextRoutineId_ = 1;
    bool quitRequested_ = false;
};

template <class T>
T* Engine::Get() const {
    uint32_t id = detail::ServiceId<T>();
    return id < services_.size() ? static_cast<T*>(services_[id]) : nullptr;
}

template <class T>
void Engine::Provide(T* service) {
    ServiceSlot(detail::ServiceId<T>()) = service;
}

template <class T>
T& Engine::GetOrMake() {
    if (T* t = Get<T>())
        return *t;
    if constexpr (std::is_constructible_v<T, Engine&>)
        return Own(std::make_unique<T>(*this));
    else
        return Own(std::make_unique<T>());
}

template <class T>
T& Engine::Own(std::unique_ptr<T> service) {
    T* t = service.release();
    KeepService(detail::ServiceId<T>(), t, [](void* p) { delete static_cast<T*>(p); });
    return *t;
}

template <class T>
T* Engine::FindComponent(bool includeInactive) const {
    for (Component* c : components_) {
        if (!c || c->destroyPending())
            continue;
        if (!includeInactive && !c->object().activeInHierarchy())
            continue;
        if (auto* t = dynamic_cast<T*>(c))
            return t;
    }
    return nullptr;
}

template <class T>
std::vector<T*> Engine::FindComponents(bool includeInactive) const {
    std::vector<T*> out;
    for (Component* c : components_) {
        if (!c || c->destroyPending())
            continue;
        if (!includeInactive && !c->object().activeInHierarchy())
            continue;
        if (auto* t = dynamic_cast<T*>(c))
            out.push_back(t);
    }
    return out;
}

template <class Fn>
void Engine::ForEachComponent(Fn&& fn) const {
    for (Component* c : components_) {
        if (c && !c->destroyPending())
            fn(*c);
    }
}

}  // namespace sl
