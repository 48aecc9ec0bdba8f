/*
 * Sends the program's picture and sound into a meeting over two separate paths. For the picture,
 * update() on the GUI thread decides whether and what to capture and hands that to ReturnTarget,
 * whose hooks poll the capture and push to the session on the render thread. For the sound, a
 * thread drains the tap that apply() chooses. ReturnTarget's mutex guards what the GUI and render
 * threads share.
 */
#include "meetings/common/return_feed.h"

#include "audio/audio_tap.h"
#include "audio/return_tap.h"
#include "engine/return_view.h"
#include "meetings/common/meeting_session.h"
#include "meetings/media/nv12_picture.h"
#include "sources/source.h"

#include <QObject>

namespace kvn::meeting {

namespace {

constexpr double kMostPerSecond = 30.0;
constexpr int kReturnWidth = 1280;
constexpr int kReturnHeight = 720;

}  // namespace

std::pair<int, int> returnSize(int width, int height) { return fitCapture(kReturnWidth, kReturnHeight, width, height); }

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
    if (!active)
        waiting_ = false;  // a picture of before the stop is never sent
}

void ReturnTarget::resetCredit()
{
    std::lock_guard lock(mutex_);
    credit_.reset();
}

// Held under the mutex throughout, so that a stop on the GUI thread waits
// for a push in progress and the session is never reached after it.
void ReturnTarget::onFrame(const ReturnPorts& ports, double fps)
{
    std::lock_guard lock(mutex_);
    if (!active_ || !session_)
        return;
    // Credit is earned only here, once per rendered frame; onReadBack can spend it but adds none,
    // so extra read-backs do not raise the picture rate.
    credit_.earn(kMostPerSecond, fps);
    take(ports);
    send();
}

void ReturnTarget::onReadBack(const ReturnPorts& ports)
{
    std::lock_guard lock(mutex_);
    if (!active_ || !session_)
        return;
    take(ports);
    send();
}

// The compositor swaps its read-back into the picture, and the session
// swaps the picture into its sender's slot, handing back a spent buffer:
// no copy and no allocation on this thread.
void ReturnTarget::take(const ReturnPorts& ports)
{
    telemost::Nv12Picture& picture = *picture_;
    // When the poll brings nothing, waiting_ stays as it was, so a picture held back for lack of
    // credit can still go later.
    if (capture_.poll(ports, captureName, view_, kReturnWidth, kReturnHeight, ReturnFit::Shape, picture.pixels))
        waiting_ = capture_.whole(picture.pixels);
}

void ReturnTarget::send()
{
    // The waiting picture is tested first, so no credit is spent when there is nothing to send.
    if (!waiting_ || !credit_.spend())
        return;
    waiting_ = false;
    telemost::Nv12Picture& picture = *picture_;
    picture.width = capture_.width();
    picture.height = capture_.height();
    // Stamped when sent, not when rendered.
    picture.timestampUs = Source::steadyUs();
    session_->pushReturnVideo(picture);
}

ReturnFeed::ReturnFeed(std::string captureName, MeetingSession& session, Owner owner, ReturnPorts ports)
    : session_(session), owner_(std::move(owner)), ports_(std::make_shared<ReturnPorts>(std::move(ports))),
      target_(std::make_shared<ReturnTarget>(std::move(captureName))), pass_(std::make_unique<ReturnTapPass>()),
      sound_(ports_)
{
    // The hooks capture the shared target and ports, not `this`, so they stay valid after the feed
    // is gone.
    addReturnHook(
        *ports_, [target = target_, ports = ports_](std::int64_t, double fps) { target->onFrame(*ports, fps); },
        [target = target_, ports = ports_](std::int64_t, double) { target->onReadBack(*ports); });
}

ReturnFeed::~ReturnFeed() { stop(); }

void ReturnFeed::start(const std::string& videoSource, const std::string& audioSource, bool mutedSelf)
{
    // A restart first drops the earlier frame connection and sound thread, so neither runs twice.
    stop();
    videoSource_ = videoSource;
    audioSource_ = audioSource;
    const bool picture = videoSource != "None";
    const bool sound = audioSource != "None";
    // Muting only switches off the session's sending of sound: the tap and its thread below still
    // start.
    session_.setSending(picture, sound && !mutedSelf);
    if (picture) {
        if (ports_->onFrameRendered)
            frameConnection_ = ports_->onFrameRendered(owner_.context, [this] { update(); });
        target_->resetCredit();
        returnActive_ = true;
        update();
    }
    if (sound) {
        // The sound must run before apply(), which does nothing while it is stopped.
        sound_.start([this](AudioTap& tap) { audioLoop(tap); });
        apply();
    }
}

void ReturnFeed::update()
{
    // Asked again after each rendered frame, so a lost connection stops the capture without a call
    // to stop(). Without a `connected` callback nothing is captured.
    const bool capture = returnActive_ && owner_.connected && owner_.connected();
    const ViewKind view = capture && ports_->resolveView ? ports_->resolveView(videoSource_) : ViewKind{};
    viewUse_.follow(*ports_, capture ? &view : nullptr);
    target_->set(capture, view, capture ? &session_ : nullptr);
}

void ReturnFeed::stop()
{
    if (frameConnection_)
        QObject::disconnect(frameConnection_);
    frameConnection_ = {};
    returnActive_ = false;
    // Waits for a push in progress on the render thread, then clears the session pointer; later
    // hook calls return early.
    target_->set(false, ViewKind{}, nullptr);
    viewUse_.follow(*ports_, nullptr);
    sound_.stop();
}

void ReturnFeed::apply()
{
    if (!sound_.running() || audioSource_ == "None")
        return;
    // Chosen from the module's current inputs, so call apply() again when these change.
    sound_.choose(returnTapName(owner_.inputs ? owner_.inputs() : std::vector<std::string>{}, audioSource_));
}

void ReturnFeed::audioLoop(AudioTap& tap)
{
    // Runs on the sound thread, the only user of pass_.
    pass_->run(tap.ring, [this](const float* samples, std::size_t frames) { session_.pushReturnAudio(samples, frames); });
}

}  // namespace kvn::meeting
