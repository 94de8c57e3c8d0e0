#pragma once
// An SDK event: handlers subscribe from any thread, the SDK raises it on its own thread. Handlers
// run on the raising thread, so a handler that touches game state must post its work to the main
// thread itself.
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace sl::adsdk {

// Everything that raises events (an interstitial, a banner, the rewarded-video object, a native
// loader) is an AdObject; handlers get it as the event's sender.
class AdObject {
  public:
    virtual ~AdObject() = default;
};
using AdSender = std::shared_ptr<AdObject>;

// Events without data.
struct AdEventArgs {};

template <class Args>
class AdEvent {
  public:
    using Handler = std::function<void(const AdSender& sender, const Args& args)>;

    void Subscribe(Handler handler) {
        std::lock_guard lock(mutex_);
        auto next =
            std::make_shared<std::vector<Handler>>(handlers_ ? *handlers_ : std::vector<Handler>{});
        next->push_back(std::move(handler));
        handlers_ = std::move(next);
    }

    // Runs the handlers outside the lock, so a handler may subscribe or raise again.
    void Raise(const AdSender& sender, const Args& args) const {
        std::shared_ptr<const std::vector<Handler>> handlers;
        {
            std::lock_guard lock(mutex_);
            handlers = handlers_;
        }
        if (!handlers)
            return;
        for (const Handler& h : *handlers) h(sender, args);
    }

    size_t subscriberCount() const {
        std::lock_guard lock(mutex_);
        return handlers_ ? handlers_->size() : 0;
    }

  private:
    mutable std::mutex mutex_;
    std::shared_ptr<const std::vector<Handler>> handlers_;
};

}  // namespace sl::adsdk
