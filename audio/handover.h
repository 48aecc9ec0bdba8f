#pragma once
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace kvn {

// A value that the caller's side replaces and the audio mix thread picks up
// without ever waiting, and without ever dropping the last reference to
// anything: a replaced value stays listed here until the mix thread has let
// go of it, and is then freed on the caller's side. So rings, plug-ins,
// devices and strip states are always destroyed off the mix thread.
template <class T>
class Handover {
public:
    // Caller's side: the latest value becomes make(latest, taken), where
    // `taken` is the value the mix thread picked last (either may be null).
    // `make` runs under the lock, so both stay what they are meanwhile.
    template <class Make>
    void update(Make make)
    {
        std::vector<std::shared_ptr<T>> released;
        {
            std::lock_guard lock(mutex_);
            std::shared_ptr<T> next = make(std::as_const(latest_), std::as_const(takenLocked()));
            if (latest_)
                retired_.push_back(std::move(latest_));
            latest_ = std::move(next);
            released = releasableLocked();
        }
    }

    // Caller's side: fn(latest) under the lock.
    template <class Read>
    auto read(Read fn) const
    {
        std::lock_guard lock(mutex_);
        return fn(std::as_const(latest_));
    }

    // Mix thread: `held` becomes the latest value when the lock is free this
    // very moment; otherwise it stays what it was. Never waits.
    void pick(std::shared_ptr<T>& held)
    {
        std::unique_lock lock(mutex_, std::try_to_lock);
        if (!lock.owns_lock())
            return;
        if (held != latest_)
            held = latest_;  // the old value is still listed: this is never its last reference
        taken_ = held.get();
    }

    // Caller's side: frees the replaced values the mix thread has let go of.
    void collect()
    {
        std::vector<std::shared_ptr<T>> released;
        std::lock_guard lock(mutex_);
        released = releasableLocked();
    }

    // Caller's side, with the mix thread stopped: `held` is let go of here.
    void release(std::shared_ptr<T>& held)
    {
        {
            std::lock_guard lock(mutex_);
            taken_ = nullptr;
        }
        held.reset();
        collect();
    }

private:
    const std::shared_ptr<T>& takenLocked() const
    {
        static const std::shared_ptr<T> none;
        if (taken_ && latest_.get() == taken_)
            return latest_;
        for (const std::shared_ptr<T>& value : retired_)
            if (value.get() == taken_)
                return value;
        return none;
    }

    // Moved out under the lock, destroyed after it (the caller's scope ends
    // after the lock guard's).
    std::vector<std::shared_ptr<T>> releasableLocked()
    {
        std::vector<std::shared_ptr<T>> released;
        for (auto it = retired_.begin(); it != retired_.end();) {
            // Only the mix thread could hold another reference, and it only
            // ever takes `latest_`: a count of 1 can no longer grow.
            if (it->use_count() == 1 && it->get() != taken_) {
                released.push_back(std::move(*it));
                it = retired_.erase(it);
            } else {
                ++it;
            }
        }
        return released;
    }

    mutable std::mutex mutex_;
    std::shared_ptr<T> latest_;
    const T* taken_ = nullptr;  // what the mix thread holds, for `update`
    std::vector<std::shared_ptr<T>> retired_;
};

}  // namespace kvn
