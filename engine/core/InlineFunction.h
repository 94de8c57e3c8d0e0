#pragma once
// A move-only callable that keeps small targets inside itself: a lambda capturing a few pointers,
// handles, a shared_ptr or a std::function fits in the inline storage and takes nothing from the
// heap. Queues of posted work (the engine's dispatch queue, the ad networks' SDK threads) hold
// these, so that posting work in play allocates nothing. A target too big for the storage, or one
// whose move may throw, is kept on the heap instead, as std::function would keep it.
#include <cassert>
#include <cstddef>
#include <new>
#include <type_traits>
#include <utility>

namespace sl {

template <class Signature, size_t kInline = 64>
class InlineFunction;

template <class R, class... Args, size_t kInline>
class InlineFunction<R(Args...), kInline> {
  public:
    InlineFunction() noexcept = default;
    InlineFunction(std::nullptr_t) noexcept {}

    template <class F, class D = std::decay_t<F>,
              class = std::enable_if_t<!std::is_same_v<D, InlineFunction> &&
                                       std::is_invocable_r_v<R, D&, Args...>>>
    InlineFunction(F&& f) {
        // An empty std::function or a null function pointer makes an empty one.
        if constexpr (std::is_constructible_v<bool, const D&>) {
            if (!static_cast<bool>(f))
                return;
        }
        if constexpr (kFitsInline<D>) {
            ::new (static_cast<void*>(storage_)) D(std::forward<F>(f));
            ops_ = &kInlineOps<D>;
        } else {
            ::new (static_cast<void*>(storage_)) D*(new D(std::forward<F>(f)));
            ops_ = &kHeapOps<D>;
        }
    }

    InlineFunction(InlineFunction&& other) noexcept { TakeFrom(other); }
    InlineFunction& operator=(InlineFunction&& other) noexcept {
        if (this != &other) {
            Reset();
            TakeFrom(other);
        }
        return *this;
    }
    InlineFunction& operator=(std::nullptr_t) noexcept {
        Reset();
        return *this;
    }
    InlineFunction(const InlineFunction&) = delete;
    InlineFunction& operator=(const InlineFunction&) = delete;
    ~InlineFunction() { Reset(); }

    explicit operator bool() const noexcept { return ops_ != nullptr; }
    R operator()(Args... args) {
        assert(ops_ && "calling an empty InlineFunction");
        return ops_->invoke(storage_, std::forward<Args>(args)...);
    }
    // Whether the target lives in the inline storage (false when empty or on the heap).
    bool storedInline() const noexcept { return ops_ && ops_->storedInline; }

  private:
    struct Ops {
        R (*invoke)(void* storage, Args&&... args);
        // Move-constructs the target into `to` and destroys the one in `from`.
        void (*relocate)(void* from, void* to) noexcept;
        void (*destroy)(void* storage) noexcept;
        bool storedInline;
    };

    template <class D>
    static constexpr bool kFitsInline =
        sizeof(D) <= kInline &&
        alignof(D) <= alignof(std::max_align_t) && std::is_nothrow_move_constructible_v<D>;

    template <class D>
    static D& Inline(void* storage) {
        return *std::launder(static_cast<D*>(storage));
    }
    template <class D>
    static D*& Heap(void* storage) {
        return *std::launder(static_cast<D**>(storage));
    }

    template <class D>
    static constexpr Ops kInlineOps{
        [](void* s, Args&&... args) -> R {
            return static_cast<R>(Inline<D>(s)(std::forward<Args>(args)...));
        },
        [](void* from, void* to) noexcept {
            ::new (to) D(std::move(Inline<D>(from)));
            Inline<D>(from).~D();
        },
        [](void* s) noexcept { Inline<D>(s).~D(); }, true};
    template <class D>
    static constexpr Ops kHeapOps{
        [](void* s, Args&&... args) -> R {
            return static_cast<R>((*Heap<D>(s))(std::forward<Args>(args)...));
        },
        [](void* from, void* to) noexcept { ::new (to) D*(Heap<D>(from)); },
        [](void* s) noexcept { delete Heap<D>(s); }, false};

    void TakeFrom(InlineFunction& other) noexcept {
        if (!other.ops_)
            return;
        other.ops_->relocate(other.storage_, storage_);
        ops_ = other.ops_;
        other.ops_ = nullptr;
    }
    void Reset() noexcept {
        if (ops_) {
            const Ops* ops = ops_;
            ops_ = nullptr;
            ops->destroy(storage_);
        }
    }

    alignas(std::max_align_t) unsigned char storage_[kInline];
    const Ops* ops_ = nullptr;
};

}  // namespace sl
