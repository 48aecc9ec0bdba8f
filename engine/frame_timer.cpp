// The frame clock: a single-shot timer re-armed every frame on a drift-free
// schedule, which drops missed frames instead of replaying them.
#include "engine/engine.h"

#include "engine/frame_clock.h"
#include "model/store.h"
#include "render/compositor.h"

#include <QtGlobal>
#include <algorithm>
#include <cmath>

namespace kvn {

namespace {
constexpr double kMsPerHour = 3600000.0;
// The clock adjustment corrects a clock that runs a little fast or slow;
// beyond half an hour per hour it is a mistake, and the period would reach
// zero at a whole hour. Kept within that, the period stays above zero.
constexpr double kMaxAdjustment = kMsPerHour / 2;
constexpr double kBehindPeriods = 4;
}  // namespace

double Engine::plainFramePeriod() const { return 1000.0 / std::max(frameRate_, 1.0); }

double Engine::framePeriod() const
{
    double adjustment = store_->settings.performance.clockAdjustment;
    if (!std::isfinite(adjustment))
        adjustment = 0;
    adjustment = std::clamp(adjustment, -kMaxAdjustment, kMaxAdjustment);
    return plainFramePeriod() * (1.0 - adjustment / kMsPerHour);
}

// GUI thread.
void Engine::onFrameTimer()
{
    const double period = framePeriod();
    const double now = nowMs();
    if (compositor_) {
        // The render thread drew a frame on its own because the engine was
        // late: restart the schedule from now rather than catch up.
        const auto flywheel = std::uint64_t(compositor_->flywheelFrames());
        if (flywheel != lastFlywheelCount_) {
            lastFlywheelCount_ = flywheel;
            nextDue_ = now;
        }
    }
    runTickCaught(now);
    lastTickTime_ = now;
    nextDue_ += period;
    if (nextDue_ < now - kBehindPeriods * period)
        nextDue_ = now + period;
    armTimer(nextDue_);
}

void Engine::runTickCaught(double now)
{
    try {
        tick(now);
    } catch (const std::exception& e) {
        qWarning("frame error %s", e.what());
    }
}

void Engine::armTimer(double dueMs)
{
    const double delay = std::floor(dueMs - nowMs());
    clock_->arm(delay > 0 ? int(std::min(delay, 1e9)) : 0);
}

}  // namespace kvn
