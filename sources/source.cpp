/*
 * Holds what all inputs share: harmless default answers for the virtual methods, the path of a
 * picture to its consumers, and the arrival statistics. A producer's picture goes through
 * deliver() into the feed, then into the statistics, and last to the genlock hook. The statistics
 * are separate atomics, so a rate can be read on one thread while pictures arrive on another.
 */
#include "sources/source.h"

#include "model/input_state.h"
#include "sources/frame_feed.h"

#include <QImage>
#include <chrono>
#include <cmath>

namespace kvn {

namespace {
std::atomic<GenlockHook> genlockHook{nullptr};
}

void setGenlockHook(GenlockHook hook) { genlockHook.store(hook); }

Source::Source(const InputState& input)
    : id(input.key), type(input.type), feed(std::make_shared<FrameFeed>())
{
}

Source::~Source() = default;

std::int64_t Source::sourceDropped() { return -1; }
std::int64_t Source::rendererDropped() { return -1; }
bool Source::timingInfo(SourceTiming&) { return false; }
bool Source::statusDetail(SourceStatus&) { return false; }
void Source::resetStats() {}
void Source::play() {}
void Source::pause() {}
// Goes through the virtual seek, so a source that overrides only seek can restart as well.
void Source::restart() { seek(0); }
void Source::seek(double) {}
void Source::setLoop(bool) {}
void Source::setRate(double) {}
double Source::position() { return 0; }
double Source::duration() { return 0; }
bool Source::isPlaying() { return false; }
bool Source::isLive() { return false; }
std::optional<AskedFormat> Source::askedFormat() { return std::nullopt; }
void Source::selectIndex(int) {}
int Source::itemCount() { return 0; }
ItemList Source::items() { return {}; }
void Source::start() {}
void Source::tick(double, const InputState&) {}
void Source::apply(const InputState&) {}

void Source::deliver(FramePtr frame)
{
    // Each flag is read once, so a change from another thread cannot alter the choice halfway.
    // Genlock wins over queued: such an input publishes its frames directly.
    const bool isGenlock = genlock.load();
    const bool isQueued = queued.load();
    // Noted before the frame is moved away below.
    const bool picture = frame != nullptr;
    if (isQueued && !isGenlock)
        feed->enqueue(std::move(frame));
    else
        feed->publish(std::move(frame));
    if (!picture)
        return;
    noteArrival();
    // The hook comes last, so the picture has already been handed to the feed when it runs.
    if (isGenlock) {
        if (GenlockHook hook = genlockHook.load())
            hook(id);
    }
}

void Source::deliverImage(const QImage& image) { deliver(imageToFrame(image)); }

void Source::report(const SourceInfo& info)
{
    if (onInfo)
        onInfo(info);
}

std::int64_t Source::steadyUs()
{
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

void Source::noteArrival() { noteArrivalAt(steadyUs()); }

void Source::noteArrivalAt(std::int64_t nowUs)
{
    // The arrival time is replaced even when the interval is then ignored, so the next interval
    // counts from this picture.
    const std::int64_t prev = lastArrivalUs.exchange(nowUs);
    if (prev > 0) {
        const double ms = double(nowUs - prev) / 1000.0;
        if (ms <= 1000.0) {
            // Pictures less than half a millisecond apart count as a burst and leave the averages
            // alone.
            if (ms < 0.5)
                return;
            const int n = intervals.load(std::memory_order_relaxed);
            if (n == 0) {
                avgIntervalMs.store(ms, std::memory_order_relaxed);
                jitterMs.store(0, std::memory_order_relaxed);
            } else {
                // A plain mean over the first 20 intervals, then a moving average with weight
                // 0.05. After a first interval of 40 ms, one of 44 ms has weight 0.5: the average
                // becomes 42 and the jitter 1.
                const double d = n < 20 ? 1.0 / (n + 1) : 0.05;
                const double avg = avgIntervalMs.load(std::memory_order_relaxed);
                const double newAvg = avg + (ms - avg) * d;
                avgIntervalMs.store(newAvg, std::memory_order_relaxed);
                const double jitter = jitterMs.load(std::memory_order_relaxed);
                jitterMs.store(jitter + (std::abs(ms - newAvg) - jitter) * d, std::memory_order_relaxed);
            }
            intervals.store(n + 1, std::memory_order_relaxed);
            return;
        }
    }
    // Reached by the first picture and after a gap of more than a second: the measurement starts
    // afresh.
    intervals.store(0);
    avgIntervalMs.store(0);
    jitterMs.store(0);
}

double Source::measuredRate() const { return measuredRateAt(steadyUs()); }

double Source::measuredRateAt(std::int64_t nowUs) const
{
    const double avg = avgIntervalMs.load(std::memory_order_relaxed);
    // A rate needs at least 10 intervals and a picture within the last second; an average of 40 ms
    // then gives 25. Otherwise the result is 0.
    if (intervals.load(std::memory_order_relaxed) > 9 && nowUs - lastArrivalUs.load() <= 1000000 && avg > 0)
        return 1000.0 / avg;
    return 0;
}

}  // namespace kvn
