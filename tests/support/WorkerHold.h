#pragma once
// Keeps one worker of a pool busy until released (or until the hold goes), so that work submitted
// meanwhile stays queued where a test can count it. The pool needs a thread.
#include <future>
#include <latch>

#include <engine/core/WorkerPool.h>

namespace sl::test {

class WorkerHold {
  public:
    explicit WorkerHold(WorkerPool& pool) {
        job_ = pool.Submit([this] {
            entered_.count_down();
            released_.wait();
        });
        entered_.wait();
    }
    ~WorkerHold() {
        Release();
        job_.Wait();
    }
    WorkerHold(const WorkerHold&) = delete;
    WorkerHold& operator=(const WorkerHold&) = delete;

    void Release() {
        if (!open_) {
            open_ = true;
            go_.set_value();
        }
    }

  private:
    std::latch entered_{1};
    std::promise<void> go_;
    std::shared_future<void> released_ = go_.get_future().share();
    bool open_ = false;
    WorkerPool::Job job_;
};

}  // namespace sl::test
