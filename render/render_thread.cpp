// The render thread: starting and stopping it, handing plans over, genlock
// pictures and work run on the thread for other threads.
#include "render/compositor_impl.h"
#include "render/gpu.h"
#include "render/render_clock.h"
#include "render/render_switches.h"
#include "render/screens.h"

#include "platform/thread_qos.h"

#include <QThread>
#include <cstdlib>
#include <cstring>

namespace kvn {

namespace {

// A null value, meaning the variable is unset, counts as different, so each switch built on this
// is on by default. Only the exact text turns one off: "0" does, "00" or "false" does not.
bool notExactly(const char* value, const char* text) { return !value || std::strcmp(value, text) != 0; }

}  // namespace

bool renderThreadSwitch(const char* value) { return notExactly(value, "0"); }
bool timeCriticalSwitch(const char* value) { return notExactly(value, "abovenormal"); }
bool glPollSwitch(const char* value) { return notExactly(value, "0"); }

bool renderTraceOn()
{
    // A function-local static is initialised once even when threads race here, so changing the
    // variable later has no effect.
    static const bool on = std::getenv("KVN_RENDER_TRACE") != nullptr;
    return on;
}

bool glPollingOn()
{
    static const bool on = glPollSwitch(std::getenv("KVN_GL_POLL"));
    return on;
}

bool Compositor::renderThreadWanted(const Gpu& gpu)
{
    // A device that needs its own thread gets one even with KVN_RENDER_THREAD=0.
    return gpu.needsOwnThread() || renderThreadSwitch(std::getenv("KVN_RENDER_THREAD"));
}

bool Compositor::renderThreadRunning() const
{
    std::lock_guard lock(impl_->planMutex);
    return impl_->running;
}

void Compositor::startRenderThread()
{
    {
        std::lock_guard lock(impl_->planMutex);
        if (impl_->running)
            return;
        // Set before the thread exists: a second start returns early, and plans or tasks that
        // arrive meanwhile are queued. The loop checks its queues before it sleeps, so it finds
        // them without a wake-up.
        impl_->running = true;
        impl_->stop = false;
    }
    // A hands the render thread's Qt thread object over, B the go-ahead back.
    std::promise<QThread*> handOverA;
    std::promise<int> handOverB;
    std::future<QThread*> renderQThread = handOverA.get_future();
    impl_->thread = std::thread(&Impl::renderThreadMain, impl_.get(), QThread::currentThread(), &handOverA,
                                handOverB.get_future());
    QThread* renderThread = renderQThread.get();
    // The render thread is held at go.get() during this move and makes the device current only
    // afterwards.
    if (Gpu* gpu = Gpu::instance())
        gpu->moveToThread(renderThread);
    handOverB.set_value(1);
}

// Render thread.
void Compositor::Impl::renderThreadMain(QThread* caller, std::promise<QThread*>* threadOut, std::future<int> go)
{
    setThreadQos(ThreadWorker);
    if (timeCriticalSwitch(std::getenv("KVN_RENDER_PRIORITY")))
        setThreadQos(ThreadTimeCritical);
    // Stored before any queued work can run, so runLater and runTask recognise calls made from
    // this thread.
    renderThreadId.store(std::this_thread::get_id());
    threadOut->set_value(QThread::currentThread());
    go.get();
    Gpu* gpu = Gpu::instance();
    if (gpu)
        gpu->makeCurrent();
    // The software rasteriser's workers (Mesa's llvmpipe) draw this thread's
    // frames: they share its class, or a busy machine's other work (and the
    // decoders above them) would starve every frame.
    setThreadsQosNamed("llvmpipe", timeCriticalSwitch(std::getenv("KVN_RENDER_PRIORITY")) ? ThreadTimeCritical
                                                                                          : ThreadWorker);
    // Beside the GUI thread, which meanwhile opens the windows and the API:
    // the first plan waits for it here.
    renderer.warmProgramsOnce();
    renderLoop();
    // The thread's last step, so that once join returns the device is back with the thread that
    // started it.
    if (gpu)
        gpu->moveToThread(caller);
}

void Compositor::stopRenderThread()
{
    Impl& d = *impl_;
    // Screens are removed first, while the loop still runs and can serve work queued for it.
    if (screens_)
        for (const int index : screens_->indexes())
            removeScreen(index);
    {
        std::lock_guard lock(d.planMutex);
        if (!d.running)
            return;
        d.stop = true;
    }
    d.wake.notify_all();
    d.thread.join();
    d.renderThreadId.store(std::thread::id());
    // Work queued while the loop ended runs here, on the thread that owns the
    // device again, so that no caller of runSync is left waiting; from now on
    // runSync runs its work directly.
    std::vector<std::function<void()>> orphans;
    std::optional<std::pair<int, int>> size;
    {
        // The queues are emptied and `running` cleared under one lock. Work queued before this
        // point lands in `orphans`, and work after it runs directly, so none falls between.
        std::lock_guard lock(d.planMutex);
        size = std::exchange(d.pendingSize, std::nullopt);
        orphans.swap(d.tasks);
        orphans.insert(orphans.end(), d.afterPlanTasks.begin(), d.afterPlanTasks.end());
        d.afterPlanTasks.clear();
        // A plan not yet drawn is dropped; the reads that waited for it run without it.
        d.pendingPlan.reset();
        d.running = false;
        d.stop = false;
    }
    if (size)
        d.renderer.applyOutputSize(size->first, size->second);
    // Run with planMutex released, because a task may call submit or runLater, which lock it.
    for (const auto& task : orphans)
        task();
}

// With a render thread, the plan replaces one still pending, so only the newest is drawn. Without
// one, the frame is rendered here before the call returns.
void Compositor::submit(RenderPlan plan)
{
    Impl& d = *impl_;
    const std::int64_t submitted = d.clock.now();
    plan.submitTime = std::chrono::steady_clock::time_point(std::chrono::nanoseconds(submitted));
    {
        std::unique_lock lock(d.planMutex);
        if (d.running) {
            // Zero makes the loop number the frame when it takes the plan, so replaced plans use
            // up no number.
            plan.frameSequence = 0;
            d.pendingPlan = std::move(plan);
            lock.unlock();
            d.wake.notify_one();
            return;
        }
    }
    plan.frameSequence = std::uint64_t(d.nextFrameNumber());
    d.finishFrame(plan, FramePacing::Clock, submitted, FrameInline, -1);
    d.tickFrames.fetch_add(1);
}

void Compositor::setGenlock(bool on)
{
    std::lock_guard lock(impl_->planMutex);
    if (!impl_->running || impl_->genlockMode.load() == on)
        return;
    impl_->genlockMode.store(on);
    impl_->genlockPicturePending = false;
}

bool Compositor::genlockMode() const { return impl_->genlockMode.load(); }

void Compositor::genlockPicture()
{
    Impl& d = *impl_;
    if (!d.genlockMode.load())
        return;
    {
        std::lock_guard lock(d.planMutex);
        // A flag, not a count: two pictures arriving before the loop wakes lead to one frame.
        d.genlockPicturePending = true;
        // A ring of the last eight arrival times. The ninth picture finds genlockCount at 8 and
        // overwrites slot 0; after the increment the loop reads the newest at (9 - 1) % 8 = 0.
        d.genlockTimes[std::size_t(d.genlockCount % 8)] = d.clock.now();
        ++d.genlockCount;
    }
    d.wake.notify_one();
}

double Compositor::msSinceGenlockPicture()
{
    const std::int64_t last = impl_->lastGenlockFrame.load();
    // Counts from the last frame drawn for a genlock picture, not from a picture's arrival, so
    // skipped pictures do not reset it. Before the first such frame it reports 1e9 ms.
    return last == 0 ? 1e9 : double(impl_->clock.now() - last) / 1e6;
}

void Compositor::runSync(const std::function<void()>& fn) { runTask(fn, false); }

void Compositor::runAfterNewestPlan(const std::function<void()>& fn) { runTask(fn, true); }

void Compositor::runLater(std::function<void()> fn, Turn turn)
{
    Impl& d = *impl_;
    {
        std::unique_lock lock(d.planMutex);
        // Queued work would have no loop to run it, or would wait behind the current turn, so it
        // runs at once. The lock is released first because `fn` may take it again.
        if (!d.running || std::this_thread::get_id() == d.renderThreadId.load()) {
            lock.unlock();
            fn();
            return;
        }
        if (turn == Turn::AfterNewestPlan && d.pendingPlan)
            d.afterPlanTasks.push_back(std::move(fn));
        else
            d.tasks.push_back(std::move(fn));
    }
    d.wake.notify_one();
}

void Compositor::runTask(const std::function<void()>& fn, bool afterPendingPlan)
{
    Impl& d = *impl_;
    std::mutex doneMutex;
    std::condition_variable doneCond;
    bool done = false;
    {
        std::unique_lock lock(d.planMutex);
        // On the render thread, queueing and then waiting would block the very loop that has to
        // run the task.
        if (!d.running || std::this_thread::get_id() == d.renderThreadId.load()) {
            lock.unlock();
            fn();
            return;
        }
        // Capturing locals by reference works because the caller stays blocked below until `done`
        // is set.
        auto task = [&] {
            fn();
            // Held through notify_all, so the waiting caller cannot return and destroy doneCond
            // while it is still being notified.
            std::lock_guard doneLock(doneMutex);
            done = true;
            doneCond.notify_all();
        };
        if (afterPendingPlan && d.pendingPlan)
            d.afterPlanTasks.push_back(std::move(task));
        else
            d.tasks.push_back(std::move(task));
    }
    d.wake.notify_one();
    std::unique_lock doneLock(doneMutex);
    doneCond.wait(doneLock, [&] { return done; });
}

}  // namespace kvn
