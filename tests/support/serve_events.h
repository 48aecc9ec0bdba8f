#pragma once
// Waiting in tests without blocking this (the GUI) thread's events: servers,
// queued hand-overs and sockets keep working while a test waits for them.
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <atomic>
#include <functional>
#include <optional>
#include <thread>
#include <type_traits>

namespace kvn::test {

// Serves this thread's events until `done` holds; false after `ms`.
inline bool serveUntil(const std::function<bool()>& done, int ms = 30000)
{
    QDeadlineTimer deadline(ms);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

inline void serveFor(int ms)
{
    serveUntil([] { return false; }, ms);
}

// Runs `client` on its own thread and serves this thread's events until it
// returns; its result.
template <class F> auto whileServing(F client) -> std::invoke_result_t<F&>
{
    std::optional<std::invoke_result_t<F&>> result;
    std::atomic<bool> done{false};
    std::thread thread([&] {
        result.emplace(client());
        done = true;
    });
    serveUntil([&] { return done.load(); }, 24 * 3600 * 1000);
    thread.join();
    QCoreApplication::processEvents();
    return std::move(*result);
}

}  // namespace kvn::test
