#include "meetings/common/return_feed.h"

#include "audio/audio_tap.h"
#include "audio/return_tap.h"
#include "engine/return_view.h"
#include "meetings/common/meeting_session.h"
#include "meetings/media/video_encoder.h"
#include "sources/source.h"

#include <QObject>
#include <algorithm>
#include <chrono>

namespace kvn::meeting {

namespace {

constexpr double kMostPerSecond = 30.0;
constexpr int kReturnWidth = 1280;
constexpr int kReturnHeight = 720;

}  // namespace

std::pair<int, int> returnSize(int width, int height) { return fitCapture(kReturnWidth, kReturnHeight, width, height); }

double earnReturnCredit(double credit, double fps)
{
    return std::min(credit + std::min(kMostPerSecond / std::max(fps, 1.0), 1.0), 2.0);
}

ReturnTarget::ReturnTarget(std::string name)
    : captureName(std::move(name)), picture_(std::make_unique<telemost::Nv12Picture>())
{
}

ReturnTarget::~ReturnTarget() = default;

void ReturnTarget::set(bool active, const ViewKind& view, MeetingSession* session)
{
    std::lock_guard lock(mutex_);
    active_ = active;
    view_ = view;
    session_ = session;
}

void ReturnTarget::resetCredit()
{
    std::lock_guard lock(mutex_);
    credit_ = 1.0;
}

// Held under the mutex throughout, so that a stop on the GUI thread waits
// for a push in progress and the session is never reached after it.
void ReturnTarget::onFrame(const ReturnPorts& ports, double fps)
{
    std::lock_guard lock(mutex_);
    if (!active_ || !session_ || !ports.pollCapture)
        return;
    credit_ = earnReturnCredit(credit_, fps);
    const auto [frameWidth, frameHeight] = ports.outputSize ? ports.outputSize() : std::pair{kReturnWidth, kReturnHeight};
    const auto [width, height] = returnSize(frameWidth, frameHeight);
    if (!ports.pollCapture(captureName, view_, width, height, buffer_) || credit_ < 0.999)
        return;
    credit_ -= 1;
    const std::size_t bytes = std::size_t(width) * std::size_t(height) * 3 / 2;
    if (buffer_.size() < bytes)
        return;
    // The one copy, into a picture kept from frame to frame: no allocation
    // (and no fresh pages to fault in) once it has its size.
    telemost::Nv12Picture& picture = *picture_;
    picture.pixels.assign(buffer_.begin(), buffer_.begin() + std::ptrdiff_t(bytes));
    picture.width = width;
    picture.height = height;
    picture.timestampUs = Source::steadyUs();
    session_->pushReturnVideo(picture);
}

ReturnFeed::ReturnFeed(std::string captureName, MeetingSession& session, Owner owner, ReturnPorts ports)
    : session_(session), owner_(std::move(owner)), ports_(std::make_shared<ReturnPorts>(std::move(ports))),
      target_(std::make_shared<ReturnTarget>(std::move(captureName)))
{
    // Registered once and never removed: the hook keeps the target and the
    // ports, never the feed.
    if (ports_->addFrameHook)
        ports_->addFrameHook([target = target_, ports = ports_](std::int64_t, double fps) { target->onFrame(*ports, fps); });
}

ReturnFeed::~ReturnFeed() { stop(); }

void ReturnFeed::start(const std::string& videoSource, const std::string& audioSource, bool mutedSelf)
{
    stop();
    videoSource_ = videoSource;
    audioSource_ = audioSource;
    const bool picture = videoSource != "None";
    const bool sound = audioSource != "None";
    session_.setSending(picture, sound && !mutedSelf);
    if (picture) {
        if (ports_->onFrameRendered)
            frameConnection_ = ports_->onFrameRendered(owner_.context, [this] { update(); });
        target_->resetCredit();
        returnActive_ = true;
        update();
    }
    if (sound) {
        audioRun_ = true;
        apply();
        audioThread_ = std::thread(&ReturnFeed::audioLoop, this);
    }
}

void ReturnFeed::update()
{
    const bool capture = returnActive_ && owner_.connected && owner_.connected();
    const ViewKind view = capture && ports_->resolveView ? ports_->resolveView(videoSource_) : ViewKind{};
    countView(capture ? &view : nullptr);
    target_->set(capture, view, capture ? &session_ : nullptr);
}

// Views drawn only while watched (a multiview, an input's own view) are
// asked for while the return sends them; the one asked is given back.
void ReturnFeed::countView(const ViewKind* view)
{
    if (counted_ && (!view || !(*view == countedView_))) {
        if (ports_->countView)
            ports_->countView(countedView_, false);
        counted_ = false;
    }
    if (view && !counted_ && view->kind != ViewKind::Output) {
        if (ports_->countView)
            ports_->countView(*view, true);
        counted_ = true;
        countedView_ = *view;
    }
}

void ReturnFeed::stop()
{
    if (frameConnection_)
        QObject::disconnect(frameConnection_);
    frameConnection_ = {};
    returnActive_ = false;
    target_->set(false, ViewKind{}, nullptr);
    countView(nullptr);
    {
        std::lock_guard lock(wakeMutex_);
        audioRun_ = false;
    }
    audioWake_.notify_all();  // the stop never waits out a round's sleep
    if (audioThread_.joinable())
        audioThread_.join();
    std::shared_ptr<AudioTap> old;
    {
        std::lock_guard lock(tapMutex_);
        old.swap(tap_);
        tapName_.clear();
    }
    if (old && ports_->removeTap)
        ports_->removeTap(old);
}

void ReturnFeed::apply()
{
    if (!audioRun_ || audioSource_ == "None" || !ports_->addTap)
        return;
    const std::string name = returnTapName(owner_.inputs ? owner_.inputs() : std::vector<std::string>{}, audioSource_);
    {
        std::lock_guard lock(tapMutex_);
        if (name == tapName_)
            return;
    }
    std::shared_ptr<AudioTap> tap = ports_->addTap(name, 2);
    if (!tap)
        return;
    {
        std::lock_guard lock(tapMutex_);
        tap.swap(tap_);
        tapName_ = name;
    }
    if (tap && ports_->removeTap)
        ports_->removeTap(tap);
}

std::string ReturnFeed::tapName() const
{
    std::lock_guard lock(tapMutex_);
    return tapName_;
}

std::shared_ptr<AudioTap> ReturnFeed::tap() const
{
    std::lock_guard lock(tapMutex_);
    return tap_;
}

// Every 10 ms (a timed wait that a stop cuts short; the cadence may drift,
// the backlog rule keeps the sound near the mix): what waits in the tap,
// in blocks.
void ReturnFeed::audioLoop()
{
    ReturnTapPass pass;
    const ReturnTapPass::Send send = [this](const float* samples, std::size_t frames) {
        session_.pushReturnAudio(samples, frames);
    };
    while (audioRun_) {
        {
            std::unique_lock lock(wakeMutex_);
            if (audioWake_.wait_for(lock, std::chrono::milliseconds(10), [this] { return !audioRun_.load(); }))
                break;
        }
        std::shared_ptr<AudioTap> tap;
        {
            std::lock_guard lock(tapMutex_);
            tap = tap_;
        }
        if (!tap)
            continue;
        pass.run(tap->ring, send);
    }
}

}  // namespace kvn::meeting
