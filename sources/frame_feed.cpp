#include "sources/frame_feed.h"

#include <utility>

namespace kvn {

namespace {
// Each feed's identities start 2^40 above the previous feed's: no feed
// publishes that many pictures.
std::uint64_t nextIdentityBase()
{
    static std::atomic<std::uint64_t> next{0};
    return (next.fetch_add(1) + 1) << 40;
}
}  // namespace

FrameFeed::FrameFeed() : identityBase(nextIdentityBase())
{
    // One more than the cap: enqueue appends before it trims, and a steady
    // queue must not allocate.
    queue.reserve(kMaxQueued + 1);
}

void FrameFeed::publish(FramePtr frame)
{
    {
        std::lock_guard lock(mutex);
        latest = std::move(frame);  // the replaced picture is released under the lock
        queue.clear();
        pending.store(false);
    }
    serial.fetch_add(1);
}

void FrameFeed::enqueue(FramePtr frame)
{
    std::lock_guard lock(mutex);
    queue.push_back(std::move(frame));
    if (queue.size() > kMaxQueued)
        queue.erase(queue.begin());
    pending.store(true);
}

FramePtr FrameFeed::latestFrame()
{
    std::lock_guard lock(mutex);
    return latest;
}

bool FrameFeed::takeQueued(std::size_t keep, std::int64_t* dropped)
{
    {
        std::lock_guard lock(mutex);
        if (queue.empty())
            return false;
        keep = keep < 1 ? 1 : keep;
        if (queue.size() > keep) {
            const std::size_t surplus = queue.size() - keep;
            if (dropped)
                *dropped += std::int64_t(surplus);
            queue.erase(queue.begin(), queue.begin() + std::ptrdiff_t(surplus));
        }
        latest = std::move(queue.front());
        queue.erase(queue.begin());
    }
    serial.fetch_add(1);
    return true;
}

void FrameFeed::setPull(std::function<void()> fn)
{
    std::lock_guard lock(pullMutex);
    pull = std::move(fn);  // the old callback is released under the lock too
}

void FrameFeed::runPull()
{
    std::lock_guard lock(pullMutex);
    if (pull)
        pull();
}

}  // namespace kvn
