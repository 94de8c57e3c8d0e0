#pragma once
// Weak references between scene objects and components. A handle is an index and a generation;
// zero means empty. When the object behind it is destroyed its slot's generation moves on, so the
// handle reads as empty instead of dangling. Main thread only.
#include <cstdint>
#include <type_traits>

namespace sl {

class Object;
class Component;

struct HandleId {
    uint32_t index = 0;
    uint32_t generation = 0;

    explicit operator bool() const { return generation != 0; }
    friend bool operator==(HandleId a, HandleId b) = default;
};

// The process-wide slot table behind every handle.
class HandleTable {
  public:
    static HandleId Allocate(void* target);
    static void Release(HandleId id);
    static void* Resolve(HandleId id);
    static uint32_t LiveCount();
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
        void* p = HandleTable::Resolve(id_);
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
