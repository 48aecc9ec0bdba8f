// Work handed from server threads to the GUI thread with a bounded wait.
#include "model/api_error.h"
#include "model/function_call.h"
#include "remote/api_backend.h"
#include "remote/api_function.h"
#include "remote/gui_handoff.h"

#include <QCoreApplication>
#include <QThread>
#include <gtest/gtest.h>
#include <thread>

namespace kvn::net {
namespace {

// The tests drive runOnGui, and runApiFunctionOnGui with it, using the test's own thread as the
// GUI thread. Handed-over work runs only when that thread processes events, so a test chooses the
// outcome: serveUntil keeps events flowing until a worker sets its flag, while joining the worker
// first starves the queue and makes the wait run out. A wait that ends unanswered gives nullopt,
// or a 503 reply for an API call, yet the work stays queued and runs at the next processEvents.
constexpr int kLongWaitMs = 60000;  // never reached when the test passes

// Runs the GUI thread's event loop until `done` is set.
void serveUntil(const std::atomic<bool>& done)
{
    while (!done)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

TEST(GuiHandoff, OnTheGuiThreadTheWorkRunsAtOnce)
{
    // With a limit of 0 a queued call would have no time to be answered, so getting 7 shows that
    // the work ran directly.
    EXPECT_EQ(runOnGui([] { return 7; }, nullptr, 0), 7);
    EXPECT_THROW(runOnGui([]() -> int { throw ApiError("no"); }, nullptr, kLongWaitMs), ApiError);
}

TEST(GuiHandoff, WorkerGetsTheValueTheExceptionOrAnEmptyText)
{
    std::atomic<bool> done{false};
    std::optional<std::string> value, empty;
    std::string error;
    std::thread worker([&] {
        value = runOnGui(
            [] {
                const bool gui = QCoreApplication::instance()->thread() == QThread::currentThread();
                return std::string(gui ? "on gui" : "on worker");
            },
            nullptr, kLongWaitMs);
        empty = runOnGui([] { return std::string(); }, nullptr, kLongWaitMs);
        try {
            runOnGui([]() -> int { throw std::runtime_error("boom"); }, nullptr, kLongWaitMs);
        } catch (const std::runtime_error& e) {
            error = e.what();
        }
        // Set only after the last call: once serveUntil returns, nobody would serve a further one.
        done = true;
    });
    serveUntil(done);
    worker.join();
    EXPECT_EQ(value, "on gui");
    EXPECT_EQ(empty, "");  // an empty text is an answer, not "Busy"
    EXPECT_EQ(error, "boom");
}

TEST(GuiHandoff, ManyWorkersEachGetTheirOwnResult)
{
    constexpr int kWorkers = 8;
    std::atomic<int> finished{0};
    std::atomic<bool> done{false};
    std::vector<std::optional<int>> results(kWorkers);
    std::vector<std::thread> workers;
    for (int i = 0; i < kWorkers; ++i) {
        workers.emplace_back([&, i] {
            results[i] = runOnGui([i] { return i * 10; }, nullptr, kLongWaitMs);
            // The increment yields the new count, so exactly one worker sees 8 and ends the loop,
            // after all results are stored.
            if (++finished == kWorkers)
                done = true;
        });
    }
    serveUntil(done);
    for (std::thread& t : workers)
        t.join();
    for (int i = 0; i < kWorkers; ++i)
        EXPECT_EQ(results[i], i * 10);
}

TEST(GuiHandoff, NoAnswerInTimeLeavesTheWorkQueuedToRunOnce)
{
    int runs = 0;
    // Starts as 1 so that the nullopt expected below can only come from the call. The plain int
    // above needs no lock, because the work that changes it runs in this thread's processEvents.
    std::optional<int> result = 1;
    // The GUI thread is busy (joining) and serves no events meanwhile.
    std::thread worker([&] { result = runOnGui([&runs] { return ++runs; }, nullptr, 60); });
    worker.join();
    EXPECT_EQ(result, std::nullopt);
    EXPECT_EQ(runs, 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(runs, 1);
    QCoreApplication::processEvents();
    EXPECT_EQ(runs, 1);
}

TEST(GuiHandoff, CancelFlagEndsTheWait)
{
    std::atomic<bool> cancel{false};
    std::atomic<bool> waiting{false};
    int runs = 0;
    std::optional<int> result = 1;
    std::thread worker([&] {
        waiting = true;
        result = runOnGui([&runs] { return ++runs; }, &cancel, kLongWaitMs);
    });
    // The flag is raised just before the call, so cancel may arrive before the wait or during it.
    // Either way the work must have been queued, since it runs once afterwards.
    while (!waiting)
        std::this_thread::yield();
    cancel = true;
    worker.join();
    EXPECT_EQ(result, std::nullopt);
    QCoreApplication::processEvents();
    EXPECT_EQ(runs, 1);
}

TEST(GuiHandoff, NetworkFunctionCallAnswersBusyAndStillRuns)
{
    std::vector<FunctionCall> calls;
    ApiBackend backend;
    // Returning an empty text here leads to the 200 reply with the success sentence checked at the
    // end.
    backend.execute = [&](const FunctionCall& call, const Caller&) {
        calls.push_back(call);
        return std::string();
    };
    setApiBackend(backend);

    HttpReply busy;
    std::thread worker([&] { busy = runApiFunctionOnGui(makeFunctionCall("Fade", "3"), Caller{.origin = CallOrigin::Http}, nullptr, 60); });
    worker.join();
    EXPECT_EQ(busy, (HttpReply{.status = 503, .contentType = "text/plain; charset=utf-8", .body = "Busy"}));
    EXPECT_TRUE(calls.empty());
    QCoreApplication::processEvents();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0], makeFunctionCall("Fade", "3"));

    std::atomic<bool> done{false};
    HttpReply ok;
    std::thread second([&] {
        ok = runApiFunctionOnGui(makeFunctionCall("Cut"), Caller{.origin = CallOrigin::Http}, nullptr, kLongWaitMs);
        done = true;
    });
    serveUntil(done);
    second.join();
    // The backend's lambda refers to the local vector of calls, so it must be removed before this
    // test returns.
    setApiBackend({});
    EXPECT_EQ(ok.status, 200);
    EXPECT_EQ(ok.body, "Function completed successfully.");
}

}  // namespace
}  // namespace kvn::net
