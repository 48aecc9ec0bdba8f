// The capture path: once a frame, on the render thread, waiting sessions are
// attached to capture feeds, every feed is polled for the compositor's
// read-backs, and each picture is stamped on the feed's clock and pushed to
// the feed's sessions. Sessions asking for the same view, size, format and
// GPU choice share one feed, so one read-back serves them all.
#include "outputs/capture_host.h"
#include "outputs/clock.h"
#include "outputs/encoder/session.h"
#include "outputs/outputs.h"

#include <QMetaObject>
#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace kvn {

namespace {

constexpr double kRestartDrift = 4.5;  // frames
constexpr double kStepDrift = 1.5;
constexpr std::int64_t kAttachAfterUs = 2'000'000;

std::int64_t periodsUs(std::int64_t frames, double periodUs) { return std::int64_t(double(frames) * periodUs); }

}  // namespace

std::int64_t CaptureClock::timeOf(std::int64_t frame, std::int64_t nowUs, double periodUs)
{
    const double drift = double(nowUs - periodsUs(frame - baseFrame, periodUs) - baseUs) / periodUs;
    if (!set || std::abs(drift) > kRestartDrift) {
        set = true;
        baseFrame = frame;
        baseUs = nowUs;
        sampleCount = 0;
        return nowUs;
    }
    samples[std::size_t(sampleCount % std::int64_t(samples.size()))] = drift;
    ++sampleCount;
    if (sampleCount >= std::int64_t(samples.size())) {
        // Only the least late of the last frames counts: frames drawn late do not move the clock.
        const double least = *std::min_element(samples.begin(), samples.end());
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
    const std::int64_t even = timeOf(frame, momentUs, periodUs);
    return double(std::abs(even - momentUs)) <= periodUs / 4 ? even : momentUs;
}

bool Outputs::requestReady(const CaptureRequest& request, std::int64_t now)
{
    const std::shared_ptr<enc::Session>& session = request.entry ? request.entry->session : nullptr;
    if (!session)
        return true;
    return session->isStarted() || session->isFinished() || session->isAborted() || session->isStopping()
           || now - request.requestedUs > kAttachAfterUs;
}

std::string captureName(const ViewKind& view, int width, int height, CaptureFormat format, bool gpu)
{
    return "outputs:" + std::to_string(int(view.kind)) + ":" + view.name + ":" + std::to_string(view.number) + ":"
           + std::to_string(width) + "x" + std::to_string(height) + ":" + std::to_string(int(format))
           + (gpu ? ":s" : "");
}

// Render thread.
void Outputs::onFrame(std::int64_t frame, double fps)
{
    std::lock_guard lock(captureMutex_);
    processCaptureRequests();
    if (feeds_.empty() || !services_.captures)
        return;
    const double periodUs = 1e6 / std::max(fps, 1.0);
    // Pictures are stamped with the moment their frame shows (its plan was
    // made while the sound of that moment was mixed), not when drawing ended.
    const std::int64_t now = nowUs();
    std::int64_t moment = services_.captures->frameMomentUs();
    if (moment <= 0 || moment > now)
        moment = now;
    for (auto it = feeds_.begin(); it != feeds_.end();) {
        CaptureFeed& feed = it->second;
        std::erase_if(feed.consumers, [](const std::weak_ptr<enc::Session>& consumer) {
            const std::shared_ptr<enc::Session> session = consumer.lock();
            return !session || session->isStopping();
        });
        if (feed.consumers.empty() && feed.pending == 0) {
            services_.captures->dropCapture(feed.name);
            if (feed.multiView)
                changeMultiviewUsers(-1, true);
            it = feeds_.erase(it);
            continue;
        }
        const std::int64_t frameTimeUs = feed.clock.stampOf(frame, moment, periodUs);
        int delivered = -1;
        if (feed.gpu)
            delivered = services_.captures->takeCaptures(
                feed.name, feed.view, feed.width, feed.height, feed.format,
                [&](std::shared_ptr<void> surface, int age) {
                    deliverFrame(feed, frameTimeUs, periodUs, nullptr, std::move(surface), age);
                },
                frame);
        if (delivered < 0)
            delivered = services_.captures->drainCapture(
                feed.name, feed.view, feed.width, feed.height, feed.format,
                [&](std::vector<std::uint8_t>& pixels, int age) {
                    deliverFrame(feed, frameTimeUs, periodUs, &pixels, nullptr, age);
                },
                frame);
        if (delivered == 0)
            ++feed.missed;
        ++feed.ticks;
        ++it;
    }
}

// Render thread, under captureMutex_.
void Outputs::deliverFrame(CaptureFeed& feed, std::int64_t frameTimeUs, double periodUs,
                           std::vector<std::uint8_t>* pixels, std::shared_ptr<void> gpu, int age)
{
    auto picture = std::make_shared<enc::CapturedFrame>();
    if (pixels)
        picture->pixels = std::move(*pixels);
    picture->gpu = std::move(gpu);
    picture->width = feed.width;
    picture->height = feed.height;
    picture->format = feed.format;
    picture->pts = frameTimeUs - std::int64_t(double(age) * periodUs);
    const std::shared_ptr<const enc::CapturedFrame> shared = std::move(picture);
    for (const std::weak_ptr<enc::Session>& consumer : feed.consumers)
        if (const std::shared_ptr<enc::Session> session = consumer.lock())
            session->pushVideo(shared);
}

// Under captureMutex_.
void Outputs::processCaptureRequests()
{
    if (requests_.empty() && !requestsWaiting_)
        return;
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
        const bool delivering = feed != feeds_.end() && feed->second.ticks > feed->second.missed;
        const bool ready = (requestReady(request, now) && delivering) || now - request.requestedUs > kAttachAfterUs;
        auto [at, inserted] = groupReady.emplace(request.syncGroup, ready);
        if (!inserted)
            at->second = at->second && ready;
    }
    for (auto it = requests_.begin(); it != requests_.end();) {
        const std::shared_ptr<enc::Session> session = it->entry->session;
        if (!session || session->isStopping()) {
            it = requests_.erase(it);
            continue;
        }
        const bool ready = it->syncGroup != 0 ? groupReady[it->syncGroup] : requestReady(*it, now);
        if (!ready) {
            // Polled from now on, so read-backs are flowing when the session starts.
            ++feedFor(it->view, it->width, it->height, it->format, it->gpu, true).pending;
            requestsWaiting_ = true;
            ++it;
            continue;
        }
        attachCapture(*it->entry, session, *it);
        it = requests_.erase(it);
    }
}

// Under captureMutex_.
void Outputs::attachCapture(Entry& entry, const std::shared_ptr<enc::Session>& session, const CaptureRequest& request)
{
    CaptureFeed& feed = feedFor(request.view, request.width, request.height, request.format, request.gpu, true);
    feed.consumers.push_back(session);
    entry.capture = feed.name;
}

// Under captureMutex_.
CaptureFeed& Outputs::feedFor(const ViewKind& view, int width, int height, CaptureFormat format, bool gpu,
                              bool fromRenderThread)
{
    const std::string name = captureName(view, width, height, format, gpu);
    CaptureFeed& feed = feeds_[name];
    if (feed.name.empty()) {
        feed.name = name;
        feed.view = view;
        feed.width = width;
        feed.height = height;
        feed.format = format;
        feed.gpu = gpu;
        feed.multiView = view.kind == ViewKind::Multiview;
        if (feed.multiView)
            changeMultiviewUsers(+1, fromRenderThread);
    }
    return feed;
}

void Outputs::changeMultiviewUsers(int delta, bool fromRenderThread)
{
    if (!services_.multiviewUsers)
        return;
    if (!fromRenderThread) {
        services_.multiviewUsers(delta);
        return;
    }
    QMetaObject::invokeMethod(
        this, [this, delta] { services_.multiviewUsers(delta); }, Qt::QueuedConnection);
}

void Outputs::setSyncGroup(int group)
{
    std::lock_guard lock(captureMutex_);
    syncGroup_ = group;
}

std::vector<CaptureFeed> Outputs::feeds() const
{
    std::lock_guard lock(captureMutex_);
    std::vector<CaptureFeed> copies;
    for (const auto& [name, feed] : feeds_)
        copies.push_back(feed);
    return copies;
}

std::string Outputs::captureOf(const Entry& entry) const
{
    std::lock_guard lock(captureMutex_);
    return entry.capture;
}

}  // namespace kvn
