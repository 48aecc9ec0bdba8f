// Probes of the frame pipeline for test scripts: how evenly the engine
// ticks on the GUI thread and the render thread renders (with the frame
// numbers it skips or repeats), how long a synchronous read-back of the
// programme takes, pictures an input never showed, and two disturbances (a
// one-shot render stall and a busy GUI thread).
#include "harness/test_api.h"

#include "engine/engine.h"
#include "engine/engine_devices.h"
#include "engine/running_sources.h"
#include "harness/harness_hooks.h"
#include "model/store.h"
#include "render/compositor.h"
#include "render/render_graph.h"
#include "sources/source.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QStringList>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <fstream>
#include <utility>
#include <string>
#include <sys/syscall.h>
#include <unistd.h>

namespace kvn {

namespace {

constexpr std::size_t kMaxGapEntries = 100'000;  // the render-gap log keeps the newest
constexpr auto kFrameWait = std::chrono::milliseconds(500);
constexpr auto kGiveUp = std::chrono::seconds(2);  // without a frame, the rest count as failed
const ViewKind kOutputView{ViewKind::Output, {}, 0, 0, 255};

QString fixed(double value, int decimals) { return QString::number(value, 'f', decimals); }

double steadyMs()
{
    return double(std::chrono::duration_cast<std::chrono::nanoseconds>(
                      std::chrono::steady_clock::now().time_since_epoch())
                      .count()) /
           1e6;
}

// --- GUI-thread frame gaps ---

QElapsedTimer& gapClock()
{
    static QElapsedTimer clock;
    return clock;
}

QMetaObject::Connection& gapConnection()
{
    static QMetaObject::Connection connection;
    return connection;
}

// The calling thread's time spent runnable but not running (ms), from its
// scheduler statistics; -1 where the kernel keeps none. On a machine with
// more runnable threads than processors a tick can come late although the
// GUI thread did nothing else: that share of a gap is the scheduler's.
// The calling thread's time on a processor and in the run queue so far
// (ms; -1 each when the kernel keeps no scheduler statistics).
std::pair<double, double> schedulerTimesMs()
{
    static const std::string path = "/proc/self/task/" + std::to_string(::syscall(SYS_gettid)) + "/schedstat";
    std::ifstream file(path);
    unsigned long long running = 0, waiting = 0;
    if (!(file >> running >> waiting))
        return {-1, -1};
    return {double(running) / 1e6, double(waiting) / 1e6};
}

// --- Render-thread frame gaps ---

struct RenderGapLog {
    std::mutex mutex;
    bool recording = false;
    std::atomic<double> start{0};
    std::deque<double> times;
    std::deque<std::int64_t> numbers;
};

RenderGapLog& gapLog()
{
    static RenderGapLog log;
    return log;
}

// --- Synchronous capture timing ---

struct FrameSignal {
    std::mutex mutex;
    std::condition_variable wake;
    std::uint64_t frames = 0;
};

// Guards the registration against the hook, so that no hook call touches a
// signal after its probe has returned.
std::mutex& signalMutex()
{
    static std::mutex mutex;
    return mutex;
}

FrameSignal*& registeredSignal()
{
    static FrameSignal* signal = nullptr;
    return signal;
}

void onCaptureFrame(std::int64_t, double)
{
    std::lock_guard guard(signalMutex());
    if (FrameSignal* signal = registeredSignal()) {
        {
            std::lock_guard lock(signal->mutex);
            ++signal->frames;
        }
        signal->wake.notify_one();
    }
}

void onRenderFrame(std::int64_t frame, double)
{
    RenderGapLog& log = gapLog();
    std::lock_guard lock(log.mutex);
    if (!log.recording)
        return;
    log.times.push_back(steadyMs());
    log.numbers.push_back(frame);
    if (log.times.size() > kMaxGapEntries) {
        log.times.pop_front();
        log.numbers.pop_front();
    }
}

}  // namespace

double TestApi::rendererDropped(const QString& key)
{
    const QStringList parts = rendererDroppedParts(key).split(QLatin1Char(' '));
    return parts.value(0).toDouble() + parts.value(1).toDouble();
}

QString TestApi::rendererDroppedParts(const QString& key)
{
    const std::string k = key.toStdString();
    Compositor* c = engine_.devices().compositor();
    const std::int64_t dropped = c ? std::max<std::int64_t>(c->droppedFrames(k), 0) : 0;
    Source* source = engine_.sources().sourceFor(k);
    const std::int64_t own = source ? std::max<std::int64_t>(source->rendererDropped(), 0) : 0;
    return QStringLiteral("%1 %2").arg(dropped).arg(own);
}

double TestApi::frameQueueSavable(const QString& key)
{
    Compositor* c = engine_.devices().compositor();
    return c ? double(std::max<std::int64_t>(c->timingDrops(key.toStdString()), 0)) : 0.0;
}

void TestApi::frameGapsStart()
{
    QObject::disconnect(gapConnection());
    frameTimes_.clear();
    frameWaits_.clear();
    frameRuns_.clear();
    gapClock().restart();
    gapConnection() = connect(&engine_, &Engine::frameRendered, this, [this] {
        frameTimes_.push_back(double(gapClock().nsecsElapsed()) / 1e6);
        const auto [running, waiting] = schedulerTimesMs();
        frameRuns_.push_back(running);
        frameWaits_.push_back(waiting);
    });
}

QString TestApi::frameGapsOwn()
{
    std::vector<double> gaps, waits;
    double ran = 0;  // the most the GUI thread ran in one gap
    for (std::size_t i = 1; i < frameTimes_.size(); ++i) {
        gaps.push_back(frameTimes_[i] - frameTimes_[i - 1]);
        waits.push_back(frameWaits_[i] >= 0 && frameWaits_[i - 1] >= 0 ? frameWaits_[i] - frameWaits_[i - 1] : 0);
        if (frameRuns_[i] >= 0 && frameRuns_[i - 1] >= 0)
            ran = std::max(ran, frameRuns_[i] - frameRuns_[i - 1]);
    }
    std::vector<double> sorted = gaps;
    std::nth_element(sorted.begin(), sorted.begin() + sorted.size() / 2, sorted.end());
    const double usual = sorted.empty() ? 0 : sorted[sorted.size() / 2];
    double largest = 0, waited = 0, own = 0;
    for (std::size_t i = 0; i < gaps.size(); ++i) {
        // A late tick is followed by a quick one: a gap counts at least as
        // the usual one (or itself, when shorter), whatever it waited.
        const double mine = std::max(gaps[i] - waits[i], std::min(gaps[i], usual));
        own += mine;
        if (mine > largest) {
            largest = mine;
            waited = waits[i];
        }
    }
    return QStringLiteral("%1,%2,%3,%4,%5")
        .arg(fixed(largest, 1))
        .arg(frameTimes_.size())
        .arg(fixed(waited, 1))
        .arg(fixed(own, 1))
        .arg(fixed(ran, 1));
}

QString TestApi::frameGaps()
{
    double largest = 0;
    for (std::size_t i = 1; i < frameTimes_.size(); ++i)
        largest = std::max(largest, frameTimes_[i] - frameTimes_[i - 1]);
    return QStringLiteral("%1,%2").arg(fixed(largest, 1)).arg(frameTimes_.size());
}

QString TestApi::frameGapsList(double minMs)
{
    QStringList items;
    for (std::size_t i = 1; i < frameTimes_.size(); ++i) {
        const double gap = frameTimes_[i] - frameTimes_[i - 1];
        if (gap > minMs)
            items.append(fixed(frameTimes_[i] / 1000, 2) + QLatin1Char('+') + fixed(gap, 0));
    }
    return items.join(QLatin1Char(' '));
}

void TestApi::renderGapsStart()
{
    static std::once_flag hooked;
    if (Compositor* c = engine_.devices().compositor())
        std::call_once(hooked, [c] { c->addFrameHook(&onRenderFrame); });
    RenderGapLog& log = gapLog();
    std::lock_guard lock(log.mutex);
    log.times.clear();
    log.numbers.clear();
    log.recording = true;
    log.start = steadyMs();
}

QString TestApi::renderGaps()
{
    RenderGapLog& log = gapLog();
    double largest = 0;
    std::size_t entries = 0;
    {
        std::lock_guard lock(log.mutex);
        for (std::size_t i = 1; i < log.times.size(); ++i)
            largest = std::max(largest, log.times[i] - log.times[i - 1]);
        entries = log.times.size();
    }
    Compositor* c = engine_.devices().compositor();
    const std::int64_t reRenders = c ? c->flywheelFrames() : 0;
    const std::int64_t screenFrames = 0;  // no full-screen output screens present frames of their own here
    return QStringLiteral("%1,%2,%3,%4").arg(fixed(largest, 1)).arg(entries).arg(reRenders).arg(screenFrames);
}

QString TestApi::renderGapsList(double minMs)
{
    RenderGapLog& log = gapLog();
    std::lock_guard lock(log.mutex);
    QStringList items;
    for (std::size_t i = 1; i < log.times.size(); ++i) {
        const double gap = log.times[i] - log.times[i - 1];
        const std::int64_t jump = log.numbers[i] - log.numbers[i - 1] - 1;
        if (gap <= minMs && jump == 0)
            continue;
        QString item = fixed((log.times[i] - log.start) / 1000, 2) + QLatin1Char('+') + fixed(gap, 0);
        if (jump != 0)
            item += QLatin1Char('/') + QString::number(jump);
        items.append(item);
    }
    return items.join(QLatin1Char(' '));
}

double TestApi::renderClock() { return steadyMs() - gapLog().start; }

QString TestApi::captureNowStats(int frames, int w, int h)
{
    Compositor* c = engine_.devices().compositor();
    if (frames <= 0 || !c)
        return QStringLiteral("%1,%2,0.0,0.0").arg(0).arg(std::max(frames, 0));
    w = std::clamp(w, 2, 8192);
    h = std::clamp(h, 2, 8192);
    static std::once_flag hooked;
    std::call_once(hooked, [c] { c->addFrameHook(&onCaptureFrame); });

    FrameSignal signal;
    {
        std::lock_guard guard(signalMutex());
        registeredSignal() = &signal;
    }
    int ok = 0;
    int failed = 0;
    std::vector<double> durations;
    std::atomic<bool> done{false};
    std::thread worker([&] {
        std::uint64_t seen = 0;
        auto lastFrame = std::chrono::steady_clock::now();
        std::vector<std::uint8_t> buffer;
        while (ok + failed < frames) {
            std::unique_lock lock(signal.mutex);
            if (!signal.wake.wait_for(lock, kFrameWait, [&] { return signal.frames > seen; })) {
                lock.unlock();
                if (std::chrono::steady_clock::now() - lastFrame >= kGiveUp)
                    failed = frames - ok;  // no frame for too long: the rest fail
                continue;
            }
            seen = signal.frames;
            lock.unlock();
            lastFrame = std::chrono::steady_clock::now();
            const auto begin = std::chrono::steady_clock::now();
            const bool read = c->grabCapture("harness-capturenow", kOutputView, w, h, CaptureFormat::Uyvy, buffer);
            const auto end = std::chrono::steady_clock::now();
            if (read && !buffer.empty()) {
                ++ok;
                durations.push_back(double(std::chrono::duration_cast<std::chrono::nanoseconds>(end - begin).count()) /
                                    1e6);
            } else {
                ++failed;
            }
            buffer.clear();
        }
        done = true;
    });
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done)
            loop.quit();
    });
    poll.start(20);
    if (!done)
        loop.exec();
    worker.join();
    {
        std::lock_guard guard(signalMutex());
        registeredSignal() = nullptr;
    }
    c->dropCapture("harness-capturenow");
    std::sort(durations.begin(), durations.end());
    const double median = durations.empty() ? 0.0 : durations[durations.size() / 2];
    const double largest = durations.empty() ? 0.0 : durations.back();
    // Three decimals: a read-back of a frame already captured takes microseconds.
    return QStringLiteral("%1,%2,%3,%4").arg(ok).arg(failed).arg(fixed(median, 3), fixed(largest, 3));
}

QString TestApi::renderLog(double seconds)
{
    Compositor* c = engine_.devices().compositor();
    return c ? QString::fromStdString(renderGraphFrameJson(*c, seconds)) : QStringLiteral("[]");
}

void TestApi::stallRender(int ms)
{
    if (Compositor* c = engine_.devices().compositor())
        c->stallRender(std::clamp(ms, 0, 10'000));
}

void TestApi::blockGui(int ms) { harness::holdGuiThread(ms); }

double TestApi::fps() { return engine_.store().state.fps; }

int TestApi::outputDropped() { return engine_.store().state.droppedFrames; }

}  // namespace kvn
