#pragma once
// The thread a simulated network raises its events on, as a real SDK does. Work is posted from the
// main thread; Drain waits until everything posted so far has run, so the simulation stays in step
// with the engine's frames. The queue keeps its storage and small work keeps its captures inline:
// posting allocates nothing once the queue has grown to what a frame posts.
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <engine/core/InlineFunction.h>

namespace sl::adsdk {

class SdkThread {
  public:
    explicit SdkThread(std::string name);
    ~SdkThread();
    SdkThread(const SdkThread&) = delete;
    SdkThread& operator=(const SdkThread&) = delete;

    using Work = InlineFunction<void()>;
    void Post(Work work);
    // Blocks until the queue is empty and nothing is running. Not from the SDK thread itself.
    void Drain();
    std::thread::id id() const { return thread_.get_id(); }
    bool IsCurrent() const { return std::this_thread::get_id() == thread_.get_id(); }

  private:
    void Run();

    std::string name_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::vector<Work> queue_;    // posted, not yet taken
    std::vector<Work> running_;  // taken by the thread (in posting order); storage kept
    bool busy_ = false;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace sl::adsdk
