/*
 * Carries work to the main thread through two lists: Post fills one under the lock, RunPending
 * swaps them and runs the other.
 */
#include <engine/core/DispatchQueue.h>

namespace sl {

DispatchQueue::DispatchQueue() : mainThread_(std::this_thread::get_id()) {
    pending_.reserve(kReserved);
    running_.reserve(kReserved);
}

void DispatchQueue::Post(Work work) {
    std::lock_guard lock(mutex_);
    pending_.push_back(std::move(work));
}

int DispatchQueue::RunPending() {
    {
        std::lock_guard lock(mutex_);
        if (pending_.empty())
            return 0;
        // Work runs after the lock is released, so it may call Post; that waits for the next
        // RunPending.
        running_.swap(pending_);
    }
    int count = 0;
    for (auto& work : running_) {
        work();
        ++count;
    }
    running_.clear();
    return count;
}

size_t DispatchQueue::pendingCount() const {
    std::lock_guard lock(mutex_);
    return pending_.size();
}

}  // namespace sl
