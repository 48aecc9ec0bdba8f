// The frame clock: a single-shot timer re-armed every frame on a drift-free
// schedule, which drops missed frames instead of replaying them, and the
// production's frame rate and picture size from the display settings.
#include "engine/frame_pacer.h"

#include "engine/engine_devices.h"
#include "engine/frame_clock.h"
#include "model/output_size.h"
#include "model/store.h"
#include "model/video_formats.h"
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

FramePacer::FramePacer(Store& store, EngineDevices& devices, RunningSources& sources,
                       std::unique_ptr<FrameClock> clock, Tick tick)
    : store_(store),
      devices_(devices),
      sources_(sources),
      clock_(clock ? std::move(clock) : makeSteadyFrameClock()),
      tick_(std::move(tick))
{
}

FramePacer::~FramePacer() = default;

double FramePacer::nowMs() const { return clock_->nowMs(); }

void FramePacer::start()
{
    clock_->fire = [this] { onFrameTimer(); };
    nextDue_ = nowMs();
    running_ = true;
    clock_->arm(0);
}

void FramePacer::stop()
{
    clock_->stop();
    running_ = false;
}

void FramePacer::applyRenderSize()
{
    const OutputSize size = outputSizeOrDefault(store_.settings.display.outputSize);
    if (Compositor* compositor = devices_.compositor()) {
        devices_.makeGpuCurrent();
        compositor->setOutputSize(size.width, size.height);
    }
    frameRate_ = videoFormatFieldRate(store_.settings.display.frameRate);
}

double FramePacer::plainFramePeriod() const { return 1000.0 / std::max(frameRate_, 1.0); }

double FramePacer::framePeriod() const
{
    double adjustment = store_.settings.performance.clockAdjustment;
    if (!std::isfinite(adjustment))
        adjustment = 0;
    adjustment = std::clamp(adjustment, -kMaxAdjustment, kMaxAdjustment);
    return plainFramePeriod() * (1.0 - adjustment / kMsPerHour);
}

// GUI thread.
void FramePacer::onFrameTimer()
{
    const double period = framePeriod();
    const double now = nowMs();
    if (const Compositor* compositor = devices_.compositor()) {
        // The render thread drew a frame on its own because the engine was
        // late: restart the schedule from now rather than catch up.
        const auto flywheel = std::uint64_t(compositor->flywheelFrames());
        if (flywheel != lastFlywheelCount_) {
            lastFlywheelCount_ = flywheel;
            nextDue_ = now;
        }
    }
    // The timer, armed in whole milliseconds, fires up to one early: the
    // tick is still the frame due, and the sources take that frame's moment
    // (else a clip at the frame rate would miss the picture due then).
    runTickCaught(now, std::max(now - nextDue_, -period / 2));
    lastTickTime_ = now;
    nextDue_ += period;
    if (nextDue_ < now - kBehindPeriods * period)
        nextDue_ = now + period;
    armTimer(nextDue_);
}

void FramePacer::runTickCaught(double now, double lateMs)
{
    sources_.setTickLateness(lateMs);
    try {
        tick_(now);
    } catch (const std::exception& e) {
        qWarning("frame error %s", e.what());
    }
}

void FramePacer::armTimer(double dueMs)
{
    const double delay = std::floor(dueMs - nowMs());
    clock_->arm(delay > 0 ? int(std::min(delay, 1e9)) : 0);
}

}  // namespace kvn
