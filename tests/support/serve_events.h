#pragma once
// Waiting in tests without blocking this (the GUI) thread's events: servers,
// queued hand-overs and sockets keep working while a test waits for them.
// The thread sleeps until an event or a short tick arrives, so a test
// waiting on another thread or process leaves the cores to it (a loop of
// processEvents with a time limit returns at once when nothing is queued:
// it spun a core for every second waited).
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTimer>
#include <atomic>
#include <functional>
#include <optional>
#include <thread>
#include <type_traits>

namespace kvn::test {

// Serves this thread's events until `done` holds; false after `ms`. `done`
// is read after every event, and every `pollMs` for what no event of this
// thread announces (another thread, a file, another process).
inline bool serveUntil(const std::function<bool()>& done, int ms = 30000, int pollMs = 10)
{
    QDeadlineTimer deadline(ms);
    QTimer tick;
    tick.start(pollMs);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
}

inline void serveFor(int ms)
{
    serveUntil([] { return false; }, ms);
}

// Runs `client` on its own thread and serves this thread's events until it
// returns, woken by the event it posts at its end; its result.
template <class F> auto whileServing(F client) -> std::invoke_result_t<F&>
{
    std::optional<std::invoke_result_t<F&>> result;
    std::atomic<bool> done{false};
    std::thread thread([&] {
        result.emplace(client());
        done = true;
        QMetaObject::invokeMethod(QCoreApplication::instance(), [] {}, Qt::QueuedConnection);
    });
    while (!done.load())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    thread.join();
    QCoreApplication::processEvents();
    return std::move(*result);
}

}  // namespace kvn::test
