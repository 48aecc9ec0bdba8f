// The self-test's background runs: each on a thread this unit owns, so that
// quitting cancels and joins them instead of leaving a detached thread to
// post into an application that is going away.
#include "audio/loudness_self_test.h"
#include "production/insight/loudness.h"

#include <cstdio>
#include <list>
#include <memory>
#include <mutex>
#include <thread>

namespace kvn::insight {

namespace {

struct Run {
    std::thread thread;
    std::atomic<bool> finished{false};
};

// The mutex guards the list, and the one cancel flag is shared by all runs, so cancelling stops
// every run and not a chosen one.
struct Runs {
    std::mutex mutex;
    std::list<Run> running;
    std::atomic<bool> cancel{false};

    // Joins the runs that have ended; under `mutex`.
    void reap()
    {
        for (auto it = running.begin(); it != running.end();) {
            if (it->finished.load()) {
                it->thread.join();
                it = running.erase(it);
            } else {
                ++it;
            }
        }
    }
};

Runs& runs()
{
    static Runs instance;
    return instance;
}

}  // namespace

void startSelfTest(std::function<void(std::vector<loud::SelfTestCase>)> done)
{
    Runs& r = runs();
    std::lock_guard lock(r.mutex);
    r.reap();
    r.cancel = false;
    // The thread keeps a reference to its entry, which holds because a std::list leaves the other
    // entries in place when one is added or erased.
    Run& run = r.running.emplace_back();
    try {
        run.thread = std::thread([&run, &r, done = std::move(done)]() mutable {
            loud::selfTestWorker(std::move(done), &r.cancel);
            // Set last, when the worker has returned, so that reap joins a thread with nothing
            // left to do and hardly waits.
            run.finished = true;
        });
    } catch (...) {
        // This entry has no thread; left in the list, it would make the join in stopSelfTests
        // throw.
        r.running.pop_back();
        throw;
    }
}

void stopSelfTests()
{
    Runs& r = runs();
    std::lock_guard lock(r.mutex);
    // The lock is held until the last join, so a startSelfTest cannot clear the flag while a run
    // has yet to see it. The runs themselves do not take this mutex, or the joins would wait
    // forever.
    r.cancel = true;
    for (Run& run : r.running)
        run.thread.join();
    r.running.clear();
}

std::string selfTestReport(const std::vector<loud::SelfTestCase>& cases)
{
    std::string report;
    char line[512];
    int passed = 0;
    for (const loud::SelfTestCase& c : cases) {
        passed += c.pass ? 1 : 0;
        std::snprintf(line, sizeof line,
                      "[loudness-selftest] %s  %-58s expected %8.3f  measured %8.3f %s (-%.1f/+%.1f)\n",
                      c.pass ? "PASS" : "FAIL", c.name.c_str(), c.expected, c.measured, c.unit.c_str(), c.tolMinus,
                      c.tolPlus);
        report += line;
    }
    std::snprintf(line, sizeof line, "[loudness-selftest] %d/%d passed\n", passed, int(cases.size()));
    return report + line;
}

void printSelfTest(const std::vector<loud::SelfTestCase>& cases)
{
    std::fputs(selfTestReport(cases).c_str(), stdout);
    std::fflush(stdout);
}

}  // namespace kvn::insight
