/*
 * Queues senders whose last reference is gone and destroys them one at a time on its own thread.
 * The deleter set by adopt() calls retire(), which queues the sender and wakes run(); drain()
 * waits on the same mutex-guarded state.
 */
#include "devices/netvideo/sender_reaper.h"

#include "devices/netvideo/net_sender.h"

namespace kvn::netout {

SenderReaper::SenderReaper() : thread_([this] { run(); }) {}

SenderReaper::~SenderReaper()
{
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    if (thread_.get_id() == std::this_thread::get_id())
        thread_.detach();  // never: no sender holds its reaper
    else
        thread_.join();
}

std::shared_ptr<Sender> SenderReaper::adopt(const std::shared_ptr<SenderReaper>& reaper, std::unique_ptr<Sender> sender)
{
    // The deleter's copy of `reaper` keeps the reaper alive as long as an adopted sender is
    // referenced.
    return std::shared_ptr<Sender>(sender.release(), [reaper](Sender* ending) { reaper->retire(ending); });
}

void SenderReaper::retire(Sender* sender)
{
    {
        std::lock_guard lock(mutex_);
        waiting_.emplace_back(sender);
    }
    wake_.notify_one();
}

void SenderReaper::drain()
{
    std::unique_lock lock(mutex_);
    // An empty queue is not enough: the last sender leaves it before its end, and busy_ covers
    // that time.
    idle_.wait(lock, [this] { return waiting_.empty() && !busy_; });
}

int SenderReaper::ended() const
{
    std::lock_guard lock(mutex_);
    return ended_;
}

void SenderReaper::run()
{
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stop_ || !waiting_.empty(); });
        // A stop counts only once the queue is empty, so waiting senders are ended first.
        if (waiting_.empty()) {
            idle_.notify_all();
            if (stop_)
                return;
            continue;
        }
        std::unique_ptr<Sender> ending = std::move(waiting_.front());
        waiting_.pop_front();
        busy_ = true;
        // Unlocked, so retire() does not wait for a sender to end.
        lock.unlock();
        ending.reset();
        lock.lock();
        busy_ = false;
        ++ended_;
        if (waiting_.empty())
            idle_.notify_all();
    }
}

}  // namespace kvn::netout
