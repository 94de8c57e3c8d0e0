#include <kit/adsdk/SdkThread.h>

#include <cassert>

#ifndef __EMSCRIPTEN__

namespace sl::adsdk {

namespace {
// More than a frame's events; the queues keep their storage, so posting never grows them in play.
constexpr size_t kQueueRoom = 32;
}  // namespace

SdkThread::SdkThread(std::string name) : name_(std::move(name)) {
    queue_.reserve(kQueueRoom);
    running_.reserve(kQueueRoom);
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

void SdkThread::Post(Work work) {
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
        // Everything queued so far, in order; work it posts waits for the next round.
        running_.swap(queue_);
        busy_ = true;
        lock.unlock();
        for (Work& work : running_) {
            work();
            // Dropped here, not after the wait is over: what it holds is released before Drain
            // returns.
            work = nullptr;
        }
        running_.clear();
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

SdkThread::SdkThread(std::string name) : name_(std::move(name)) {
    queue_.reserve(32);
    running_.reserve(32);
}

SdkThread::~SdkThread() {
    stopping_ = true;
    // Work still queued runs first, as on a thread: a raised event is never lost half-way.
    Drain();
}

void SdkThread::Post(Work work) {
    queue_.push_back(std::move(work));
}

void SdkThread::Drain() {
    // Work posted by running work joins the same drain, as it would on the thread.
    if (busy_)
        return;
    busy_ = true;
    while (!queue_.empty()) {
        running_.swap(queue_);
        for (Work& work : running_) work();
        running_.clear();
    }
    busy_ = false;
}

}  // namespace sl::adsdk

#endif  // __EMSCRIPTEN__
