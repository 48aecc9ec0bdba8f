#pragma once
// Carries one piece of work from a server thread to the GUI thread and waits
// a bounded time for its result. The GUI thread is never blocked by a waiter:
// work whose waiter gave up stays queued and still runs, once.
#include <atomic>
#include <condition_variable>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <type_traits>
#include <utility>

namespace kvn::net {

// How long the HTTP server waits for the GUI thread before answering "Busy".
inline constexpr int kGuiWaitMs = 15000;

namespace handoff {

// The part of one hand-off that does not depend on the result type; owned
// jointly by the waiting thread and the queued call.
struct SharedBase {
    std::mutex mutex;
    std::condition_variable condition;
    bool done = false;
    std::exception_ptr error;
};

template <class R> struct Shared : SharedBase {
    std::optional<R> result;
};

enum class Caller { NoApp, GuiThread, OtherThread };

// Where the calling thread stands relative to the application object.
Caller caller();

// Queues `job` on the application object's event loop; false when there is
// no application object or the call could not be queued. The queued call
// owns `job` and destroys it after running it, or unrun when the event loop
// discards it.
bool post(std::function<void()> job);

// Waits, with `lock` held on `shared.mutex`, until `shared.done`, in 50 ms
// slices that also watch `cancel`; false after `timeoutMs` or a set cancel
// flag.
bool waitDone(SharedBase& shared, std::unique_lock<std::mutex>& lock, const std::atomic<bool>* cancel,
              int timeoutMs);

}  // namespace handoff

// Runs `work` (no arguments, result R) on the GUI thread and returns its
// value; empty when no answer came: no application object, the call could not
// be queued, `timeoutMs` passed, or `*cancel` was set. An exception of the
// work is thrown again here. Called on the GUI thread itself, the work runs
// at once. Any thread.
template <class F> auto runOnGui(F work, const std::atomic<bool>* cancel, int timeoutMs)
    -> std::optional<std::invoke_result_t<F&>>
{
    using R = std::invoke_result_t<F&>;
    switch (handoff::caller()) {
    case handoff::Caller::NoApp:
        return std::nullopt;
    case handoff::Caller::GuiThread:
        return std::optional<R>(work());
    case handoff::Caller::OtherThread:
        break;
    }
    auto shared = std::make_shared<handoff::Shared<R>>();
    const bool posted = handoff::post([shared, work = std::move(work)]() mutable {
        std::optional<R> value;
        std::exception_ptr error;
        try {
            value.emplace(work());
        } catch (...) {
            error = std::current_exception();
        }
        {
            std::lock_guard lock(shared->mutex);
            shared->result = std::move(value);
            shared->error = error;
            shared->done = true;
        }
        shared->condition.notify_all();
    });
    if (!posted)
        return std::nullopt;
    std::unique_lock lock(shared->mutex);
    if (!handoff::waitDone(*shared, lock, cancel, timeoutMs))
        return std::nullopt;
    if (shared->error)
        std::rethrow_exception(shared->error);
    return std::move(shared->result);
}

}  // namespace kvn::net
