/*
 * Starting and stopping exclude each other through startMutex_: attach checks the flag and starts
 * the thread under the same lock that stop sets it under.
 */
#include "meetings/media/sender_thread.h"

#include "meetings/media/track_release.h"

namespace kvn::telemost {

bool SenderThread::attach(const std::function<void()>& install, std::function<void()> body)
{
    std::lock_guard lock(startMutex_);
    if (stopping_.load())
        return false;
    install();
    if (!thread_.joinable())
        thread_ = std::thread(std::move(body));
    return true;
}

bool SenderThread::stop(const std::function<void()>& wake, const std::function<std::shared_ptr<rtc::Track>()>& takeTrack)
{
    {
        std::lock_guard lock(startMutex_);
        if (stopping_.exchange(true))
            return false;
    }
    // Called with the lock released. The track is closed only after the join.
    wake();
    join();
    closeTrack(takeTrack());
    return true;
}

void SenderThread::join()
{
    // A thread that joins itself would get an exception, so that case is passed over.
    if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id())
        thread_.join();
}

}  // namespace kvn::telemost
