#include "meetings/call/guest_source.h"

#include "audio/audio_ring.h"
#include "model/input_state.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <vector>

namespace kvn::call {

namespace {

constexpr int kRingFrames = 48000;
constexpr std::uint64_t kLowWater = 480;     // 10 ms
constexpr std::uint64_t kPrefill = 1920;     // 40 ms
constexpr std::int64_t kRateWindowMs = 2000;
constexpr std::size_t kRateSamples = 20;
constexpr double kStandardRates[] = {23.976, 24, 25, 29.97, 30, 48, 50, 59.94, 60};

struct GuestEntry {
    GuestSource* source = nullptr;
    std::uint64_t sessionId = 0;
    std::int64_t pictures = 0;
    std::int64_t audioFrames = 0;
};

struct Registry {
    std::mutex mutex;
    std::map<std::string, GuestEntry> entries;
};

Registry& registry()
{
    static auto* instance = new Registry;  // never destroyed before exit
    return *instance;
}

std::int64_t steadyMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

const float* silence()
{
    static const std::vector<float> zeros(kPrefill * 2, 0.0f);
    return zeros.data();
}

}  // namespace

FramePtr guestPlaceholder()
{
    static const FramePtr picture = [] {
        std::shared_ptr<VideoFrame> frame = VideoFrame::allocate(Nv12, 1280, 720);
        std::memset(frame->planes[0], 16, static_cast<std::size_t>(frame->strides[0]) * 720);
        std::memset(frame->planes[1], 128, static_cast<std::size_t>(frame->strides[1]) * 360);
        frame->colourSpace = 709;
        frame->fullRange = false;
        return FramePtr(frame);
    }();
    return picture;
}

GuestFormat configuredGuestFormat(const InputState& input)
{
    GuestFormat format;
    if (!input.source.call)
        return format;
    int width = 0, height = 0;
    char tail = 0;
    const std::string& resolution = input.source.call->guestResolution;
    if (std::sscanf(resolution.c_str(), "%dx%d%c", &width, &height, &tail) >= 2 && width > 0 && height > 0) {
        format.width = width;
        format.height = height;
    }
    if (input.source.call->guestFps > 0)
        format.fps = input.source.call->guestFps;
    return format;
}

double snapFrameRate(double measured)
{
    double best = 0, bestDistance = 0.04;
    for (const double rate : kStandardRates) {
        const double distance = std::abs(measured - rate) / rate;
        if (distance < bestDistance) {
            best = rate;
            bestDistance = distance;
        }
    }
    return best > 0 ? best : std::round(measured);
}

GuestSource::GuestSource(const InputState& input) : Source(input)
{
    const GuestFormat format = configuredGuestFormat(input);
    configuredWidth_ = format.width;
    configuredHeight_ = format.height;
    configuredRate_ = format.fps;
    if (!std::atomic_load(&audio))
        ensureAudioRing(2, kRingFrames);
    deliver(guestPlaceholder());
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    r.entries[id].source = this;
}

GuestSource::~GuestSource()
{
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    const auto found = r.entries.find(id);
    if (found != r.entries.end() && found->second.source == this) {
        found->second.source = nullptr;
        if (found->second.sessionId == 0)
            r.entries.erase(found);
    }
    arrivals_.clear();
}

void GuestSource::start()
{
    std::lock_guard lock(registry().mutex);
    if (!hasGuestVideo_)
        reportConfigured();
}

void GuestSource::apply(const InputState& input)
{
    const GuestFormat format = configuredGuestFormat(input);
    std::lock_guard lock(registry().mutex);
    if (format.width == configuredWidth_ && format.height == configuredHeight_ && format.fps == configuredRate_)
        return;
    configuredWidth_ = format.width;
    configuredHeight_ = format.height;
    configuredRate_ = format.fps;
    if (!hasGuestVideo_)
        reportConfigured();
}

std::shared_ptr<AudioRing> GuestSource::ring() const { return std::atomic_load(&audio); }

void GuestSource::reportFormat(int width, int height, double fps)
{
    SourceInfo info;
    info.width = width;
    info.height = height;
    info.fps = fps;
    report(info);
}

void GuestSource::reportConfigured()
{
    reportedWidth_ = configuredWidth_;
    reportedHeight_ = configuredHeight_;
    reportedRate_ = configuredRate_;
    reportFormat(configuredWidth_, configuredHeight_, configuredRate_);
}

void GuestSource::showPlaceholder()
{
    deliver(guestPlaceholder());
    hasGuestVideo_ = false;
    arrivals_.clear();
    reportConfigured();
}

void GuestSource::takePicture(const FramePtr& picture, std::int64_t nowMs)
{
    if (!picture)
        return;
    if (!hasGuestVideo_) {
        hasGuestVideo_ = true;
        reportedRate_ = 0;
    }
    const bool sizeChanged = picture->width != reportedWidth_ || picture->height != reportedHeight_;
    deliver(picture);
    arrivals_.push_back(nowMs);
    while (arrivals_.size() > 2 && nowMs - arrivals_.front() > kRateWindowMs)
        arrivals_.pop_front();
    double rate = 0;
    if (arrivals_.size() >= kRateSamples && arrivals_.front() < nowMs) {
        const double measured = (arrivals_.size() - 1) * 1000.0 / static_cast<double>(nowMs - arrivals_.front());
        if (measured > 0)
            rate = snapFrameRate(measured);
    }
    const bool rateChanged = rate > 0 && std::abs(rate - reportedRate_) > 0.01 && nowMs - lastReportMs_ > 1000;
    if (!sizeChanged && !rateChanged)
        return;
    reportedWidth_ = picture->width;
    reportedHeight_ = picture->height;
    if (rate > 0)
        reportedRate_ = rate;
    lastReportMs_ = nowMs;
    reportFormat(picture->width, picture->height, reportedRate_ > 0 ? reportedRate_ : configuredRate_);
}

void bindGuestInput(const std::string& key, std::uint64_t sessionId, bool keepPicture)
{
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    GuestEntry& entry = r.entries[key];
    if (sessionId != 0) {
        entry.sessionId = sessionId;
        entry.pictures = 0;
        entry.audioFrames = 0;
        return;
    }
    entry.sessionId = 0;
    if (keepPicture)
        return;
    if (entry.source)
        entry.source->showPlaceholder();
    else
        r.entries.erase(key);
}

void deliverGuestPictureAt(const std::string& key, std::uint64_t sessionId, FramePtr picture, std::int64_t nowMs)
{
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    const auto found = r.entries.find(key);
    if (found == r.entries.end() || found->second.sessionId == 0 || found->second.sessionId != sessionId)
        return;
    ++found->second.pictures;
    if (found->second.source)
        found->second.source->takePicture(picture, nowMs);
}

void deliverGuestPicture(const std::string& key, std::uint64_t sessionId, FramePtr picture)
{
    deliverGuestPictureAt(key, sessionId, std::move(picture), steadyMs());
}

void writeGuestAudio(const std::string& key, std::uint64_t sessionId, const float* samples, int frames)
{
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    const auto found = r.entries.find(key);
    if (found == r.entries.end() || found->second.sessionId == 0 || found->second.sessionId != sessionId ||
        frames <= 0)
        return;
    found->second.audioFrames += frames;
    if (!found->second.source)
        return;
    const std::shared_ptr<AudioRing> ring = found->second.source->ring();
    if (!ring)
        return;
    const std::uint64_t held = ring->available();
    if (held < kLowWater)
        ring->write(silence(), kPrefill - held);
    ring->write(samples, static_cast<std::uint64_t>(frames));
}

void guestCounters(const std::string& key, std::int64_t* pictures, std::int64_t* audioFrames)
{
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    const auto found = r.entries.find(key);
    *pictures = found == r.entries.end() ? 0 : found->second.pictures;
    *audioFrames = found == r.entries.end() ? 0 : found->second.audioFrames;
}

std::uint64_t boundGuestSession(const std::string& key)
{
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    const auto found = r.entries.find(key);
    return found == r.entries.end() ? 0 : found->second.sessionId;
}

}  // namespace kvn::call
