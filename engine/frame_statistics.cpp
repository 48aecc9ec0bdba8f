// The render statistics of the show, once a second from the tick, and the
// store's touch after a tick that changed the show, at most every 66 ms so
// that windows do not redraw every frame.
#include "engine/frame_pacer.h"

#include "engine/engine_devices.h"
#include "engine/status_alerts.h"
#include "model/store.h"
#include "platform/cpu_set.h"
#include "render/compositor.h"

#include <QtGlobal>
#include <algorithm>
#include <cmath>

namespace kvn {

namespace {
constexpr double kTouchMs = 66.0;
constexpr double kStatisticsMs = 1000.0;
constexpr double kStatisticsGapMs = 5000.0;

double roundStatistic(double value, double scale) { return std::round(value * scale) / scale; }
}  // namespace

bool FramePacer::updateStatistics(double now)
{
    if (now - lastStatistics_ < kStatisticsMs)
        return false;
    const Compositor* compositor = devices_.compositor();
    const double elapsed = now - lastStatistics_;
    const auto rendered = std::uint64_t(compositor ? compositor->frameCounter() : 0);
    const std::int32_t delta = std::int32_t(std::uint32_t(rendered) - std::uint32_t(lastRenderedCount_));
    lastRenderedCount_ = rendered;
    std::int64_t droppedNow = 0;
    store_.patchRunState([&](ProductionState& show) {
        show.fps = roundStatistic(delta * 1000.0 / std::max(elapsed, 1.0), 100);
        // The first update, and one after a long gap, counts no drops.
        if (lastStatistics_ > 0 && elapsed < kStatisticsGapMs) {
            const double missed = std::max(elapsed * frameRate_ / 1000.0 + missedRemainder_ - delta, 0.0);
            if (missed >= 1) {
                droppedNow = std::int64_t(missed);
                show.droppedFrames += int(missed);
                missedRemainder_ = missed - std::floor(missed);
            } else {
                missedRemainder_ = missed;
            }
        }
        if (compositor) {
            show.jitterMs = roundStatistic(compositor->frameStats().jitter(), 10);
            show.renderMs = roundStatistic(compositor->lastRenderMs(), 10);
        }
        cpuLoad(show.cpuProcess, show.cpuTotal);
    });
    tellFrameDrops(now, droppedNow, delta, elapsed);
    lastStatistics_ = now;
    return true;
}

// Frames the renderer could not draw in time, told in the log a spell at a
// time: how many of the interval's, what a frame took and on how many
// processors (a small CPU set draws fewer).
void FramePacer::tellFrameDrops(double now, std::int64_t dropped, std::int32_t drawn, double elapsedMs)
{
    switch (frameDrops_.note(now, dropped)) {
    case DropSpell::Turn::Began: {
        const Compositor* compositor = devices_.compositor();
        const int processors = usableThreads();
        qWarning("Frames dropped: %lld of %lld in the last %.1f s, %d drawn of %.2f frames/s (%.1f ms a frame to "
                 "render on %d processor%s)",
                 static_cast<long long>(dropped), static_cast<long long>(drawn + dropped), elapsedMs / 1000.0, drawn,
                 frameRate_, compositor ? compositor->lastRenderMs() : 0.0, processors, processors == 1 ? "" : "s");
        frameDrops_.takeSinceTold();
        break;
    }
    case DropSpell::Turn::Lasts:
        qInfo("Frames dropped: %lld in the last 30 s", static_cast<long long>(frameDrops_.takeSinceTold()));
        break;
    case DropSpell::Turn::Ended:
        qInfo("Frames no longer dropped: %lld dropped in %.0f s", static_cast<long long>(frameDrops_.total()),
              frameDrops_.seconds(now));
        break;
    case DropSpell::Turn::None:
        break;
    }
}

void FramePacer::touchStore(double now)
{
    if (now - lastTouch_ <= kTouchMs)
        return;
    lastTouch_ = now;
    store_.touch();
}

}  // namespace kvn
