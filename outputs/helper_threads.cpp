/*
 * Runs each job on a thread of its own, listed under a mutex. A finished job queues a call to the
 * GUI thread, which runs `done`, then joins and removes the thread; joinAll() joins whatever is
 * left.
 */
#include "outputs/helper_threads.h"

#include <QMetaObject>
#include <QObject>
#include <algorithm>

namespace kvn {

HelperThreads::HelperThreads(QObject& gui) : gui_(gui) {}

HelperThreads::~HelperThreads() { joinAll(); }

void HelperThreads::run(std::function<void()> work, std::function<void()> done)
{
    // Held until the thread is listed, so its queued cleanup can't search the list too early.
    std::lock_guard lock(mutex_);
    threads_.emplace_back([this, work = std::move(work), done = std::move(done)] {
        work();
        const std::thread::id self = std::this_thread::get_id();
        QMetaObject::invokeMethod(
            &gui_,
            [this, done, self] {
                if (done)
                    done();
                // The thread is done but for returning: take it off the list.
                std::lock_guard lock(mutex_);
                const auto at = std::find_if(threads_.begin(), threads_.end(),
                                             [self](const std::thread& t) { return t.get_id() == self; });
                // Not found when joinAll() has already taken the list.
                if (at != threads_.end()) {
                    at->join();
                    threads_.erase(at);
                }
            },
            Qt::QueuedConnection);
    });
}

void HelperThreads::joinAll()
{
    std::vector<std::thread> threads;
    {
        // Taken out whole, so no join waits with the mutex held.
        std::lock_guard lock(mutex_);
        threads.swap(threads_);
    }
    for (std::thread& thread : threads)
        if (thread.joinable())
            thread.join();
}

}  // namespace kvn
