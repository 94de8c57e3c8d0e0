#pragma once
// Routines: C++20 coroutines that a component runs over several frames.
//
//   Routine GameManager::WiatForAdLoad() {
//       co_await WaitGameSeconds(0.5);   // game time: halts while the time scale is 0
//       ...
//       co_await NextFrame();
//   }
//   StartCoroutine(WiatForAdLoad());
//
// A routine runs at once up to its first wait. Game-time and real-time waits, next-frame waits and
// condition waits resume after the frame's per-frame calls; physics-step waits resume inside the
// next physics step. A wait always lasts at least until the next frame (or step).
#include <coroutine>
#include <cstdint>
#include <functional>
#include <utility>

namespace sl {

using RoutineId = uint64_t;

enum class WaitKind : uint8_t { None, NextFrame, NextPhysicsStep, GameSeconds, RealSeconds, Until };

struct WaitRequest {
    WaitKind kind = WaitKind::None;
    double seconds = 0.0;
    std::function<bool()> condition;
};

class Routine {
  public:
    struct promise_type {
        WaitRequest wait;
        bool failed = false;

        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : handle_(h) {}
    Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (handle_)
                handle_.destroy();
            handle_ = std::exchange(o.handle_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() {
        if (handle_)
            handle_.destroy();
    }

    // Hands the coroutine over to the scheduler.
    Handle Release() { return std::exchange(handle_, {}); }
    bool valid() const { return static_cast<bool>(handle_); }

  private:
    Handle handle_{};
};

namespace detail {
struct WaitAwaiter {
    WaitRequest request;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) { h.promise().wait = std::move(request); }
    void await_resume() const noexcept {}
};
}  // namespace detail

// Seconds of game time (frame time × time scale); never ends while the time scale is 0.
inline detail::WaitAwaiter WaitGameSeconds(double seconds) {
    return {{WaitKind::GameSeconds, seconds, {}}};
}
// Seconds of real time, whatever the time scale.
inline detail::WaitAwaiter WaitRealSeconds(double seconds) {
    return {{WaitKind::RealSeconds, seconds, {}}};
}
inline detail::WaitAwaiter NextFrame() {
    return {{WaitKind::NextFrame, 0.0, {}}};
}
inline detail::WaitAwaiter NextPhysicsStep() {
    return {{WaitKind::NextPhysicsStep, 0.0, {}}};
}
// Checked once a frame, after the per-frame calls.
inline detail::WaitAwaiter WaitUntil(std::function<bool()> condition) {
    return {{WaitKind::Until, 0.0, std::move(condition)}};
}

}  // namespace sl
