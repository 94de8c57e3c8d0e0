#include <engine/core/WorkerPool.h>

#include <algorithm>
#include <system_error>

namespace sl {

struct WorkerPool::State {
    enum class Stage { Queued, Running, Done };

    std::mutex mutex;
    std::condition_variable finished;
    Stage stage = Stage::Queued;
    std::function<void()> work;
    std::exception_ptr error;

    // Runs the work on this thread if nobody has taken it; false when someone has.
    bool RunIfQueued() {
        std::function<void()> taken;
        {
            std::lock_guard lock(mutex);
            if (stage != Stage::Queued)
                return false;
            stage = Stage::Running;
            taken = std::move(work);
        }
        std::exception_ptr failure;
        try {
            taken();
        } catch (...) {
            failure = std::current_exception();
        }
        taken = nullptr;  // what the work holds goes before its waiters wake
        {
            std::lock_guard lock(mutex);
            error = failure;
            stage = Stage::Done;
        }
        finished.notify_all();
        return true;
    }
};

int WorkerPool::DefaultThreadCount() {
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
    return 0;
#else
    const int cores = static_cast<int>(std::thread::hardware_concurrency());
    // An unknown count (0) gets two; the main thread keeps a core of its own.
    return cores <= 0 ? 2 : std::clamp(cores - 1, 1, kMaxThreads);
#endif
}

WorkerPool::WorkerPool(int threads) {
    if (threads < 0)
        threads = DefaultThreadCount();
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
    threads = 0;
#endif
    threads_.reserve(static_cast<size_t>(threads));
    for (int i = 0; i < threads; ++i) {
        try {
            threads_.emplace_back([this] { Run(); });
        } catch (const std::system_error&) {
            break;  // fewer threads to be had: the jobs run on those, or when waited for
        }
    }
}

WorkerPool::~WorkerPool() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        // Jobs not started stay with their owners' handles; one nobody holds is freed here.
        queue_.clear();
    }
    wake_.notify_all();
    for (std::thread& t : threads_) t.join();
}

WorkerPool::Job WorkerPool::Submit(std::function<void()> work) {
    auto state = std::make_shared<State>();
    state->work = std::move(work);
    if (!threads_.empty()) {
        {
            std::lock_guard lock(mutex_);
            queue_.push_back(state);
        }
        wake_.notify_one();
    }
    return Job(std::move(state));
}

WorkerPool::Job WorkerPool::Deferred(std::function<void()> work) {
    auto state = std::make_shared<State>();
    state->work = std::move(work);
    return Job(std::move(state));
}

size_t WorkerPool::queuedCount() const {
    std::lock_guard lock(mutex_);
    return queue_.size();
}

void WorkerPool::Run() {
    for (;;) {
        std::shared_ptr<State> next;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            if (stopping_)
                return;
            next = std::move(queue_.front());
            queue_.pop_front();
        }
        // A job its waiter ran, or its owner cancelled, is skipped.
        next->RunIfQueued();
    }
}

bool WorkerPool::Job::done() const {
    if (!state_)
        return true;
    std::lock_guard lock(state_->mutex);
    return state_->stage == State::Stage::Done;
}

void WorkerPool::Job::Wait() const {
    if (!state_ || state_->RunIfQueued()) {
        if (state_ && state_->error)
            std::rethrow_exception(state_->error);
        return;
    }
    std::unique_lock lock(state_->mutex);
    state_->finished.wait(lock, [this] { return state_->stage == State::Stage::Done; });
    if (state_->error)
        std::rethrow_exception(state_->error);
}

void WorkerPool::Job::Cancel() const {
    if (!state_)
        return;
    std::function<void()> dropped;
    std::unique_lock lock(state_->mutex);
    if (state_->stage == State::Stage::Queued) {
        dropped = std::move(state_->work);
        state_->stage = State::Stage::Done;
        lock.unlock();
        state_->finished.notify_all();
        return;  // `dropped` frees what the work held, outside the lock
    }
    state_->finished.wait(lock, [this] { return state_->stage == State::Stage::Done; });
}

}  // namespace sl
