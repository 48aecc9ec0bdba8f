// The picture path: waiting sessions attached to capture feeds, every feed
// polled once a frame for the compositor's read-backs, each picture stamped
// on its feed's clock and pushed to the feed's sessions.
#include "outputs/capture_path.h"
#include "outputs/capture_host.h"
#include "outputs/clock.h"
#include "outputs/encoder/session.h"
#include "outputs/encoder/shared_take.h"

#include <QMetaObject>
#include <QObject>
#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace kvn {

namespace {

constexpr double kRestartDrift = 4.5;  // frames
constexpr double kStepDrift = 1.5;
// How long a request may hold back its own attachment, or its group's.
constexpr std::int64_t kAttachAfterUs = 2'000'000;

// Multiplies before dropping the fraction, so rounding does not add up over frames: 4 periods of
// 16,666.67 us give 66,666, not 4 x 16,666 = 66,664.
std::int64_t periodsUs(std::int64_t frames, double periodUs) { return std::int64_t(double(frames) * periodUs); }

}  // namespace

std::int64_t CaptureClock::timeOf(std::int64_t frame, std::int64_t nowUs, double periodUs)
{
    // Drift is in frames, positive when the frame is seen late. With a 20,000 us period and a base
    // of frame 100 at 1,000,000, frame 105 is due at 1,100,000; seen at 1,130,000 it has drifted
    // 1.5.
    const double drift = double(nowUs - periodsUs(frame - baseFrame, periodUs) - baseUs) / periodUs;
    if (!set || std::abs(drift) > kRestartDrift) {
        set = true;
        baseFrame = frame;
        baseUs = nowUs;
        // The old samples may stay: they are read again once 20 new ones have overwritten them
        // all.
        sampleCount = 0;
        return nowUs;
    }
    samples[std::size_t(sampleCount % std::int64_t(samples.size()))] = drift;
    ++sampleCount;
    if (sampleCount >= std::int64_t(samples.size())) {
        // Only the least late of the last frames counts: frames drawn late do not move the clock.
        const double least = *std::min_element(samples.begin(), samples.end());
        // A least drift of 1.7 gives step 1: the base frame goes back by one, so times come out
        // one period later. The samples drop by one as well, to 0.7 and up, or the next frame
        // would correct the same drift again.
        const int step = least > kStepDrift ? 1 : least < -kStepDrift ? -1 : 0;
        if (step != 0) {
            baseFrame -= step;
            for (double& sample : samples)
                sample -= step;
        }
    }
    return baseUs + periodsUs(frame - baseFrame, periodUs);
}

std::int64_t CaptureClock::stampOf(std::int64_t frame, std::int64_t momentUs, double periodUs)
{
    // Asked even when the moment wins below, so that the clock takes its sample of every stamped
    // frame. At a 20,000 us period, a clock time 4,000 us off is used and one 6,000 us off is not.
    const std::int64_t even = timeOf(frame, momentUs, periodUs);
    return double(std::abs(even - momentUs)) <= periodUs / 4 ? even : momentUs;
}

void CaptureFeed::noteFrame(std::int64_t frame, std::int64_t timeUs)
{
    // A ring by frame number: frame 20 goes to slot 4 and is overwritten by frame 36. The frame is
    // stored too, so a reader can tell which one the slot holds.
    stamps[std::size_t(std::max<std::int64_t>(frame, 0)) % stamps.size()] = {frame, timeUs};
}

std::int64_t CaptureFeed::pictureTime(std::int64_t frame, int age, std::int64_t timeUs, double periodUs) const
{
    const std::int64_t drawn = frame - age;
    const auto& stamp = stamps[std::size_t(std::max<std::int64_t>(drawn, 0)) % stamps.size()];
    // Frame 20 at age 2 looks for frame 18 in slot 2, and failing that goes back two periods from
    // `timeUs`. Unused slots read as frame 0 at time 0, so frame 0 never counts as noted.
    return stamp.first == drawn && drawn > 0 ? stamp.second : timeUs - std::int64_t(double(age) * periodUs);
}

// Also the key of a feed: requests that agree in all these parts share one feed and its
// read-backs.
std::string captureName(const ViewKind& view, int width, int height, CaptureFormat format, bool gpu)
{
    return "outputs:" + std::to_string(int(view.kind)) + ":" + view.name + ":" + std::to_string(view.number) + ":"
           + std::to_string(width) + "x" + std::to_string(height) + ":" + std::to_string(int(format))
           + (gpu ? ":s" : "");
}

CapturePath::CapturePath(CaptureHost* host, std::function<void(int delta)> multiviewUsers, QObject& gui)
    : host_(host), multiviewUsers_(std::move(multiviewUsers)), gui_(gui)
{
}

bool CapturePath::gpuSurfaces() const { return host_ && host_->gpuSurfaces(); }

// A session that has ended or is stopping counts as ready too, so that it does not hold up the
// others of its group.
bool CapturePath::requestReady(const CaptureRequest& request, std::int64_t now)
{
    const std::shared_ptr<enc::Session>& session = request.session;
    if (!session)
        return true;
    return session->isStarted() || session->isFinished() || session->isAborted() || session->isStopping()
           || now - request.requestedUs > kAttachAfterUs;
}

std::shared_ptr<CaptureTicket> CapturePath::request(const std::shared_ptr<enc::Session>& session,
                                                    const ViewKind& view, int width, int height,
                                                    CaptureFormat format, bool gpu)
{
    auto ticket = std::make_shared<CaptureTicket>();
    ticket->session_ = session;
    std::lock_guard lock(mutex_);
    // "pending" stands in for a feed name until attach() writes the real one; follow() tells the
    // two states apart by it.
    ticket->capture_ = "pending";
    requests_.push_back({ticket, session, view, width, height, format, gpu, syncGroup_, nowUs()});
    return ticket;
}

std::string CapturePath::captureOf(const CaptureTicket* ticket) const
{
    if (!ticket)
        return {};
    std::lock_guard lock(mutex_);
    return ticket->capture_;
}

// Moves a session to another view at the same size and format. A request still pending has its
// view rewritten in place and the answer is false; the next processRequests() then polls the new
// view for it.
bool CapturePath::follow(CaptureTicket& ticket, const ViewKind& view)
{
    const std::shared_ptr<enc::Session> session = ticket.session_.lock();
    CaptureFeed moved;
    {
        std::lock_guard lock(mutex_);
        if (ticket.capture_ == "pending") {
            for (CaptureRequest& request : requests_)
                if (request.ticket.get() == &ticket)
                    request.view = view;
            return false;
        }
        const auto feed = feeds_.find(ticket.capture_);
        if (feed == feeds_.end() || feed->second.view == view)
            return false;
        // A copy, because the render thread may erase the feed once the lock is released.
        moved = feed->second;
        const enc::Session* own = session.get();
        // Takes out expired sessions along with this one. A feed left without consumers or pending
        // requests is dropped by the next onFrame().
        std::erase_if(feed->second.consumers, [own](const std::weak_ptr<enc::Session>& consumer) {
            const std::shared_ptr<enc::Session> other = consumer.lock();
            return !other || other.get() == own;
        });
    }
    std::lock_guard lock(mutex_);
    attach(ticket, session, view, moved.width, moved.height, moved.format, moved.gpu);
    return true;
}

void CapturePath::setSyncGroup(int group)
{
    std::lock_guard lock(mutex_);
    syncGroup_ = group;
}

// One stop time for all. Holding the mutex keeps onFrame() out, so no picture reaches some of the
// sessions between the first stop and the last.
void CapturePath::stopTogether(const std::vector<std::shared_ptr<enc::Session>>& sessions, enc::SharedTake* take)
{
    std::lock_guard lock(mutex_);
    const std::int64_t at = nowUs();
    if (take)
        take->stop(at);
    for (const std::shared_ptr<enc::Session>& session : sessions)
        if (session)
            session->stop(at);
}

// The copies hold their sessions weakly, so a caller does not keep one alive.
std::vector<CaptureFeed> CapturePath::feeds() const
{
    std::lock_guard lock(mutex_);
    std::vector<CaptureFeed> copies;
    for (const auto& [name, feed] : feeds_)
        copies.push_back(feed);
    return copies;
}

// Render thread.
void CapturePath::onFrame(std::int64_t frame, double fps)
{
    std::lock_guard lock(mutex_);
    // Comes before the test for no feeds, since a request may create the first one.
    processRequests();
    if (feeds_.empty() || !host_)
        return;
    const double periodUs = 1e6 / std::max(fps, 1.0);
    // Pictures are stamped with the moment their frame shows (its plan was
    // made while the sound of that moment was mixed), not when drawing ended.
    const std::int64_t now = nowUs();
    std::int64_t moment = host_->frameMomentUs();
    // An unknown moment, or one ahead of the clock, falls back to now.
    if (moment <= 0 || moment > now)
        moment = now;
    for (auto it = feeds_.begin(); it != feeds_.end();) {
        CaptureFeed& feed = it->second;
        std::erase_if(feed.consumers, [](const std::weak_ptr<enc::Session>& consumer) {
            const std::shared_ptr<enc::Session> session = consumer.lock();
            return !session || session->isStopping();
        });
        // A feed without consumers stays while a waiting request counts on it.
        if (feed.consumers.empty() && feed.pending == 0) {
            host_->dropCapture(feed.name);
            if (feed.multiView)
                changeMultiviewUsers(-1);
            it = feeds_.erase(it);
            continue;
        }
        const std::int64_t frameTimeUs = feed.clock.stampOf(frame, moment, periodUs);
        // Noted before the captures are taken, so that a picture of age 0 finds its own frame's
        // stamp in deliver().
        feed.noteFrame(frame, frameTimeUs);
        int delivered = -1;
        if (feed.gpu)
            delivered = host_->takeCaptures(
                feed.name, feed.view, feed.width, feed.height, feed.format,
                [&](std::shared_ptr<void> surface, int age) {
                    deliver(feed, frame, frameTimeUs, periodUs, nullptr, std::move(surface), age);
                },
                frame);
        // Reached by feeds that are not GPU feeds, and by GPU feeds whose takeCaptures() returned
        // a negative count. A count of 0 does not fall back: it is a frame without a picture yet.
        if (delivered < 0)
            delivered = host_->drainCapture(
                feed.name, feed.view, feed.width, feed.height, feed.format,
                [&](std::vector<std::uint8_t>& pixels, int age) {
                    deliver(feed, frame, frameTimeUs, periodUs, &pixels, nullptr, age);
                },
                frame);
        if (delivered == 0)
            ++feed.missed;
        ++feed.ticks;
        ++it;
    }
}

// Render thread, under the mutex.
void CapturePath::deliver(CaptureFeed& feed, std::int64_t frame, std::int64_t frameTimeUs, double periodUs,
                          std::vector<std::uint8_t>* pixels, std::shared_ptr<void> gpu, int age)
{
    auto picture = std::make_shared<enc::CapturedFrame>();
    // Takes over the sink's buffer instead of copying it; the caller's vector gives up its
    // contents.
    if (pixels)
        picture->pixels = std::move(*pixels);
    picture->gpu = std::move(gpu);
    picture->width = feed.width;
    picture->height = feed.height;
    picture->format = feed.format;
    picture->pts = feed.pictureTime(frame, age, frameTimeUs, periodUs);
    // Const from here on, as every session of the feed gets this same picture.
    const std::shared_ptr<const enc::CapturedFrame> shared = std::move(picture);
    for (const std::weak_ptr<enc::Session>& consumer : feed.consumers)
        if (const std::shared_ptr<enc::Session> session = consumer.lock())
            session->pushVideo(shared);
}

// Under the mutex.
void CapturePath::processRequests()
{
    // The flag allows one more pass after a request was left waiting, so its pending count is
    // cleared even if the list is empty by now.
    if (requests_.empty() && !requestsWaiting_)
        return;
    // Counted afresh in each pass, so a request that was attached, dropped or moved to another
    // view leaves nothing behind.
    for (auto& [name, feed] : feeds_)
        feed.pending = 0;
    requestsWaiting_ = false;
    const std::int64_t now = nowUs();
    std::map<int, bool> groupReady;
    for (const CaptureRequest& request : requests_) {
        if (request.syncGroup == 0)
            continue;
        // A group also waits until each of its feeds delivers pictures, so
        // that every file of it starts with the same picture.
        const auto feed = feeds_.find(captureName(request.view, request.width, request.height, request.format,
                                                  request.gpu));
        // At least one tick brought a picture: 5 ticks with 5 missed is not delivering, 6 with 5
        // is.
        const bool delivering = feed != feeds_.end() && feed->second.ticks > feed->second.missed;
        const bool ready = (requestReady(request, now) && delivering) || now - request.requestedUs > kAttachAfterUs;
        // One request that is not ready holds back its whole group. The time limit runs per
        // request, so a late joiner can make earlier ones wait longer.
        auto [at, inserted] = groupReady.emplace(request.syncGroup, ready);
        if (!inserted)
            at->second = at->second && ready;
    }
    for (auto it = requests_.begin(); it != requests_.end();) {
        const std::shared_ptr<enc::Session> session = it->session;
        if (!session || session->isStopping()) {
            it = requests_.erase(it);
            continue;
        }
        const bool ready = it->syncGroup != 0 ? groupReady[it->syncGroup] : requestReady(*it, now);
        // For a group this polling is also what lets its feeds start delivering; without it the
        // group would sit out the time limit.
        if (!ready) {
            // Polled from now on, so read-backs are flowing when the session starts.
            ++feedFor(it->view, it->width, it->height, it->format, it->gpu).pending;
            requestsWaiting_ = true;
            ++it;
            continue;
        }
        attach(*it->ticket, session, it->view, it->width, it->height, it->format, it->gpu);
        it = requests_.erase(it);
    }
}

// Under the mutex.
void CapturePath::attach(CaptureTicket& ticket, const std::shared_ptr<enc::Session>& session, const ViewKind& view,
                         int width, int height, CaptureFormat format, bool gpu)
{
    CaptureFeed& feed = feedFor(view, width, height, format, gpu);
    // Held weakly: once the request is erased, the feed no longer keeps the session alive.
    feed.consumers.push_back(session);
    ticket.capture_ = feed.name;
}

// Under the mutex.
CaptureFeed& CapturePath::feedFor(const ViewKind& view, int width, int height, CaptureFormat format, bool gpu)
{
    const std::string name = captureName(view, width, height, format, gpu);
    CaptureFeed& feed = feeds_[name];
    // An empty name marks an entry the lookup just created. An existing feed keeps its clock and
    // stamps, so a later session joins the same timeline.
    if (feed.name.empty()) {
        feed.name = name;
        feed.view = view;
        feed.width = width;
        feed.height = height;
        feed.format = format;
        feed.gpu = gpu;
        feed.multiView = view.kind == ViewKind::Multiview;
        // Counted once per feed, not per session; onFrame() takes it back when it drops the feed.
        if (feed.multiView)
            changeMultiviewUsers(+1);
    }
    return feed;
}

void CapturePath::changeMultiviewUsers(int delta)
{
    if (!multiviewUsers_)
        return;
    // Callers hold the mutex, often on the render thread. Queued, the callback runs later from the
    // event loop of gui_'s thread, outside this lock.
    QMetaObject::invokeMethod(
        &gui_, [users = multiviewUsers_, delta] { users(delta); }, Qt::QueuedConnection);
}

}  // namespace kvn
