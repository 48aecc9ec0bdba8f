/*
 * Finds out which thread is calling, queues a job for the application object's thread, and waits
 * for a result under the shared mutex. The waiter only reads `done`; the queued job sets it.
 */
#include "remote/gui_handoff.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>
#include <algorithm>
#include <chrono>

namespace kvn::net::handoff {

Caller caller()
{
    const QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return Caller::NoApp;
    return QThread::currentThread() == app->thread() ? Caller::GuiThread : Caller::OtherThread;
}

bool post(std::function<void()> job)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return false;
    // Queued explicitly, so the job does not run inside post() even when the GUI thread calls it.
    return QMetaObject::invokeMethod(app, std::move(job), Qt::QueuedConnection);
}

bool waitDone(SharedBase& shared, std::unique_lock<std::mutex>& lock, const std::atomic<bool>* cancel,
              int timeoutMs)
{
    using Clock = std::chrono::steady_clock;
    constexpr auto kSlice = std::chrono::milliseconds(50);
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        // Tested before cancel and deadline, so a result already there wins.
        if (shared.done)
            return true;
        if (cancel && cancel->load())
            return false;
        const auto now = Clock::now();
        if (now >= deadline)
            return false;
        // Waiting releases the lock so the job can store its result.
        shared.condition.wait_until(lock, std::min(now + kSlice, deadline));
    }
}

}  // namespace kvn::net::handoff
