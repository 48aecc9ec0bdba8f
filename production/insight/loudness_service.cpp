#include "production/insight/loudness_service.h"

#include "audio/audio_engine.h"
#include "audio/audio_tap.h"
#include "audio/virtual_cables.h"
#include "engine/engine.h"
#include "engine/engine_devices.h"
#include "model/json.h"
#include "model/store.h"
#include "platform/denormals.h"
#include "production/insight/loudness_config.h"

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <limits>
#include <mutex>
#include <thread>

namespace kvn {

namespace {

constexpr int kChannels = 2;
constexpr double kRate = 48000;
constexpr std::uint64_t kChunkFrames = 4800;  // 100 ms: at most one segment per pass
constexpr auto kIdle = std::chrono::milliseconds(5);
constexpr float kNone = -std::numeric_limits<float>::infinity();

loud::Readings emptyReadings()
{
    constexpr double none = -std::numeric_limits<double>::infinity();
    return {none, none, none, 0, none, none, none, none, none, none, 0};
}

Json rounded(double value, double scale)
{
    if (!std::isfinite(value))
        return nullptr;
    return std::round(value * scale) / scale;
}

}  // namespace

struct LoudnessService::Impl {
    Store& store;
    std::function<AudioTapHost*()> taps;

    // While the thread runs it alone touches the meter, and no lock is held
    // while it measures: the GUI thread's reset and change of source only
    // move `generation` on and show empty readings at once; the thread
    // resets the meter before its next chunk, and what it measured of the
    // chunk in hand is dropped. Both locks are held only for copies and
    // swaps. Order: `mutex`, then `published`.
    mutable std::mutex mutex;  // guards the tap, its host and source
    std::shared_ptr<AudioTap> tap;
    AudioTapHost* tapHost = nullptr;  // the engine `tap` was asked of
    std::string source = "Master";
    std::unique_ptr<loud::Meter> meter;  // the thread's while it runs
    std::uint64_t meterGeneration = 0;   // the generation the meter measures

    mutable std::mutex published;  // guards everything below
    std::uint64_t generation = 0;  // moved on by each reset and change of source
    std::string shownSource = "Master";
    loud::Readings latest = emptyReadings();
    std::vector<loud::HistoryPoint> history;
    std::uint64_t historyHead = 0;
    std::uint64_t historyCount = 0;

    std::thread thread;
    std::atomic<bool> running{false};
    // An idle thread waits here, so a stop wakes it at once and its join
    // waits at most for the chunk in hand (under a millisecond).
    std::mutex idle;
    std::condition_variable wake;
    const std::atomic<bool>* paused = nullptr;

    Impl(Store& s, std::function<AudioTapHost*()> t) : store(s), taps(std::move(t)) {}

    // Tells the thread to end, waking it when idle.
    void end()
    {
        {
            std::lock_guard lock(idle);
            running = false;
        }
        wake.notify_all();
    }

    // Under `mutex`.
    void addTap()
    {
        tapHost = taps ? taps() : nullptr;
        tap = tapHost ? tapHost->addTap(source, kChannels) : nullptr;
        if (tap)
            tap->ring.discardWaiting();
    }
    void removeTap()
    {
        if (tap && tapHost)
            tapHost->removeTap(tap);
        tap.reset();
        tapHost = nullptr;
    }
    // The meter's readings become the shown ones unless a reset or a change
    // of source came since the meter's generation began.
    void publish()
    {
        const loud::Readings now = meter ? meter->readings() : emptyReadings();
        std::lock_guard lock(published);
        if (meterGeneration == generation)
            latest = now;
    }
    // Under `mutex`: a new generation, empty readings and history shown for
    // `source`. The meter starts again before it measures more.
    void restart()
    {
        std::lock_guard lock(published);
        ++generation;
        latest = emptyReadings();
        shownSource = source;
        historyHead = 0;
        historyCount = 0;
    }
    // The meter made to the newest generation (the thread's, or the GUI
    // thread's while no thread runs).
    void catchUp()
    {
        std::uint64_t now = 0;
        {
            std::lock_guard lock(published);
            now = generation;
        }
        if (now != meterGeneration && meter)
            meter->reset();
        meterGeneration = now;
    }
    void record(double momentary, double shortTerm)
    {
        std::lock_guard lock(published);
        if (meterGeneration != generation)
            return;
        history[historyHead] = {float(momentary), float(shortTerm)};
        historyHead = (historyHead + 1) % kHistory;
        historyCount = std::min(historyCount + 1, kHistory);
    }

    void run()
    {
        flushDenormalsToZero();  // the weighting filters' tails
        std::vector<float> buffer(kChunkFrames * kChannels);
        while (running.load()) {
            // The generation first: a tap changed after it is measured, if
            // at all, into a generation that is dropped.
            catchUp();
            std::shared_ptr<AudioTap> reading;
            {
                std::lock_guard lock(mutex);
                reading = tap;
            }
            const std::uint64_t frames = reading ? reading->ring.read(buffer.data(), kChunkFrames) : 0;
            if (frames == 0) {
                std::unique_lock lock(idle);
                wake.wait_for(lock, kIdle, [this] { return !running.load(); });
                continue;
            }
            if (!paused->load() && meter) {
                meter->process(buffer.data(), frames);
                publish();
            }
        }
    }
};

LoudnessService& LoudnessService::instance()
{
    static LoudnessService service(Store::instance(), [] { return Engine::instance().devices().audioEngine(); });
    return service;
}

LoudnessService::LoudnessService(Store& store, std::function<AudioTapHost*()> taps)
    : impl_(std::make_unique<Impl>(store, std::move(taps)))
{
    impl_->paused = &paused;
}

LoudnessService::~LoudnessService()
{
    impl_->end();
    if (impl_->thread.joinable())
        impl_->thread.join();
    // The audio engine may already be gone at exit: the tap is only dropped.
    impl_->tap.reset();
}

void LoudnessService::start()
{
    Impl& d = *impl_;
    if (d.running.load())
        return;
    const std::string stored = loadLoudnessConfig(d.store).source;
    {
        std::lock_guard lock(d.mutex);
        d.meter = std::make_unique<loud::Meter>(kChannels, kRate);
        d.meter->onUpdate = [&d](double momentary, double shortTerm) { d.record(momentary, shortTerm); };
        {
            std::lock_guard shown(d.published);
            d.history.assign(kHistory, {kNone, kNone});
        }
        d.source = stored;
        d.addTap();
        d.restart();
        d.catchUp();
    }
    d.running = true;
    try {
        d.thread = std::thread([&d] { d.run(); });
    } catch (...) {
        d.running = false;
        std::lock_guard lock(d.mutex);
        d.removeTap();
        throw;
    }
}

void LoudnessService::stop()
{
    Impl& d = *impl_;
    if (!d.running.load())
        return;
    d.end();
    if (d.thread.joinable())
        d.thread.join();
    std::lock_guard lock(d.mutex);
    d.removeTap();
}

bool LoudnessService::running() const
{
    return impl_->running.load();
}

void LoudnessService::reset()
{
    Impl& d = *impl_;
    std::lock_guard lock(d.mutex);
    d.restart();
    if (!d.running.load())
        d.catchUp();
}

void LoudnessService::setSource(const std::string& name)
{
    Impl& d = *impl_;
    const std::string source = normaliseLoudnessSource(name);
    if (source.empty())
        return;
    std::lock_guard lock(d.mutex);
    if (source == d.source && d.tap)
        return;
    const bool live = d.running.load();
    if (live)
        d.removeTap();
    d.source = source;
    if (live)
        d.addTap();
    d.restart();
    if (!live)
        d.catchUp();
}

std::string LoudnessService::source() const
{
    std::lock_guard lock(impl_->published);
    return impl_->shownSource;
}

loud::Readings LoudnessService::readings() const
{
    std::lock_guard lock(impl_->published);
    return impl_->latest;
}

std::vector<loud::HistoryPoint> LoudnessService::history(std::uint64_t count) const
{
    const Impl& d = *impl_;
    std::lock_guard lock(d.published);
    const std::uint64_t n = std::min(count, d.historyCount);
    std::vector<loud::HistoryPoint> points;
    points.reserve(n);
    for (std::uint64_t i = 0; i < n; ++i)
        points.push_back(d.history[(d.historyHead + kHistory - n + i) % kHistory]);
    return points;
}

std::string LoudnessService::statusJson() const
{
    const loud::Readings r = readings();
    const LoudnessConfig config = loadLoudnessConfig(impl_->store);
    const Json document = {
        {"source", source()},
        {"paused", paused.load()},
        {"momentary", rounded(r.momentary, 100)},
        {"shortTerm", rounded(r.shortTerm, 100)},
        {"integrated", rounded(r.integrated, 100)},
        {"range", rounded(r.range, 100)},
        {"truePeakMax", rounded(r.truePeakMax, 100)},
        {"truePeakL", rounded(r.truePeakL, 100)},
        {"truePeakR", rounded(r.truePeakR, 100)},
        {"samplePeakMax", rounded(r.samplePeakMax, 100)},
        {"maxMomentary", rounded(r.maxMomentary, 100)},
        {"maxShortTerm", rounded(r.maxShortTerm, 100)},
        {"seconds", std::round(r.seconds * 10) / 10},
        {"target", config.target},
        {"preset", config.preset},
        {"tpLimit", config.tpLimit},
        {"tolerance", config.tolerance},
    };
    return document.dump();
}

}  // namespace kvn
