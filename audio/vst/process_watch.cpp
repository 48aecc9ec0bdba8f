/*
 * Passes blocks of sound to a thread that runs the body, through one pair of sample buffers and
 * two counters. `run` copies a block in, raises `posted` and sleeps until `serve` sets `finished`
 * to the same number or the budget ends. The counters are only compared for equality, so wrapping
 * past 32 bits does no harm. The state byte settles whether `serve` may enter the body or `stop`
 * may join the thread.
 */
#include "audio/vst/process_watch.h"

#include "audio/vst/crash_journal.h"

#include "platform/denormals.h"
#include "platform/futex_wait.h"
#include "platform/thread_qos.h"

#include <algorithm>
#include <cstring>
#include <pthread.h>
#include <sched.h>
#include <unistd.h>

namespace kvn::vst {

namespace {
// The thread's state; `stop` and the thread agree on it by exchange, so a
// thread is never joined while it could still enter a call.
enum : std::uint8_t { kIdle, kBusy, kQuit };
constexpr std::int64_t kStopWaitNs = 20'000'000;  // a call in progress may finish
}  // namespace

// The buffers and `frames` have one user at a time: the thread while `finished` trails `posted`,
// `run` once the two are equal.
struct ProcessWatch::Shared {
    Body body;
    std::atomic<std::uint32_t> posted{0};
    std::atomic<std::uint32_t> finished{0};
    std::atomic<std::uint8_t> state{kIdle};
    std::atomic<bool> quitting{false};  // end after the call under way
    std::atomic<bool> threw{false};
    std::atomic<int> frames{0};
    std::atomic<pid_t> tid{0};
    std::atomic<std::int64_t> callStarted{0};
    alignas(64) float left[kMostFrames];
    alignas(64) float right[kMostFrames];
};

namespace {
// The watch's thread: one block each time `posted` moves on.
void serve(const std::shared_ptr<ProcessWatch::Shared>& shared)
{
    ProcessWatch::Shared& s = *shared;
    flushDenormalsToZero();
    s.tid.store(pid_t(gettid()), std::memory_order_release);
    pthread_setname_np(pthread_self(), "vst-process");
    setThreadQos(ThreadAudio);
    const CrashJournal::ThreadStack stack;  // a crash in the plug-in is still noted
    std::uint32_t done = 0;
    while (!s.quitting.load(std::memory_order_acquire)) {
        const std::uint32_t posted = s.posted.load(std::memory_order_acquire);
        if (posted == done) {
            futexWait(s.posted, done);
            continue;
        }
        // Stored before the state turns busy, so that `answering`, which reads the state first,
        // never pairs this call with the start of an earlier one.
        s.callStarted.store(steadyNowNs(), std::memory_order_relaxed);
        std::uint8_t idle = kIdle;
        // Fails only when `stop` has claimed the thread; the body must not be entered then.
        if (!s.state.compare_exchange_strong(idle, kBusy, std::memory_order_acq_rel))
            return;
        try {
            s.body(s.left, s.right, s.frames.load(std::memory_order_relaxed));
        } catch (...) {
            s.threw.store(true, std::memory_order_relaxed);
        }
        s.state.store(kIdle, std::memory_order_release);
        done = posted;
        // The release makes the samples and `threw` visible to `run` along with the new count.
        s.finished.store(posted, std::memory_order_release);
        futexWake(s.finished);
    }
}
}  // namespace

ProcessWatch::ProcessWatch(Body body, Limits limits) : shared_(std::make_shared<Shared>()), limits_(limits)
{
    shared_->body = std::move(body);
    thread_ = std::thread([shared = shared_] { serve(shared); });
}

ProcessWatch::~ProcessWatch()
{
    if (!stop())
        thread_.detach();  // it keeps `shared_` alive for itself
}

bool ProcessWatch::answering() const
{
    return fault() == Fault::None &&
           !(inCall() && steadyNowNs() - shared_->callStarted.load(std::memory_order_relaxed) > limits_.budgetNs);
}

bool ProcessWatch::inCall() const { return shared_->state.load(std::memory_order_acquire) == kBusy; }

bool ProcessWatch::stop(bool wait)
{
    if (!thread_.joinable())
        return true;
    Shared& s = *shared_;
    s.quitting.store(true, std::memory_order_release);
    const std::int64_t until = steadyNowNs() + (wait ? kStopWaitNs : 0);
    for (;;) {
        std::uint8_t idle = kIdle;
        // On failure `idle` holds the state found: busy means try again until the time is up, quit
        // that the thread was already claimed.
        if (s.state.compare_exchange_strong(idle, kQuit, std::memory_order_acq_rel) || idle == kQuit)
            break;
        if (steadyNowNs() >= until)
            return false;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    s.posted.fetch_add(1, std::memory_order_release);  // a thread about to sleep on it sees the change
    futexWake(s.posted);
    thread_.join();
    return true;
}

void ProcessWatch::demote()
{
    if (const pid_t tid = shared_->tid.load(std::memory_order_acquire)) {
        const sched_param idle{0};
        sched_setscheduler(tid, SCHED_IDLE, &idle);
    }
}

void ProcessWatch::miss(std::int64_t now)
{
    // Keeps the first miss of an unbroken row; an answered block sets it back to 0. With the
    // default limits and a first miss at 10.0 s, one at 10.9 s is still tolerated and one at 11.0
    // s sets the fault.
    if (missingSince_ == 0)
        missingSince_ = now;
    if (now - missingSince_ >= limits_.stoppedAfterNs)
        fault_.store(Fault::StoppedAnswering, std::memory_order_release);
}

ProcessWatch::Outcome ProcessWatch::run(float* left, float* right, int frames)
{
    // 10000 frames go as 4096 and 4096 here and 1808 below, each piece with a budget of its own.
    for (; frames > kMostFrames; left += kMostFrames, right += kMostFrames, frames -= kMostFrames)
        if (const Outcome piece = run(left, right, kMostFrames); piece != Outcome::Answered)
            return piece;
    if (fault_.load(std::memory_order_relaxed) != Fault::None)
        return Outcome::GivenUp;
    Shared& s = *shared_;
    if (s.state.load(std::memory_order_acquire) == kQuit || frames <= 0)
        return Outcome::Dry;
    const auto late = [&](std::int64_t since) {
        miss(since);
        return fault_.load(std::memory_order_relaxed) == Fault::None ? Outcome::Dry : Outcome::GivenUp;
    };
    const std::int64_t now = steadyNowNs();
    std::uint32_t finished = s.finished.load(std::memory_order_acquire);
    // Must come before the copy, as the thread may still be using the buffers.
    if (finished != posted_)
        return late(now);  // still inside an earlier block

    std::memcpy(s.left, left, sizeof(float) * std::size_t(frames));
    std::memcpy(s.right, right, sizeof(float) * std::size_t(frames));
    s.frames.store(frames, std::memory_order_relaxed);
    s.posted.store(++posted_, std::memory_order_release);
    futexWake(s.posted);
    const std::int64_t deadline = now + limits_.budgetNs;
    while ((finished = s.finished.load(std::memory_order_acquire)) != posted_) {
        if (steadyNowNs() >= deadline)
            return late(now);
        // Sleeps only if `finished` still has the value just read, so an answer arriving in
        // between is not slept through.
        futexWaitUntil(s.finished, finished, deadline);
    }
    if (s.threw.load(std::memory_order_relaxed)) {
        fault_.store(Fault::Threw, std::memory_order_release);
        return Outcome::GivenUp;
    }
    std::memcpy(left, s.left, sizeof(float) * std::size_t(frames));
    std::memcpy(right, s.right, sizeof(float) * std::size_t(frames));
    missingSince_ = 0;
    return Outcome::Answered;
}

}  // namespace kvn::vst
