/*
 * Moves pictures and sound from the engine to a return feed. For pictures, a credit earned per
 * engine frame sets the rate, and a capture is polled at a size fitted to the request; for sound,
 * a worker thread waits on ticks and hands the current tap to the feed's callback. Engine access
 * goes through ReturnPorts, where a port may be empty, so each is tested before it is called.
 */
#include "meetings/common/return_path.h"

#include "audio/audio_tap.h"
#include "engine/return_view.h"
#include "platform/denormals.h"

#include <algorithm>

namespace kvn::meeting {

namespace {

constexpr double kMostCredit = 2.0;
// Credit is a sum of fractions such as 0.6, and rounding can leave it a hair under 1. Accepting
// 0.999 keeps such a sum from costing a frame.
constexpr double kWholeCredit = 0.999;
constexpr auto kTick = std::chrono::milliseconds(10);
constexpr auto kLateRestart = std::chrono::milliseconds(100);

}  // namespace

void addReturnHook(const ReturnPorts& ports, ReturnPorts::Hook pass, ReturnPorts::Hook readBackPass)
{
    if (ports.addFrameHook && pass)
        ports.addFrameHook(std::move(pass));
    if (ports.addReadBackHook && readBackPass)
        ports.addReadBackHook(std::move(readBackPass));
}

void ReturnViewUse::follow(const ReturnPorts& ports, const ViewKind* view)
{
    const bool watched = view && (view->kind == ViewKind::Multiview || view->kind == ViewKind::Input ||
                                  view->kind == ViewKind::OverlaySubset);
    const std::optional<ViewKind> wanted = watched ? std::optional<ViewKind>(*view) : std::nullopt;
    // Makes repeated calls with the same view harmless: only a change reaches countView, so uses
    // and releases stay paired.
    if (wanted == held_)
        return;
    if (held_ && ports.countView)
        ports.countView(*held_, false);
    if (wanted && ports.countView)
        ports.countView(*wanted, true);
    held_ = wanted;
}

void ReturnCredit::earn(double perSecond, double engineFps)
{
    // At 30 a second under 50 fps each frame earns 0.6. Starting from 1.0 and spending when due,
    // the value after each frame runs 0.6, 0.2, 0.8 (skipped), 0.4, 0.0, 0.6 (skipped). The floor
    // of 1.0 on the frame rate rules out division by zero.
    value_ = std::min(value_ + std::min(perSecond / std::max(engineFps, 1.0), 1.0), kMostCredit);
}

bool ReturnCredit::due() const { return value_ >= kWholeCredit; }

bool ReturnCredit::spend()
{
    if (!due())
        return false;
    // Subtracts instead of clearing, so the remainder counts towards the next picture.
    value_ -= 1.0;
    return true;
}

bool ReturnCapture::poll(const ReturnPorts& ports, const std::string& name, const ViewKind& view, int width,
                         int height, ReturnFit fit, std::vector<std::uint8_t>& pixels)
{
    if (!ports.pollCapture)
        return false;
    if (fit == ReturnFit::Shape) {
        // Without an outputSize port the requested size stands in for the production's shape.
        const auto [frameWidth, frameHeight] = ports.outputSize ? ports.outputSize() : std::pair{width, height};
        std::tie(width_, height_) = fitCapture(width, height, frameWidth, frameHeight);
    } else {
        width_ = width;
        height_ = height;
    }
    return ports.pollCapture(name, view, width_, height_, pixels);
}

bool ReturnCapture::whole(const std::vector<std::uint8_t>& pixels) const
{
    // NV12 takes one byte per pixel for luma and half as much again for chroma: 1920 x 1080 needs
    // 3,110,400 bytes.
    return pixels.size() >= std::size_t(std::max(width_, 0)) * std::size_t(std::max(height_, 0)) * 3 / 2;
}

bool ReturnTicks::next()
{
    std::unique_lock lock(mutex_);
    // Steps from the previous deadline, not from now: a wake 3 ms late is followed by a wait of
    // about 7 ms.
    deadline_ += kTick;
    const auto now = std::chrono::steady_clock::now();
    // Up to 100 ms late, the wait returns at once and missed ticks are caught up back to back;
    // beyond that they are dropped.
    if (now > deadline_ + kLateRestart)
        deadline_ = now;
    else
        wake_.wait_until(lock, deadline_, [this] { return stopped_; });
    return !stopped_;
}

void ReturnTicks::stop()
{
    {
        std::lock_guard lock(mutex_);
        stopped_ = true;
    }
    wake_.notify_all();
}

void ReturnTicks::restart()
{
    std::lock_guard lock(mutex_);
    stopped_ = false;
    deadline_ = std::chrono::steady_clock::now();
}

ReturnSound::ReturnSound(std::shared_ptr<const ReturnPorts> ports) : ports_(std::move(ports)) {}

ReturnSound::~ReturnSound() { stop(); }

void ReturnSound::choose(const std::string& name)
{
    if (!ports_->addTap)
        return;
    {
        std::lock_guard lock(tapMutex_);
        if (name == tapName_ && tap_)
            return;
    }
    // The new tap is made before the old one is given up, so a failure leaves the current tap and
    // name in place.
    std::shared_ptr<AudioTap> tap = ports_->addTap(name, 2);
    if (!tap)
        return;
    {
        std::lock_guard lock(tapMutex_);
        // After the swap `tap` holds the previous one, which is removed below once the mutex is
        // free.
        tap.swap(tap_);
        tapName_ = name;
    }
    if (tap && ports_->removeTap)
        ports_->removeTap(tap);
}

void ReturnSound::start(Round round)
{
    // The old thread must be joined first, since assigning to a joinable std::thread ends the
    // program. The restart then clears the stop flag before the new thread can read it.
    stopThread();
    ticks_.restart();
    thread_ = std::thread([this, round = std::move(round)] {
        flushDenormalsToZero();
        while (ticks_.next())
            if (const std::shared_ptr<AudioTap> current = tap())
                round(*current);
    });
}

void ReturnSound::stopThread()
{
    ticks_.stop();
    if (thread_.joinable())
        thread_.join();
}

void ReturnSound::stop()
{
    // Joining first means no round is running when the tap is removed. A round must not call this
    // itself, as a thread cannot join itself.
    stopThread();
    std::shared_ptr<AudioTap> old;
    {
        std::lock_guard lock(tapMutex_);
        old.swap(tap_);
        tapName_.clear();
    }
    if (old && ports_->removeTap)
        ports_->removeTap(old);
}

std::string ReturnSound::tapName() const
{
    std::lock_guard lock(tapMutex_);
    return tapName_;
}

std::shared_ptr<AudioTap> ReturnSound::tap() const
{
    std::lock_guard lock(tapMutex_);
    return tap_;
}

}  // namespace kvn::meeting
