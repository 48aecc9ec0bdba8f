/*
 * Runs deck jobs on threads of their own and bounds how long quitting waits for them. A job marks
 * itself finished as it ends and a later startDeckJob joins it; endDeckJobs kills the registered
 * converters, waits, and detaches what is left.
 */
#include "sources/presentation/deck_jobs.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <list>
#include <mutex>
#include <set>
#include <thread>

namespace kvn {

namespace {

struct Jobs {
    std::mutex mutex;
    std::condition_variable ended;
    std::list<std::thread> threads;
    std::set<std::thread::id> finished;
    std::set<long long> converters;
    int running = 0;
    std::atomic<bool> quitting{false};

    // Joins the threads that have finished (under mutex).
    void reapFinished()
    {
        for (auto it = threads.begin(); it != threads.end();) {
            if (finished.erase(it->get_id())) {
                // Cannot deadlock although the mutex is held: a thread enters finished as its last
                // act under that mutex and does not take it again.
                it->join();
                it = threads.erase(it);
            } else {
                ++it;
            }
        }
    }
};

// Never destroyed: job threads still running at exit must find it.
Jobs& jobs()
{
    static Jobs* all = new Jobs;
    return *all;
}

}  // namespace

void startDeckJob(std::function<void()> job)
{
    Jobs& j = jobs();
    std::lock_guard lock(j.mutex);
    j.reapFinished();
    ++j.running;
    j.threads.emplace_back([job = std::move(job)] {
        job();
        Jobs& all = jobs();
        std::lock_guard done(all.mutex);
        all.finished.insert(std::this_thread::get_id());
        --all.running;
        all.ended.notify_all();
    });
}

void addConverterProcess(long long pid)
{
    Jobs& j = jobs();
    std::lock_guard lock(j.mutex);
    j.converters.insert(pid);
    if (j.quitting)
        ::kill(pid_t(-pid), SIGKILL);  // started while quitting began
}

void removeConverterProcess(long long pid)
{
    Jobs& j = jobs();
    std::lock_guard lock(j.mutex);
    j.converters.erase(pid);
}

bool deckJobsQuitting() { return jobs().quitting; }

void endDeckJobs(int boundMs)
{
    Jobs& j = jobs();
    std::unique_lock lock(j.mutex);
    // Set under the mutex, so no converter slips through: it is either registered already and
    // killed below, or registers later and is killed by addConverterProcess.
    j.quitting = true;
    for (long long pid : j.converters)
        if (pid > 0)
            ::kill(pid_t(-pid), SIGKILL);
    j.ended.wait_for(lock, std::chrono::milliseconds(boundMs), [&] { return j.running == 0; });
    j.reapFinished();
    // Destroying a std::thread that is still joinable would end the program.
    for (std::thread& t : j.threads)
        t.detach();
    j.threads.clear();
}

int runningDeckJobs()
{
    Jobs& j = jobs();
    std::lock_guard lock(j.mutex);
    return j.running;
}

}  // namespace kvn
