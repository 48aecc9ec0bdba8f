// Genlock: the pictures of one chosen input run the tick, so that rendering
// follows that input's clock; the frame timer covers 1.5 periods after the
// last picture. The input is chosen by a function or, with low-latency
// capture, follows a live programme input.
#include "engine/frame_pacer.h"

#include "engine/engine_devices.h"
#include "engine/frame_clock.h"
#include "engine/running_sources.h"
#include "model/store.h"
#include "render/compositor.h"
#include "sources/frame_feed.h"
#include "sources/source.h"

#include <QMetaObject>
#include <algorithm>
#include <cmath>

namespace kvn {

namespace {
constexpr double kFallbackPeriods = 1.5;
constexpr double kLockedPeriods = 2.0;

// A live rate the production can follow: unknown, the frame rate (1 %) or twice it (2 %).
bool followsRate(double fps, double rate)
{
    const double d = std::max(rate, 1.0);
    return !(fps > 0) || std::abs(fps - rate) / d < 0.01 || std::abs(fps - 2 * rate) / d < 0.02;
}
}  // namespace

// Any thread (the genlock source's producer).
void FramePacer::notifyGenlockPicture(const std::string& key)
{
    if (Compositor* compositor = devices_.compositor())
        compositor->genlockPicture();
    if (genlockTickQueued_.exchange(true))
        return;
    QMetaObject::invokeMethod(&queued_, [this, key] { onGenlockFrame(key); }, Qt::QueuedConnection);
}

// GUI thread.
void FramePacer::onGenlockFrame(const std::string& key)
{
    genlockTickQueued_.store(false);
    if (key != genlockInput_ || !genlockHealth_.empty())
        return;
    const double now = nowMs();
    Source* source = sources_.sourceFor(key);
    const std::uint64_t count = source ? std::uint64_t(source->feed->serial.load()) : 0;
    if (source && count == lastGenlockCount_)
        return;
    const Compositor* compositor = devices_.compositor();
    const bool renderThread = compositor && compositor->renderThreadRunning();
    if (renderThread && !compositor->genlockMode())
        return;
    const std::uint64_t previous = lastGenlockCount_;
    lastGenlockCount_ = count;
    clock_->stop();
    runTickCaught(now);
    // Rendering inline, a skipped picture costs one extra tick, never more.
    if (!renderThread && previous != 0 && count > previous + 1)
        runTickCaught(nowMs());
    lastTickTime_ = now;
    lastGenlockPicture_ = now;
    const double fallback = kFallbackPeriods * plainFramePeriod();
    nextDue_ = now + fallback;
    clock_->arm(int(std::ceil(fallback)));
}

void FramePacer::setGenlockInput(const std::string& key)
{
    genlockInput_ = key;
    if (const InputState* input = store_.inputByKey(key); input && !input->virtualOf.empty())
        genlockInput_ = input->virtualOf;
    sources_.setGenlockSource(genlockInput_);
    genlockHealth_.clear();
    lastGenlockCount_ = 0;
    lastHealthCheck_ = -1e9;
    checkInputHealth(nowMs());
    if (key.empty() && running_) {
        // Free running again at once, without waiting for the genlock fallback.
        const double now = nowMs();
        nextDue_ = std::max(lastTickTime_ + plainFramePeriod(), now);
        armTimer(nextDue_);
    }
}

// Every tick, after the health check.
void FramePacer::chooseGenlockInput()
{
    if (!genlockInput_.empty() && genlockInput_ != autoGenlockInput_)
        return;  // chosen by a function: stays until cleared
    std::string candidate;
    const InputState* active = store_.state.active ? store_.inputByKey(*store_.state.active) : nullptr;
    if (store_.settings.performance.lowLatencyCapture && active && active->hasVideo &&
        followsRate(active->fps, frameRate_)) {
        if (Source* source = sources_.sourceFor(active->key); source && source->isLive())
            candidate = active->virtualOf.empty() ? active->key : active->virtualOf;
    }
    if (candidate != genlockInput_) {
        autoGenlockInput_ = candidate;
        setGenlockInput(candidate);
    }
}

bool FramePacer::genlockLocked() const
{
    if (genlockInput_.empty())
        return false;
    const double window = kLockedPeriods * plainFramePeriod();
    if (Compositor* compositor = devices_.compositor(); compositor && compositor->genlockMode())
        return window > compositor->msSinceGenlockPicture();
    return window > nowMs() - lastGenlockPicture_;
}

}  // namespace kvn
