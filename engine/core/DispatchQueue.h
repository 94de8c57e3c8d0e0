#pragma once
// Work posted from other threads (ad SDK events, loaders) to run on the main thread at the start
// of the next frame. The only locked structure in the engine. Both lists keep their storage and
// small work keeps its captures inline, so that posting in play allocates nothing.
#include <mutex>
#include <thread>
#include <vector>

#include <engine/core/InlineFunction.h>

namespace sl {

class DispatchQueue {
  public:
    DispatchQueue();

    using Work = InlineFunction<void()>;
    // Any thread.
    void Post(Work work);
    // Main thread: runs everything posted so far, in order.
    int RunPending();
    bool IsMainThread() const { return std::this_thread::get_id() == mainThread_; }
    size_t pendingCount() const;

  private:
    // Room made up front for this many pieces of work between two frames (the ad networks post a
    // handful at a time), so that the first busy frame does not grow the lists.
    static constexpr size_t kReserved = 32;
    std::thread::id mainThread_;
    mutable std::mutex mutex_;
    std::vector<Work> pending_;
    std::vector<Work> running_;
};

}  // namespace sl
