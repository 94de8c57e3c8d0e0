#pragma once
// Weak references between scene objects and components. A handle is an index and a generation;
// zero means empty. When the object behind it is destroyed its slot's generation moves on, so the
// handle reads as empty instead of dangling. Each engine has its own table (Engine::handles());
// a handle resolves in the running engine's, so one kept from an engine that is gone reads as
// empty there too. Main thread only.
#include <cstdint>
#include <type_traits>
#include <vector>

namespace sl {

class Object;
class Component;

struct HandleId {
    uint32_t index = 0;
    uint32_t generation = 0;

    explicit operator bool() const { return generation != 0; }
    friend bool operator==(HandleId a, HandleId b) = default;
};

// One engine's slots. A generation's top byte is the table's tag (a different one for each engine
// made, for 255 engines in turn), so a handle from another engine's table never matches a slot.
class HandleTable {
  public:
    explicit HandleTable(uint8_t tag);
    HandleId Allocate(void* target);
    void Release(HandleId id);
    void* Resolve(HandleId id) const {
        if (!id || id.index >= slots_.size())
            return nullptr;
        const Slot& s = slots_[id.index];
        return s.generation == id.generation ? s.target : nullptr;
    }
    uint32_t liveCount() const { return live_; }

    // In the running engine's table; null with no engine running.
    static void* ResolveRunning(HandleId id);

  private:
    struct Slot {
        void* target = nullptr;
        uint32_t generation = 0;
    };
    uint32_t FirstGeneration() const { return (uint32_t{tag_} << 24) | 1u; }

    std::vector<Slot> slots_;
    std::vector<uint32_t> free_;
    uint32_t live_ = 0;
    uint8_t tag_ = 1;
};

template <class T>
class Handle {
  public:
    Handle() = default;
    Handle(std::nullptr_t) {}
    Handle(T* target) {
        if (target)
            id_ = target->handleId();
    }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Handle(const Handle<U>& other) : Handle(static_cast<T*>(other.get())) {}

    T* get() const {
        void* p = HandleTable::ResolveRunning(id_);
        if (!p)
            return nullptr;
        if constexpr (std::is_same_v<T, Object>) {
            return static_cast<Object*>(p);
        } else {
            static_assert(std::is_base_of_v<Component, T>,
                          "handles point to objects or components");
            return static_cast<T*>(static_cast<Component*>(p));
        }
    }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool alive() const { return get() != nullptr; }
    HandleId id() const { return id_; }
    void Reset() { id_ = {}; }

    friend bool operator==(const Handle& a, const Handle& b) { return a.get() == b.get(); }
    friend bool operator==(const Handle& a, std::nullptr_t) { return a.get() == nullptr; }

  private:
    HandleId id_{};
};

using ObjectHandle = Handle<Object>;

}  // namespace sl
