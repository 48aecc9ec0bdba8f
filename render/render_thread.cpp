// The render thread: starting and stopping it, handing plans over, genlock
// pictures and work run on the thread for other threads.
#include "render/compositor.h"
#include "render/render_clock.h"
#include "render/render_switches.h"

#include "platform/thread_qos.h"

#include <QThread>
#include <cstdlib>
#include <cstring>

namespace kvn {

namespace {

bool notExactly(const char* value, const char* text) { return !value || std::strcmp(value, text) != 0; }

}  // namespace

bool renderThreadSwitch(const char* value) { return notExactly(value, "0"); }
bool timeCriticalSwitch(const char* value) { return notExactly(value, "abovenormal"); }
bool glPollSwitch(const char* value) { return notExactly(value, "0"); }

bool renderTraceOn()
{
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
    return gpu.needsOwnThread() || renderThreadSwitch(std::getenv("KVN_RENDER_THREAD"));
}

bool Compositor::renderThreadRunning() const
{
    std::lock_guard lock(planMutex_);
    return running_;
}

void Compositor::startRenderThread()
{
    {
        std::lock_guard lock(planMutex_);
        if (running_)
            return;
        running_ = true;
        stop_ = false;
    }
    // A hands the render thread's Qt thread object over, B the go-ahead back.
    std::promise<QThread*> handOverA;
    std::promise<int> handOverB;
    std::future<QThread*> renderQThread = handOverA.get_future();
    thread_ = std::thread(&Compositor::renderThreadMain, this, QThread::currentThread(), &handOverA,
                          handOverB.get_future());
    QThread* renderThread = renderQThread.get();
    if (Gpu* gpu = Gpu::instance())
        gpu->moveToThread(renderThread);
    handOverB.set_value(1);
}

// Render thread.
void Compositor::renderThreadMain(QThread* caller, std::promise<QThread*>* threadOut, std::future<int> go)
{
    setThreadQos(ThreadWorker);
    if (timeCriticalSwitch(std::getenv("KVN_RENDER_PRIORITY")))
        setThreadQos(ThreadTimeCritical);
    renderThreadId_.store(std::this_thread::get_id());
    threadOut->set_value(QThread::currentThread());
    go.get();
    Gpu* gpu = Gpu::instance();
    if (gpu)
        gpu->makeCurrent();
    renderLoop();
    if (gpu)
        gpu->moveToThread(caller);
}

void Compositor::stopRenderThread()
{
    {
        std::lock_guard lock(planMutex_);
        if (!running_)
            return;
        stop_ = true;
    }
    wake_.notify_all();
    thread_.join();
    renderThreadId_.store(std::thread::id());
    // Work queued while the loop ended runs here, on the thread that owns the
    // device again, so that no caller of runSync is left waiting; from now on
    // runSync runs its work directly.
    std::vector<std::function<void()>> orphans;
    {
        std::lock_guard lock(planMutex_);
        orphans.swap(tasks_);
        pendingPlan_.reset();
        running_ = false;
        stop_ = false;
    }
    for (const auto& task : orphans)
        task();
}

void Compositor::submit(RenderPlan plan)
{
    const std::int64_t submitted = clock_.now();
    plan.submitTime = std::chrono::steady_clock::time_point(std::chrono::nanoseconds(submitted));
    {
        std::unique_lock lock(planMutex_);
        if (running_) {
            plan.frameSequence = 0;
            pendingPlan_ = std::move(plan);
            lock.unlock();
            wake_.notify_one();
            return;
        }
    }
    plan.frameSequence = std::uint64_t(frameCounter_.fetch_add(1) + 1);
    finishFrame(plan, submitted, FrameInline, -1);
}

void Compositor::setGenlock(bool on)
{
    std::lock_guard lock(planMutex_);
    if (!running_ || genlockMode_.load() == on)
        return;
    genlockMode_.store(on);
    genlockPicturePending_ = false;
}

void Compositor::genlockPicture()
{
    if (!genlockMode_.load())
        return;
    {
        std::lock_guard lock(planMutex_);
        genlockPicturePending_ = true;
        genlockTimes_[std::size_t(genlockCount_ % 8)] = clock_.now();
        ++genlockCount_;
    }
    wake_.notify_one();
}

double Compositor::msSinceGenlockPicture()
{
    const std::int64_t last = lastGenlockFrame_.load();
    return last == 0 ? 1e9 : double(clock_.now() - last) / 1e6;
}

void Compositor::runSync(const std::function<void()>& fn)
{
    std::mutex doneMutex;
    std::condition_variable doneCond;
    bool done = false;
    {
        std::unique_lock lock(planMutex_);
        if (!running_ || std::this_thread::get_id() == renderThreadId_.load()) {
            lock.unlock();
            fn();
            return;
        }
        tasks_.push_back([&] {
            fn();
            std::lock_guard doneLock(doneMutex);
            done = true;
            doneCond.notify_all();
        });
    }
    wake_.notify_one();
    std::unique_lock doneLock(doneMutex);
    doneCond.wait(doneLock, [&] { return done; });
}

}  // namespace kvn
