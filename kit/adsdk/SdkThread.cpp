#include <kit/adsdk/SdkThread.h>

#include <cassert>

namespace sl::adsdk {

SdkThread::SdkThread(std::string name) : name_(std::move(name)) {
    thread_ = std::thread([this] { Run(); });
}

SdkThread::~SdkThread() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

void SdkThread::Post(std::function<void()> work) {
    {
        std::lock_guard lock(mutex_);
        queue_.push_back(std::move(work));
    }
    wake_.notify_one();
}

void SdkThread::Drain() {
    assert(!IsCurrent() && "draining from the SDK thread would wait for itself");
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return queue_.empty() && !busy_; });
}

void SdkThread::Run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
        // Work still queued at shutdown runs first: a raised event is never lost half-way.
        if (queue_.empty()) {
            if (stopping_) return;
            continue;
        }
        auto work = std::move(queue_.front());
        queue_.pop_front();
        busy_ = true;
        lock.unlock();
        work();
        // Dropped here, not after the wait is over: what it holds is released before Drain returns.
        work = nullptr;
        lock.lock();
        busy_ = false;
        if (queue_.empty()) idle_.notify_all();
    }
}

}  // namespace sl::adsdk
