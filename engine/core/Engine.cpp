#include <engine/core/Engine.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cassert>
#include <cstdio>
#include <cstdlib>

#include <engine/core/Assets.h>
#include <engine/core/Log.h>
#include <engine/core/Registry.h>
#include <engine/core/StructureVersion.h>
#include <engine/core/TypeRegistry.h>
#include <engine/core/WorkerPool.h>

namespace sl {

struct Engine::RoutineEntry {
    RoutineId id = 0;
    Routine::Handle handle{};
    HandleId owner{};
    WaitKind wait = WaitKind::None;
    double until = 0.0;  // game or real time, by wait kind
    uint64_t startFrame = 0;
    uint64_t startStep = 0;
    std::function<bool()> condition;
    bool running = false;
    bool stopped = false;
    bool parked = false;  // prepared, not started yet
};

namespace {
Engine* gCurrent = nullptr;

// A different tag for each engine made (1..255, then round again): a handle kept from one engine
// never matches a slot of the next.
uint8_t NextHandleTag() {
    static std::atomic<uint32_t> made{0};
    return static_cast<uint8_t>(made.fetch_add(1, std::memory_order_relaxed) % 255 + 1);
}
}  // namespace

// The per-frame loops' test, inline: it runs for every entry of the call lists.
inline bool Engine::Runs(const Component* c) {
    return c && c->firstFrameDone_ && c->enabled_ && c->created_ && !c->destroyPending_ &&
           c->object_->activeInHierarchy_;
}

Engine::Engine(const EngineSettings& settings)
    : handles_(NextHandleTag()),
      scenes_(*this),
      seed_(settings.seed),
      workers_(std::make_unique<WorkerPool>(settings.workerThreads)),
      types_(std::make_unique<TypeRegistry>()),
      assets_(std::make_unique<Assets>()) {
    // One at a time in every build: handles resolve in the running engine's table, so an engine
    // made beside another would leave the first one's handles reading as empty.
    if (gCurrent) {
        std::fprintf(stderr, "ENGINE: an engine was made while another one runs\n");
        std::abort();
    }
    gCurrent = this;
    if (settings.seed != 0)
        random_.Seed(settings.seed);
    seedRandom_.Seed(settings.seed != 0 ? settings.seed : 0x5eed);
    assets_->SetRoot(settings.contentRoot);
    if (settings.modules) {
        Registry registry(*this);
        settings.modules(registry);
        registration_ = registry.status();
    }
}

Engine::~Engine() {
    DestroyAllObjects();
    for (auto& r : routines_) {
        if (r->handle)
            r->handle.destroy();
    }
    routines_.clear();
    DestroyServices();
    gCurrent = nullptr;
}

namespace detail {
uint32_t NextServiceId() {
    static std::atomic<uint32_t> next{0};
    return next.fetch_add(1, std::memory_order_relaxed);
}
}  // namespace detail

void*& Engine::ServiceSlot(uint32_t id) {
    if (id >= services_.size())
        services_.resize(id + 1, nullptr);
    return services_[id];
}

void Engine::KeepService(uint32_t id, void* object, void (*destroy)(void*)) {
    for (auto it = ownedServices_.begin(); it != ownedServices_.end(); ++it) {
        if (it->id == id) {
            it->destroy(it->object);
            ownedServices_.erase(it);
            break;
        }
    }
    ownedServices_.push_back({id, object, destroy});
    ServiceSlot(id) = object;
}

void Engine::DestroyServices() {
    // Newest first: a table made later may use one made before it.
    while (!ownedServices_.empty()) {
        OwnedService s = ownedServices_.back();
        ownedServices_.pop_back();
        if (s.id < services_.size() && services_[s.id] == s.object)
            services_[s.id] = nullptr;
        s.destroy(s.object);
    }
}

Engine& Engine::Current() {
    assert(gCurrent && "no engine is running");
    return *gCurrent;
}

bool Engine::HasCurrent() {
    return gCurrent != nullptr;
}

void* HandleTable::ResolveRunning(HandleId id) {
    return gCurrent ? gCurrent->handles().Resolve(id) : nullptr;
}

// ---------------------------------------------------------------------------------------------
// Objects

Object* Engine::CreateObject(std::string name, Object* parent) {
    auto owned = std::unique_ptr<Object>(new Object(*this, std::move(name)));
    Object* object = owned.get();
    object->engineSlot_ = objects_.size();
    objects_.push_back(std::move(owned));
    if (batchDepth_ > 0) {
        batchObjects_.push_back(object);
        object->inBatch_ = true;
    }
    if (parent) {
        object->parent_ = parent;
        parent->children_.push_back(object);
        object->transform_.MarkWorldDirty();
    } else {
        roots_.push_back(object);
    }
    object->UpdateActiveInHierarchy(parent ? parent->activeInHierarchy_ : true);
    return object;
}

void Engine::BeginObjectBatch() {
    ++batchDepth_;
}

void Engine::EndObjectBatch() {
    assert(batchDepth_ > 0);
    if (--batchDepth_ > 0)
        return;
    std::vector<Object*> batch;
    batch.swap(batchObjects_);
    // Only the tops of the batch: their activation walks down to the rest. Flags, not searches
    // of the batch, so that a scene of thousands of objects stays linear.
    std::vector<Object*> tops;
    for (Object* o : batch) {
        if (!(o->parent_ && o->parent_->inBatch_))
            tops.push_back(o);
    }
    for (Object* o : batch) o->inBatch_ = false;
    for (Object* o : tops) {
        if (o->destroyPending_)
            continue;
        o->UpdateActiveInHierarchy(o->parent_ ? o->parent_->activeInHierarchy_ : true);
    }
}

void Engine::RemoveRoot(Object* object) {
    roots_.erase(std::remove(roots_.begin(), roots_.end(), object), roots_.end());
}

void Engine::DontDestroyOnLoad(Object* object) {
    if (!object)
        return;
    if (object->parent_)
        object->SetParent(nullptr, true);
    object->persistent_ = true;
}

void Engine::Destroy(Object* object) {
    if (!object || object->destroyPending_)
        return;
    destroyQueue_.push_back(object->handleId());
    NoteStructureChange(*this);
    // Marked at once so that look-ups stop finding it; the calls come at the end of the frame.
    std::vector<Object*> stack{object};
    while (!stack.empty()) {
        Object* o = stack.back();
        stack.pop_back();
        o->destroyPending_ = true;
        o->ForgetFoundComponents();
        for (auto& c : o->components_) {
            c->destroyPending_ = true;
            MarkStale(*c);
        }
        for (Object* child : o->children_) stack.push_back(child);
    }
}

void Engine::Destroy(Component* component) {
    if (!component || component->destroyPending_)
        return;
    component->destroyPending_ = true;
    component->object_->ForgetFoundComponents();
    MarkStale(*component);
    componentDestroyQueue_.push_back(component->handleId());
    NoteStructureChange(*this);
}

Object* Engine::FindIn(std::string_view nameOrPath, bool includeInactive) const {
    size_t slash = nameOrPath.find('/');
    if (slash != std::string_view::npos) {
        std::string_view rootName = nameOrPath.substr(0, slash);
        for (Object* root : roots_) {
            if (root->destroyPending_ || root->name_ != rootName)
                continue;
            Object* found = root->FindChild(nameOrPath.substr(slash + 1));
            if (found && (includeInactive || found->activeInHierarchy_))
                return found;
        }
        return nullptr;
    }
    std::vector<Object*> stack(roots_.rbegin(), roots_.rend());
    while (!stack.empty()) {
        Object* o = stack.back();
        stack.pop_back();
        if (o->destroyPending_)
            continue;
        if (!includeInactive && !o->activeInHierarchy_)
            continue;
        if (o->name_ == nameOrPath)
            return o;
        for (auto it = o->children_.rbegin(); it != o->children_.rend(); ++it) stack.push_back(*it);
    }
    return nullptr;
}

Object* Engine::Find(std::string_view nameOrPath) const {
    return FindIn(nameOrPath, false);
}

Object* Engine::FindIncludingInactive(std::string_view nameOrPath) const {
    return FindIn(nameOrPath, true);
}

Object* Engine::FindWithTag(std::string_view tag) const {
    for (auto& o : objects_) {
        if (!o->destroyPending_ && o->activeInHierarchy_ && o->tag_ == tag)
            return o.get();
    }
    return nullptr;
}

std::vector<Object*> Engine::FindAllWithTag(std::string_view tag) const {
    std::vector<Object*> out;
    for (auto& o : objects_) {
        if (!o->destroyPending_ && o->activeInHierarchy_ && o->tag_ == tag)
            out.push_back(o.get());
    }
    return out;
}

// ---------------------------------------------------------------------------------------------
// Components

void Engine::RegisterComponent(Component& c) {
    c.engineIndex_ = static_cast<uint32_t>(components_.size());
    components_.push_back(&c);
    ++componentCount_;
    pendingFirstFrame_.push_back(&c);
}

void Engine::ActivateComponent(Component& c) {
    if (c.destroyPending_)
        return;
    if (!c.created_) {
        c.created_ = true;
        c.OnCreate();
    }
    // OnCreate may have switched the object off or destroyed the component.
    if (c.enabled_ && !c.enabledCalled_ && c.object_->activeInHierarchy_ && !c.destroyPending_) {
        c.enabledCalled_ = true;
        c.OnEnable();
    }
    if (c.firstFrameParked_ && c.isActiveAndEnabled())
        RequeueFirstFrame(c);
    ListIfRunning(c);
}

void Engine::RequeueFirstFrame(Component& c) {
    c.firstFrameParked_ = false;
    if (!pendingFirstFrame_.empty() && pendingFirstFrame_.back()->engineIndex_ > c.engineIndex_)
        firstFrameOutOfOrder_ = true;
    pendingFirstFrame_.push_back(&c);
}

void Engine::DeactivateComponent(Component& c) {
    MarkStale(c);
    if (c.enabledCalled_) {
        c.enabledCalled_ = false;
        c.OnDisable();
    }
    StopRoutinesOf(c);
}

void Engine::RunFirstFrames() {
    if (pendingFirstFrame_.empty())
        return;
    // Calls may add (or activate) components; those wait for the next pass. The two lists swap
    // their storage, so that the pass allocates nothing once warm.
    firstFrameScratch_.clear();
    firstFrameScratch_.swap(pendingFirstFrame_);
    // The list taken over may be empty: room for the components that activate in play (a panel
    // shown at the finish) is made now, in the first frames, not then.
    constexpr size_t kRoomInPlay = 64;
    if (pendingFirstFrame_.capacity() < kRoomInPlay)
        pendingFirstFrame_.reserve(kRoomInPlay);
    // Components come first in creation order, also those queued again when they activated.
    if (firstFrameOutOfOrder_) {
        firstFrameOutOfOrder_ = false;
        std::sort(firstFrameScratch_.begin(), firstFrameScratch_.end(),
                  [](const Component* a, const Component* b) {
                      return a->engineIndex_ < b->engineIndex_;
                  });
    }
    for (Component* c : firstFrameScratch_) {
        if (c->destroyPending_)
            continue;
        if (!c->isActiveAndEnabled()) {
            // Off the list until ActivateComponent or SetEnabled finds it active and enabled.
            c->firstFrameParked_ = true;
            continue;
        }
        c->firstFrameDone_ = true;
        c->OnFirstFrame();
        ListIfRunning(*c);
    }
    firstFrameScratch_.clear();
}

// ---------------------------------------------------------------------------------------------
// Routines

Engine::RoutineEntry* Engine::AddRoutine(Component& owner, Routine routine) {
    if (!routine.valid())
        return nullptr;
    if (!owner.object().activeInHierarchy() || owner.destroyPending_) {
        LogWarning("CORE: a routine was not started: its object '" + owner.object().name() +
                   "' is inactive");
        return nullptr;
    }
    auto entry = std::make_unique<RoutineEntry>();
    entry->id = nextRoutineId_++;
    entry->handle = routine.Release();
    entry->owner = owner.handleId();
    RoutineEntry& e = *entry;
    routines_.push_back(std::move(entry));
    return &e;
}

RoutineId Engine::StartRoutine(Component& owner, Routine routine) {
    RoutineEntry* e = AddRoutine(owner, std::move(routine));
    if (!e)
        return 0;
    RoutineId id = e->id;
    Resume(*e);
    return id;
}

RoutineId Engine::PrepareRoutine(Component& owner, Routine routine) {
    RoutineEntry* e = AddRoutine(owner, std::move(routine));
    if (!e)
        return 0;
    e->parked = true;
    return e->id;
}

bool Engine::RoutinePrepared(RoutineId id) const {
    return std::any_of(routines_.begin(), routines_.end(),
                       [id](auto& r) { return r->id == id && r->parked && !r->stopped; });
}

bool Engine::StartPreparedRoutine(RoutineId id) {
    for (auto& r : routines_) {
        if (r->id != id)
            continue;
        if (!r->parked || r->stopped || !handles_.Resolve(r->owner))
            return false;
        r->parked = false;
        Resume(*r);
        return true;
    }
    return false;
}

void Engine::Resume(RoutineEntry& e) {
    e.running = true;
    e.wait = WaitKind::None;
    e.handle.resume();
    e.running = false;
    if (e.handle.done() || e.stopped) {
        e.stopped = true;
        return;
    }
    auto& promise = e.handle.promise();
    WaitRequest request = std::move(promise.wait);
    promise.wait = {};
    e.wait = request.kind == WaitKind::None ? WaitKind::NextFrame : request.kind;
    e.startFrame = time_.frameCount();
    e.startStep = time_.physicsStepCount();
    e.condition = std::move(request.condition);
    if (e.wait == WaitKind::GameSeconds)
        e.until = time_.time() + request.seconds;
    if (e.wait == WaitKind::RealSeconds)
        e.until = time_.realTime() + request.seconds;
}

void Engine::StopRoutine(RoutineId id) {
    for (auto& r : routines_) {
        if (r->id == id)
            r->stopped = true;
    }
}

void Engine::StopRoutinesOf(const Component& owner) {
    for (auto& r : routines_) {
        if (r->owner == owner.handleId())
            r->stopped = true;
    }
}

size_t Engine::runningRoutineCount() const {
    return static_cast<size_t>(std::count_if(routines_.begin(), routines_.end(),
                                             [](auto& r) { return !r->stopped && !r->parked; }));
}

void Engine::ResumeRoutines(bool physicsStep) {
    constexpr double kSlack = 1e-7;
    // Routines started while resuming wait for the next pass; index loop since the list grows.
    size_t count = routines_.size();
    for (size_t i = 0; i < count; ++i) {
        RoutineEntry& e = *routines_[i];
        if (e.stopped || e.running)
            continue;
        if (!handles_.Resolve(e.owner)) {
            e.stopped = true;
            continue;
        }
        if (e.parked)
            continue;
        bool ready = false;
        if (physicsStep) {
            ready = e.wait == WaitKind::NextPhysicsStep && time_.physicsStepCount() > e.startStep;
        } else if (time_.frameCount() > e.startFrame) {
            switch (e.wait) {
                case WaitKind::NextFrame:
                    ready = true;
                    break;
                case WaitKind::GameSeconds:
                    ready = time_.time() + kSlack >= e.until;
                    break;
                case WaitKind::RealSeconds:
                    ready = time_.realTime() + kSlack >= e.until;
                    break;
                case WaitKind::Until:
                    ready = !e.condition || e.condition();
                    break;
                default:
                    break;
            }
        }
        if (ready && !e.stopped)
            Resume(*routines_[i]);
    }
    // Drop finished and stopped routines that are not on the stack.
    auto dead = std::remove_if(routines_.begin(), routines_.end(), [](auto& r) {
        if (!r->stopped || r->running)
            return false;
        if (r->handle)
            r->handle.destroy();
        return true;
    });
    routines_.erase(dead, routines_.end());
}

// ---------------------------------------------------------------------------------------------
// Systems and the frame

const char* SystemPhaseName(SystemPhase phase) {
    switch (phase) {
        case SystemPhase::Input:
            return "input";
        case SystemPhase::Automation:
            return "automation";
        case SystemPhase::Ui:
            return "UI";
        case SystemPhase::Simulation:
            return "simulation";
        case SystemPhase::Render:
            return "render";
        case SystemPhase::Audio:
            return "audio";
    }
    return "?";
}

void Engine::AddSystem(EngineSystem* system) {
    if (std::find(systems_.begin(), systems_.end(), system) != systems_.end())
        return;
    if (inFrame_) {
        // Not while the frame walks the list: a system placed before the one running would be
        // called twice in this hook.
        if (std::find(systemsToAdd_.begin(), systemsToAdd_.end(), system) == systemsToAdd_.end()) {
            systemsToAdd_.push_back(system);
        }
        return;
    }
    auto after = std::upper_bound(
        systems_.begin(), systems_.end(), system->phase(),
        [](SystemPhase phase, const EngineSystem* s) { return phase < s->phase(); });
    systems_.insert(after, system);
}

void Engine::RemoveSystem(EngineSystem* system) {
    systems_.erase(std::remove(systems_.begin(), systems_.end(), system), systems_.end());
    systemsToAdd_.erase(std::remove(systemsToAdd_.begin(), systemsToAdd_.end(), system),
                        systemsToAdd_.end());
}

void Engine::RunFrame(double realSeconds) {
    time_.BeginFrame(realSeconds);
    inFrame_ = true;

    // 1. Work posted from other threads, input, automation.
    dispatch_.RunPending();
    for (size_t i = 0; i < systems_.size(); ++i) systems_[i]->OnFrameBegin();

    // 2. Physics steps.
    while (time_.TakePhysicsStep()) {
        RunFirstFrames();
        time_.SetInPhysicsStep(true);
        CallEach<0, &Component::OnPhysicsStep>();
        ResumeRoutines(true);
        for (size_t i = 0; i < systems_.size(); ++i)
            systems_[i]->OnPhysicsStep(time_.physicsStepLength());
        for (size_t i = 0; i < systems_.size(); ++i) systems_[i]->OnPhysicsStepDone();
        time_.SetInPhysicsStep(false);
    }

    // 3. First frames, then the per-frame calls.
    RunFirstFrames();
    CallEach<1, &Component::OnFrame>();

    // 4. Routines.
    ResumeRoutines(false);

    // 5. After-frame calls.
    CallEach<2, &Component::OnAfterFrame>();

    // 6. Render and audio.
    for (size_t i = 0; i < systems_.size(); ++i) systems_[i]->OnRender();

    // 7. Destroys, then a scene switch.
    FlushDestroys();
    scenes_.EndOfFrame();
    FlushDestroys();
    CompactComponents();
    for (size_t i = 0; i < systems_.size(); ++i) systems_[i]->OnFrameEnd();
    inFrame_ = false;
    if (!systemsToAdd_.empty()) {
        std::vector<EngineSystem*> added;
        added.swap(systemsToAdd_);
        for (EngineSystem* s : added) AddSystem(s);
    }
}

template <int kList, void (Component::*Callback)()>
void Engine::CallEach() {
    constexpr auto bit = static_cast<uint8_t>(1u << kList);
    CallList& list = callLists_[kList];
    // The list may change under the pass: a component started by a call is put in its place
    // (called in this pass when it comes after the caller), one stopped is skipped when reached,
    // one added waits for its first frame, one destroyed is freed only at the end of the frame.
    list.inPass = true;
    for (list.next = 0; list.next < list.entries.size();) {
        Component* c = list.entries[list.next++];
        if (!Runs(c) || (c->emptyCallbacks_ & bit))
            continue;
        (c->*Callback)();
        if (c->emptyCallbacks_ & bit)
            ++staleEntries_;
    }
    list.inPass = false;
}

void Engine::ListIfRunning(Component& c) {
    if (!Runs(&c))
        return;
    for (int k = 0; k < kCallbackCount; ++k) {
        const auto bit = static_cast<uint8_t>(1u << k);
        if ((c.emptyCallbacks_ & bit) || (c.listed_ & bit))
            continue;  // nothing to call, or its entry is still there
        c.listed_ |= bit;
        CallList& list = callLists_[k];
        std::vector<Component*>& entries = list.entries;
        if (entries.empty() || entries.back()->engineIndex_ < c.engineIndex_) {
            entries.push_back(&c);
            continue;
        }
        auto at = std::upper_bound(
            entries.begin(), entries.end(), c.engineIndex_,
            [](uint32_t index, const Component* other) { return index < other->engineIndex_; });
        const auto position = static_cast<size_t>(at - entries.begin());
        entries.insert(at, &c);
        if (list.inPass && position < list.next)
            ++list.next;  // before the caller: its turn in this pass is over
    }
}

void Engine::MarkStale(const Component& c) {
    staleEntries_ += static_cast<size_t>(std::popcount(c.listed_));
}

void Engine::PruneCallLists() {
    staleEntries_ = 0;
    for (int k = 0; k < kCallbackCount; ++k) {
        const auto bit = static_cast<uint8_t>(1u << k);
        CallList& list = callLists_[k];
        size_t kept = 0;
        size_t next = list.next;
        for (size_t i = 0; i < list.entries.size(); ++i) {
            if (list.inPass && i == list.next)
                next = kept;
            Component* c = list.entries[i];
            if (Runs(c) && !(c->emptyCallbacks_ & bit)) {
                list.entries[kept++] = c;
            } else {
                c->listed_ &= static_cast<uint8_t>(~bit);
            }
        }
        if (list.inPass && list.next >= list.entries.size())
            next = kept;
        list.entries.resize(kept);
        list.next = next;
    }
}

void Engine::RunFrames(int count, double realSecondsPerFrame) {
    for (int i = 0; i < count; ++i) RunFrame(realSecondsPerFrame);
}

void Engine::RunFor(double realSeconds, double realSecondsPerFrame) {
    int frames = static_cast<int>(realSeconds / realSecondsPerFrame + 0.5);
    RunFrames(frames, realSecondsPerFrame);
}

// ---------------------------------------------------------------------------------------------
// Destruction

void Engine::FlushDestroys() {
    // Destroy calls may queue more destroys; keep going until none is left.
    while (!destroyQueue_.empty() || !componentDestroyQueue_.empty()) {
        std::vector<HandleId> components;
        components.swap(componentDestroyQueue_);
        for (HandleId id : components) {
            if (auto* c = static_cast<Component*>(handles_.Resolve(id)))
                DestroyComponentNow(c);
        }
        std::vector<HandleId> objects;
        objects.swap(destroyQueue_);
        for (HandleId id : objects) {
            // An ancestor destroyed earlier in this flush has taken it along already.
            if (auto* o = static_cast<Object*>(handles_.Resolve(id)))
                DestroyNow(o);
        }
    }
}

void Engine::DestroyComponentNow(Component* c) {
    NoteStructureChange(*this);
    Object* owner = c->object_;
    // An object destroyed in the same frame takes its components along.
    auto& list = owner->components_;
    auto it = std::find_if(list.begin(), list.end(), [&](auto& p) { return p.get() == c; });
    if (it == list.end())
        return;
    if (c->enabledCalled_) {
        c->enabledCalled_ = false;
        c->OnDisable();
    }
    if (c->created_)
        c->OnDestroy();
    StopRoutinesOf(*c);
    pendingFirstFrame_.erase(std::remove(pendingFirstFrame_.begin(), pendingFirstFrame_.end(), c),
                             pendingFirstFrame_.end());
    if (c->listed_)
        PruneCallLists();  // no entry may outlive its component
    components_[c->engineIndex_] = nullptr;
    componentsHaveHoles_ = true;
    --componentCount_;
    // Find again: OnDestroy may have added components to the owner.
    it = std::find_if(list.begin(), list.end(), [&](auto& p) { return p.get() == c; });
    list.erase(it);
    owner->ForgetFoundComponents();
}

void Engine::DestroyNow(Object* object) {
    NoteStructureChange(*this);
    // Disable calls for the whole tree first, then destroy calls, then free it bottom up.
    std::vector<Object*> tree{object};
    for (size_t i = 0; i < tree.size(); ++i) {
        for (Object* child : tree[i]->children_) tree.push_back(child);
    }
    for (Object* o : tree) {
        o->destroyPending_ = true;
        o->ForgetFoundComponents();
        for (size_t i = 0; i < o->components_.size(); ++i) {
            Component* c = o->components_[i].get();
            c->destroyPending_ = true;
            if (c->enabledCalled_) {
                c->enabledCalled_ = false;
                c->OnDisable();
            }
        }
        o->activeInHierarchy_ = false;
    }
    for (Object* o : tree) {
        for (size_t i = 0; i < o->components_.size(); ++i) {
            Component* c = o->components_[i].get();
            if (c->created_)
                c->OnDestroy();
            StopRoutinesOf(*c);
        }
    }
    if (object->parent_) {
        auto& siblings = object->parent_->children_;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), object), siblings.end());
    } else {
        RemoveRoot(object);
    }
    // One sweep of the first-frame queue for the whole tree (every component in it is marked):
    // removing them one by one made destroying a large unstarted scene quadratic.
    pendingFirstFrame_.erase(std::remove_if(pendingFirstFrame_.begin(), pendingFirstFrame_.end(),
                                            [](const Component* c) { return c->destroyPending_; }),
                             pendingFirstFrame_.end());
    // No entry may outlive its component. One prune takes every component marked for destroy,
    // so a scene's worth of roots destroyed together prunes about once.
    bool listed = false;
    for (Object* o : tree) {
        for (auto& c : o->components_) listed = listed || c->listed_ != 0;
    }
    if (listed)
        PruneCallLists();
    for (auto it = tree.rbegin(); it != tree.rend(); ++it) {
        Object* o = *it;
        for (auto& c : o->components_) {
            Component* raw = c.get();
            components_[raw->engineIndex_] = nullptr;
            --componentCount_;
        }
        componentsHaveHoles_ = true;
        o->components_.clear();
        o->children_.clear();
        size_t slot = o->engineSlot_;
        std::swap(objects_[slot], objects_.back());
        objects_[slot]->engineSlot_ = slot;
        objects_.pop_back();
    }
}

void Engine::CompactComponents() {
    if (componentsHaveHoles_) {
        componentsHaveHoles_ = false;
        size_t out = 0;
        for (size_t i = 0; i < components_.size(); ++i) {
            if (!components_[i])
                continue;
            components_[i]->engineIndex_ = static_cast<uint32_t>(out);
            components_[out++] = components_[i];
        }
        components_.resize(out);  // the call lists keep their order: compaction keeps it
    }
    // Passes skip stale entries cheaply; drop them once they are more than a few.
    size_t entries = 0;
    for (const CallList& list : callLists_) entries += list.entries.size();
    if (staleEntries_ > 4 + entries / 16)
        PruneCallLists();
}

void Engine::DestroyAllObjects() {
    for (Object* root : roots_) root->persistent_ = false;
    DestroySceneObjects();
}

void Engine::DestroySceneObjects() {
    std::vector<Object*> doomed;
    for (Object* root : roots_) {
        if (!root->persistent_)
            doomed.push_back(root);
    }
    for (Object* o : doomed) Destroy(o);
    FlushDestroys();
    CompactComponents();
}

}  // namespace sl
