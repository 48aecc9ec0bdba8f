#include "meetings/zoom/zoom_source.h"

#include "audio/audio_ring.h"
#include "meetings/zoom/zoom_cards.h"

#include <chrono>
#include <cmath>
#include <vector>

namespace kvn::zoom {

namespace {

// Rates a measured one snaps to, tried in this order; a later one wins
// only when strictly nearer.
constexpr double kStandardRates[] = {15, 23.976, 24, 25, 29.97, 30, 50, 59.94, 60};
constexpr double kSnapTolerance = 0.04;
constexpr std::size_t kLeastArrivals = 20;
constexpr std::int64_t kArrivalWindowMs = 2000;
constexpr std::int64_t kRateReportGapMs = 1000;

constexpr int kStartWidth = 1280;
constexpr int kStartHeight = 720;
constexpr double kDefaultRate = 30;

// A ring with less than 10 ms waiting is topped up to 40 ms before a block.
constexpr std::uint64_t kLowWater = 480;
constexpr std::uint64_t kPrefill = 1920;

std::int64_t steadyMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// 1920 stereo frames of silence, made once.
const float* silence()
{
    static const std::vector<float> block(kPrefill * 2, 0.0f);
    return block.data();
}

// The slot `stream` is bound to, or null (GUI or reader thread, under the lock).
SourceSlot* boundSlot(std::uint32_t stream, std::uint32_t SourceSlot::*which)
{
    const auto mapped = streamInputs().find(stream);
    if (mapped == streamInputs().end())
        return nullptr;
    const auto slot = sourceSlots().find(mapped->second);
    if (slot == sourceSlots().end() || slot->second.*which != stream)
        return nullptr;
    return &slot->second;
}

// Unmaps `stream` when it still maps to `key` (another input may have taken it over).
void unmap(std::uint32_t stream, const std::string& key)
{
    const auto mapped = streamInputs().find(stream);
    if (stream != 0 && mapped != streamInputs().end() && mapped->second == key)
        streamInputs().erase(mapped);
}

void rebind(SourceSlot& slot, const std::string& key, std::uint32_t SourceSlot::*which,
            std::uint64_t SourceSlot::*counter, std::uint32_t stream)
{
    if (slot.*which == stream)
        return;
    unmap(slot.*which, key);
    slot.*which = stream;
    if (stream != 0) {
        streamInputs()[stream] = key;
        slot.*counter = 0;
    }
}

}  // namespace

std::mutex& slotMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::map<std::string, SourceSlot>& sourceSlots()
{
    static std::map<std::string, SourceSlot> slots;
    return slots;
}

std::map<std::uint32_t, std::string>& streamInputs()
{
    static std::map<std::uint32_t, std::string> streams;
    return streams;
}

double snapRate(double measured)
{
    double best = 0;
    for (const double candidate : kStandardRates) {
        if (std::abs(measured - candidate) / candidate >= kSnapTolerance)
            continue;
        if (best == 0 || std::abs(measured - candidate) < std::abs(measured - best))
            best = candidate;
    }
    return best != 0 ? best : std::round(measured);
}

double arrivalRate(const std::deque<std::int64_t>& arrivals, std::int64_t nowMs)
{
    if (arrivals.size() < kLeastArrivals || arrivals.front() >= nowMs)
        return 0;
    const double m = double(arrivals.size() - 1) * 1000.0 / double(nowMs - arrivals.front());
    return m > 0 ? snapRate(m) : 0;
}

ZoomSource::ZoomSource(const InputState& input) : Source(input)
{
    std::atomic_store(&audio, std::make_shared<AudioRing>(2, kRingFrames));
    QImage picture;
    {
        std::lock_guard lock(slotMutex());
        picture = sourceSlots()[id].picture;
    }
    // The source joins its slot at start, so nothing else delivers yet.
    deliverImage(picture.isNull() ? makeCard(QString(), QStringLiteral("Not connected"), true) : picture);
}

ZoomSource::~ZoomSource()
{
    {
        std::lock_guard lock(slotMutex());
        const auto slot = sourceSlots().find(id);
        if (slot != sourceSlots().end() && slot->second.source == this)
            slot->second.source = nullptr;
    }
    arrivals_.clear();
}

void ZoomSource::start()
{
    std::lock_guard lock(slotMutex());
    sourceSlots()[id].source = this;
    SourceInfo info;
    info.width = kStartWidth;
    info.height = kStartHeight;
    info.fps = kDefaultRate;
    report(info);
}

void ZoomSource::sendReport(int width, int height)
{
    SourceInfo info;
    info.width = width;
    info.height = height;
    info.fps = rate_ > 0 ? rate_ : kDefaultRate;
    report(info);
}

void ZoomSource::showFrame(FramePtr frame) { showFrameAt(std::move(frame), steadyMs()); }

void ZoomSource::showFrameAt(FramePtr frame, std::int64_t nowMs)
{
    if (!frame)
        return;
    const int width = frame->width;
    const int height = frame->height;
    const bool sizeChanged = width != lastWidth_ || height != lastHeight_;
    deliver(std::move(frame));
    arrivals_.push_back(nowMs);
    while (arrivals_.size() > 2 && nowMs - arrivals_.front() > kArrivalWindowMs)
        arrivals_.pop_front();
    const double measured = arrivalRate(arrivals_, nowMs);
    const bool rateMoved =
        measured > 0 && std::abs(measured - rate_) > 0.01 && nowMs - lastReportMs_ > kRateReportGapMs;
    if (!sizeChanged && !rateMoved)
        return;
    lastWidth_ = width;
    lastHeight_ = height;
    if (measured > 0)
        rate_ = measured;
    lastReportMs_ = nowMs;
    sendReport(width, height);
}

void ZoomSource::showCard(const QImage& image)
{
    deliverImage(image);
    arrivals_.clear();
    if (image.width() == lastWidth_ && image.height() == lastHeight_)
        return;
    lastWidth_ = image.width();
    lastHeight_ = image.height();
    rate_ = 0;
    sendReport(lastWidth_, lastHeight_);
}

void bindStreams(const std::string& inputKey, std::uint32_t videoStream, std::uint32_t audioStream)
{
    std::lock_guard lock(slotMutex());
    SourceSlot& slot = sourceSlots()[inputKey];
    rebind(slot, inputKey, &SourceSlot::videoStream, &SourceSlot::videoFrames, videoStream);
    rebind(slot, inputKey, &SourceSlot::audioStream, &SourceSlot::audioFrames, audioStream);
}

void pushVideo(std::uint32_t stream, FramePtr frame)
{
    std::lock_guard lock(slotMutex());
    SourceSlot* slot = boundSlot(stream, &SourceSlot::videoStream);
    if (!slot)
        return;
    ++slot->videoFrames;
    if (slot->source)
        slot->source->showFrame(std::move(frame));
}

void pushAudio(std::uint32_t stream, const float* samples, std::uint64_t frames)
{
    std::lock_guard lock(slotMutex());
    SourceSlot* slot = boundSlot(stream, &SourceSlot::audioStream);
    if (!slot)
        return;
    slot->audioFrames += frames;
    if (!slot->source)
        return;
    const std::shared_ptr<AudioRing> ring = std::atomic_load(&slot->source->audio);
    if (!ring)
        return;
    const std::uint64_t waiting = ring->available();
    if (waiting < kLowWater)
        ring->write(silence(), kPrefill - waiting);
    ring->write(samples, frames);
}

void setCard(const std::string& inputKey, const QImage& image)
{
    std::lock_guard lock(slotMutex());
    SourceSlot& slot = sourceSlots()[inputKey];
    slot.picture = image;
    if (slot.source)
        slot.source->showCard(image);
}

void forgetInput(const std::string& inputKey)
{
    std::lock_guard lock(slotMutex());
    const auto slot = sourceSlots().find(inputKey);
    if (slot == sourceSlots().end())
        return;
    unmap(slot->second.videoStream, inputKey);
    unmap(slot->second.audioStream, inputKey);
    if (!slot->second.source) {
        sourceSlots().erase(slot);
        return;
    }
    slot->second.videoStream = 0;
    slot->second.audioStream = 0;
}

std::uint64_t videoFramesOf(const std::string& inputKey)
{
    std::lock_guard lock(slotMutex());
    const auto slot = sourceSlots().find(inputKey);
    return slot == sourceSlots().end() ? 0 : slot->second.videoFrames;
}

std::uint64_t audioFramesOf(const std::string& inputKey)
{
    std::lock_guard lock(slotMutex());
    const auto slot = sourceSlots().find(inputKey);
    return slot == sourceSlots().end() ? 0 : slot->second.audioFrames;
}

}  // namespace kvn::zoom
