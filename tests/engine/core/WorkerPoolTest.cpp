// The engine's worker pool: jobs run beside the caller, a waiter never sits behind the queue, what
// a job throws reaches its waiter, and the pool's (and the engine's) end neither runs work nobody
// wants nor loses work somebody holds.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#include <engine/core/Engine.h>
#include <engine/core/WorkerPool.h>

namespace sl::test {
namespace {

// A job that holds its worker until the test lets it go.
struct Gate {
    std::mutex mutex;
    std::condition_variable changed;
    bool entered = false;
    bool open = false;

    void Hold() {
        std::unique_lock lock(mutex);
        entered = true;
        changed.notify_all();
        changed.wait(lock, [this] { return open; });
    }
    void WaitEntered() {
        std::unique_lock lock(mutex);
        changed.wait(lock, [this] { return entered; });
    }
    void Open() {
        std::lock_guard lock(mutex);
        open = true;
        changed.notify_all();
    }
};

// Workers take jobs while the caller waits for some of them: each job runs exactly once.
TEST(WorkerPool, RunsJobsOnItsWorkersEachExactlyOnce) {
    WorkerPool pool(3);
    ASSERT_EQ(pool.threadCount(), 3);
    Gate gate;
    std::thread::id ranOn;
    WorkerPool::Job held = pool.Submit([&] {
        ranOn = std::this_thread::get_id();
        gate.Hold();
    });
    gate.WaitEntered();  // a worker took it: the caller never ran it
    EXPECT_FALSE(held.done());
    std::vector<int> slots(200, 0);
    std::vector<WorkerPool::Job> jobs;
    for (size_t i = 0; i < slots.size(); ++i)
        jobs.push_back(pool.Submit([&slots, i] { slots[i] += 1; }));
    for (const WorkerPool::Job& j : jobs) j.Wait();
    for (size_t i = 0; i < slots.size(); ++i) ASSERT_EQ(slots[i], 1) << i;
    gate.Open();
    held.Wait();
    EXPECT_TRUE(held.done());
    EXPECT_NE(ranOn, std::this_thread::get_id());
}

// With every worker busy, the thread that needs a queued job runs it itself at once.
TEST(WorkerPool, AWaiterRunsAJobNoWorkerHasStarted) {
    WorkerPool pool(1);
    Gate gate;
    WorkerPool::Job busy = pool.Submit([&] { gate.Hold(); });
    gate.WaitEntered();
    std::thread::id ranOn;
    WorkerPool::Job queued = pool.Submit([&] { ranOn = std::this_thread::get_id(); });
    queued.Wait();  // would never return if it waited for the only worker
    EXPECT_EQ(ranOn, std::this_thread::get_id());
    EXPECT_FALSE(busy.done());
    gate.Open();
    busy.Wait();
}

TEST(WorkerPool, WithoutThreadsAJobRunsWhenFirstWaitedFor) {
    WorkerPool pool(0);
    EXPECT_EQ(pool.threadCount(), 0);
    int runs = 0;
    WorkerPool::Job job = pool.Submit([&] { ++runs; });
    EXPECT_EQ(runs, 0);
    EXPECT_FALSE(job.done());
    WorkerPool::Job copy = job;
    job.Wait();
    copy.Wait();  // a copy shares the job: it does not run again
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(copy.done());
    EXPECT_TRUE(WorkerPool::Job().done()) << "an empty job has nothing to wait for";
}

// Whoever waits learns that the job failed, whichever thread ran it, and every waiter does.
TEST(WorkerPool, AJobsFailureReachesEveryWaiter) {
    for (int threads : {0, 2}) {
        SCOPED_TRACE(threads);
        WorkerPool pool(threads);
        WorkerPool::Job job = pool.Submit([] { throw std::runtime_error("bad bytes"); });
        for (int waiter = 0; waiter < 2; ++waiter) {
            try {
                job.Wait();
                ADD_FAILURE() << "the failure did not reach the waiter";
            } catch (const std::runtime_error& e) {
                EXPECT_STREQ(e.what(), "bad bytes");
            }
        }
        EXPECT_TRUE(job.done());
        job.Cancel();  // never throws
    }
}

TEST(WorkerPool, CancelDropsWorkNotStartedAndWaitsForWorkRunning) {
    WorkerPool pool(1);
    Gate gate;
    std::atomic<bool> busyFinished{false};
    WorkerPool::Job busy = pool.Submit([&] {
        gate.Hold();
        busyFinished = true;
    });
    gate.WaitEntered();
    auto held = std::make_shared<int>(7);
    std::weak_ptr<int> watch = held;
    bool ran = false;
    WorkerPool::Job queued = pool.Submit([&ran, held = std::move(held)] { ran = *held == 7; });
    queued.Cancel();
    EXPECT_TRUE(watch.expired()) << "what a dropped job holds is freed at once";
    EXPECT_TRUE(queued.done());
    queued.Wait();  // a cancelled job is not run by its waiter either

    std::thread opener([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        gate.Open();
    });
    busy.Cancel();  // running: returns only once it has finished
    EXPECT_TRUE(busyFinished);
    opener.join();
    pool.Submit([] {}).Wait();  // the worker skipped the dropped job and goes on
    EXPECT_FALSE(ran);
}

// The engine's end with loading work still queued: the running job finishes before the engine is
// gone, work nobody holds is freed (whether a worker got to it first or not), and work someone
// holds still runs when they wait for it.
TEST(WorkerPool, AnEngineDestroyedWithJobsPendingFinishesRunningOnesAndFreesTheRest) {
    Gate gate;
    std::atomic<bool> runningFinished{false};
    std::weak_ptr<int> orphanWatch;
    WorkerPool::Job kept;
    bool keptRan = false;
    std::thread opener;
    {
        EngineSettings settings;
        settings.workerThreads = 1;
        Engine engine(settings);
        ASSERT_EQ(engine.workers().threadCount(), 1);
        engine.workers().Submit([&] {
            gate.Hold();
            runningFinished = true;
        });
        gate.WaitEntered();
        auto orphan = std::make_shared<int>(1);
        orphanWatch = orphan;
        for (int i = 0; i < 20; ++i) engine.workers().Submit([orphan] { (void)*orphan; });
        orphan.reset();
        kept = engine.workers().Submit([&] { keptRan = true; });
        // Let the running job go only once the engine is on its way out.
        opener = std::thread([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            gate.Open();
        });
    }
    EXPECT_TRUE(runningFinished) << "the engine went before its running job finished";
    EXPECT_TRUE(orphanWatch.expired()) << "queued work nobody holds leaked";
    kept.Wait();
    EXPECT_TRUE(keptRan) << "a job someone holds still runs when they wait for it";
    opener.join();
}

}  // namespace
}  // namespace sl::test
