#pragma once
// A shared pointer that any thread may read and replace: what senders take
// on every packet while the layer's thread swaps it. A mutex rather than
// std::atomic<std::shared_ptr>, whose lock libstdc++ 12 hides from
// ThreadSanitizer.
#include <memory>
#include <mutex>

namespace kvn::rtc::detail {

template <typename T>
class SharedSlot {
public:
    std::shared_ptr<T> load() const
    {
        std::lock_guard lock(mutex_);
        return value_;
    }
    void store(std::shared_ptr<T> value)
    {
        std::shared_ptr<T> old;
        {
            std::lock_guard lock(mutex_);
            old = std::exchange(value_, std::move(value));
        }
        // `old` may be the last holder: it goes outside the lock.
    }

private:
    mutable std::mutex mutex_;
    std::shared_ptr<T> value_;
};

}  // namespace kvn::rtc::detail
