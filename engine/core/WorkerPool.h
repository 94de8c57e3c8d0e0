#pragma once
// A few worker threads for loading work that may run beside the main thread (decoding images and
// sounds, baking glyph atlases), owned by the engine (engine.workers()). A launch asks for dozens
// of such jobs; a thread per job would compete with the main thread for the cores, a fixed pool
// does not.
//
// Jobs run in the order they were submitted. Whoever needs a job's result waits for it (Job::Wait):
// a job no worker has started yet runs on the waiting thread at once, so a wait never sits behind
// the queue, and a pool without threads (the browser build has none) still does every job, each
// when it is first needed. What a job throws reaches its waiter.
//
// The pool's end: jobs running finish, jobs not started are left with their owners (a later Wait
// runs them on the caller's thread, Cancel drops them), so destroying the pool never runs
// unwanted work and never loses wanted work.
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace sl {

class WorkerPool {
  public:
    // The machine's cores less one for the main thread, at least one and at most kMaxThreads;
    // none in a build without threads.
    static constexpr int kMaxThreads = 4;
    static int DefaultThreadCount();

    class Job;

    // `threads` below 0 means DefaultThreadCount(); 0 means none (every job runs when waited for).
    explicit WorkerPool(int threads = -1);
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // Queues `work` for a worker; without threads it waits for its first Wait.
    Job Submit(std::function<void()> work);
    // A job no pool starts: it runs on the thread that first waits for it.
    static Job Deferred(std::function<void()> work);

    int threadCount() const { return static_cast<int>(threads_.size()); }
    // Jobs queued that no worker has taken yet.
    size_t queuedCount() const;

  private:
    struct State;
    void Run();

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::shared_ptr<State>> queue_;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

// A handle to one job, shared by its copies. An empty Job (default-made) is done.
class WorkerPool::Job {
  public:
    Job() = default;

    bool valid() const { return state_ != nullptr; }
    // Run (or failed, or cancelled): Wait returns at once.
    bool done() const;
    // Returns when the work has run; runs it here if nothing has started it. Rethrows what the
    // work threw, to every waiter. A cancelled job's Wait returns without running it.
    void Wait() const;
    // Drops the work if nothing has started it (it never runs; what it holds is freed); waits for
    // it if it is running. Never throws: a failure nobody waits for is dropped with it.
    void Cancel() const;

  private:
    friend class WorkerPool;
    explicit Job(std::shared_ptr<State> state) : state_(std::move(state)) {}
    std::shared_ptr<State> state_;
};

}  // namespace sl
