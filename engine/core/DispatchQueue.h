#pragma once
// Work posted from other threads (ad SDK events, loaders) to run on the main thread at the start
// of the next frame. The only locked structure in the engine.
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace sl {

class DispatchQueue {
  public:
    DispatchQueue() : mainThread_(std::this_thread::get_id()) {}

    // Any thread.
    void Post(std::function<void()> work);
    // Main thread: runs everything posted so far, in order.
    int RunPending();
    bool IsMainThread() const { return std::this_thread::get_id() == mainThread_; }
    size_t pendingCount() const;

  private:
    std::thread::id mainThread_;
    mutable std::mutex mutex_;
    std::vector<std::function<void()>> pending_;
    std::vector<std::function<void()>> running_;
};

}  // namespace sl
