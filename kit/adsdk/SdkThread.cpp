#include <kit/adsdk/SdkThread.h>

#include <cassert>

#ifndef __EMSCRIPTEN__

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
            if (stopping_)
                return;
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
        if (queue_.empty())
            idle_.notify_all();
    }
}

}  // namespace sl::adsdk

#else  // __EMSCRIPTEN__

// A page has no threads to spare: the SDK's work waits in the queue and runs on the main loop when
// the simulation drains it, once a frame, in the order it was posted; the effects reach the game
// through the engine's dispatch queue exactly as they do from a real thread.
namespace sl::adsdk {

SdkThread::SdkThread(std::string name) : name_(std::move(name)) {}

SdkThread::~SdkThread() {
    stopping_ = true;
    // Work still queued runs first, as on a thread: a raised event is never lost half-way.
    Drain();
}

void SdkThread::Post(std::function<void()> work) {
    queue_.push_back(std::move(work));
}

void SdkThread::Drain() {
    // Work posted by running work joins the same drain, as it would on the thread.
    if (busy_)
        return;
    busy_ = true;
    while (!queue_.empty()) {
        auto work = std::move(queue_.front());
        queue_.pop_front();
        work();
    }
    busy_ = false;
}

}  // namespace sl::adsdk

#endif  // __EMSCRIPTEN__
