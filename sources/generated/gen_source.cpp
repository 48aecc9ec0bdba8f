/*
 * Runs one worker thread that turns parameters and engine ticks into delivered video frames. The
 * GUI side leaves new parameters, tick times and stop requests in fields under mutex_, raises a
 * flag and notifies wake_; renderLoop copies them out, drops the lock and then calls the drawing
 * hooks. Size, rate, start time and the animated flag pass between the threads as atomics instead.
 * A picture goes from the small pool through render to deliverPicture, and can be used again once
 * its last holder outside the pool lets go.
 */
#include "sources/generated/gen_source.h"

#include "app/engine_host.h"
#include "model/input_state.h"
#include "model/output_size.h"
#include "model/store.h"
#include "platform/thread_qos.h"
#include "sources/video_frame.h"

#include <nlohmann/json.hpp>

#include <cmath>

namespace kvn::gen {
namespace {

using Clock = std::chrono::steady_clock;

constexpr double kFallbackRate = 29.97;
constexpr std::size_t kPoolSize = 3;
constexpr auto kAnimatedWait = std::chrono::milliseconds(25);
constexpr auto kStillWait = std::chrono::milliseconds(500);

double secondsSince(Clock::rep start)
{
    return std::chrono::duration<double>(Clock::now().time_since_epoch() - Clock::duration(start)).count();
}

}  // namespace

GenSource::GenSource(const InputState& input, EngineHost* host)
    : Source(input), host_(host), params_(objectOrEmpty(paramsOf(input))), fps_(kFallbackRate),
      startTime_(Clock::now().time_since_epoch().count())
{
    if (const double rate = hostRate(); rate > 1)
        fps_ = rate;
    const QSize size = currentSize();
    width_ = size.width();
    height_ = size.height();
}

// The derived part is already destroyed when this runs, so a worker still inside a hook would call
// into a dead object; that is why a derived destructor has to end the worker itself.
GenSource::~GenSource() { stopWorker(); }

double GenSource::hostRate() const { return host_ ? host_->frameRate() : 0.0; }

QSize GenSource::currentSize() const
{
    if (host_)
        return defaultSize(host_->store());
    const OutputSize size;
    return {size.width, size.height};
}

void GenSource::start()
{
    SourceInfo info;
    info.width = width_;
    info.height = height_;
    info.clearError = true;
    report(info);
    startTime_ = Clock::now().time_since_epoch().count();
    // A second call moves the start time but keeps the running thread, since assigning to a
    // joinable std::thread ends the program.
    if (!worker_.joinable())
        worker_ = std::thread([this] {
            setThreadQos(ThreadWorker);
            renderLoop();
        });
}

void GenSource::tick(double, const InputState&)
{
    if (const double rate = hostRate(); rate > 1 && std::fabs(rate - fps_) > 0.000001)
        fps_ = rate;
    const QSize size = currentSize();
    if (size.width() != width_ || size.height() != height_) {
        width_ = size.width();
        height_ = size.height();
        SourceInfo info;
        info.width = size.width();
        info.height = size.height();
        report(info);
    }
    if (!animated_)
        return;
    {
        std::lock_guard lock(mutex_);
        tickPending_ = true;
        // The tick names the frame after the current one, with its display time one frame length
        // ahead: at 50 frames per second and 2.00 s since the start, the worker draws for 2.02 s.
        tickFrame_ = (host_ ? host_->frameCounter() : 0) + 1;
        tickTime_ = secondsSince(startTime_) + 1.0 / std::max(fps_.load(), 1.0);
    }
    wake_.notify_all();
}

void GenSource::apply(const InputState& input)
{
    Json newParams = objectOrEmpty(paramsOf(input));
    Json oldParams;
    {
        std::lock_guard lock(mutex_);
        // nlohmann compares numbers by value: 5 equals 5.0.
        if (newParams == params_.get())
            return;
        oldParams = params_.get();
        params_ = JsonValue(newParams);
        paramsChanged_ = true;
    }
    // The lock is released by now, so the hook can call paramsSnapshot or requestRedraw, which
    // take mutex_ themselves.
    applyParams(oldParams, newParams);
    wake_.notify_all();
}

void GenSource::stopWorker()
{
    {
        std::lock_guard lock(mutex_);
        stopRequested_ = true;
    }
    wake_.notify_all();
    // A thread can't join itself, so a call from the worker only leaves the request.
    // stopRequested_ is not cleared again: a worker started later ends before its first pass.
    if (worker_.joinable() && worker_.get_id() != std::this_thread::get_id())
        worker_.join();
}

void GenSource::requestRedraw()
{
    {
        std::lock_guard lock(mutex_);
        paramsChanged_ = true;
    }
    wake_.notify_all();
}

double GenSource::elapsed() const { return secondsSince(startTime_); }

Json GenSource::paramsSnapshot()
{
    std::lock_guard lock(mutex_);
    return params_.get();
}

bool GenSource::needsRedraw(const Params&, double, std::int64_t, bool changed) { return changed; }

void GenSource::renderAudio(const Params&, double) {}

bool GenSource::isAnimated(const Params&) { return true; }

void GenSource::applyParams(const Params&, const Params&) {}

std::shared_ptr<QImage> GenSource::acquirePicture(QSize size)
{
    for (const auto& picture : pictures_) {
        // A count of 1 means that only the pool holds the picture, so no frame still uses its
        // pixels.
        if (picture.use_count() == 1 && picture->size() == size)
            return picture;
    }
    auto made = std::make_shared<QImage>(size, QImage::Format_ARGB32_Premultiplied);
    if (pictures_.size() < kPoolSize) {
        pictures_.push_back(made);
        return made;
    }
    for (auto& picture : pictures_) {
        if (picture.use_count() == 1) {
            picture = made;
            return made;
        }
    }
    return made;  // every pooled picture is held: this one goes after use
}

void GenSource::deliverPicture(const std::shared_ptr<QImage>& picture, double t)
{
    auto frame = sharedImageFrame(picture);
    frame->ptsUs = std::int64_t(t * 1'000'000.0);
    deliver(std::move(frame));
}

// Worker thread.
void GenSource::renderLoop()
{
    QSize lastSize;
    std::int64_t frameIndex = 0;
    std::unique_lock lock(mutex_);
    while (!stopRequested_) {
        Json params = params_.get();
        const bool changedParams = paramsChanged_;
        paramsChanged_ = false;
        const bool ticked = tickPending_;
        tickPending_ = false;
        double t = tickTime_;
        const std::int64_t frame = tickFrame_;
        lock.unlock();

        if (ticked) {
            // Indexes count from the first tick taken: ticks 1001, 1002 and 1004 give 0, 1 and 3,
            // so a missed tick leaves a gap.
            if (firstFrame_ < 0)
                firstFrame_ = frame;
            frameIndex = frame - firstFrame_;
            anchorFrame_ = frameIndex;
            anchorSeconds_ = t;
        } else {
            t = elapsed();
        }
        bool changed = changedParams;
        const QSize size(width_, height_);
        if (size != lastSize) {
            lastSize = size;
            changed = true;
        }
        renderAudio(params, elapsed());
        const bool animated = isAnimated(params);
        animated_ = animated;

        std::shared_ptr<QImage> picture;
        if ((changed || (ticked && animated)) && needsRedraw(params, t, frameIndex, changed)) {
            picture = acquirePicture(size);
            picture->fill(Qt::transparent);
            if (render(*picture, params, t, frameIndex, changed))
                deliverPicture(picture, t);
        }

        lock.lock();
        if (stopRequested_)
            return;
        // The timeout lets a pass run without a notification, so renderAudio is still called about
        // every 25 ms for an animated kind when no tick comes.
        const auto deadline = Clock::now() + (animated ? kAnimatedWait : kStillWait);
        // The predicate is tested before sleeping, so a flag raised during the drawing starts the
        // next pass at once.
        wake_.wait_until(lock, deadline, [this] { return stopRequested_ || paramsChanged_ || tickPending_; });
        // This pass's picture and parameters go before the next pass takes new ones.
        lock.unlock();
        // A picture still held here would count as in use in acquirePicture, and freeing one under
        // the lock could hold up the GUI thread.
        picture.reset();
        params = Json();
        lock.lock();
    }
}

}  // namespace kvn::gen
