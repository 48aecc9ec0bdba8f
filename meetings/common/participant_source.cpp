// The source a meeting feeds: the picture hand-off, the signal reports and
// the measured rate, the sound ring. One implementation for every service.
#include "meetings/common/participant_source.h"

#include "audio/audio_ring.h"

#include <cmath>
#include <vector>

namespace kvn::meeting {

namespace {

constexpr double kStandardRates[] = {15, 23.976, 24, 25, 29.97, 30, 48, 50, 59.94, 60};
constexpr double kSnapTolerance = 0.04;
// Twenty arrivals span 19 gaps; within the 2000 ms window that takes about 9.5 pictures a second,
// so a slower stream is never measured and keeps the rate reported before.
constexpr std::size_t kLeastArrivals = 20;
constexpr std::int64_t kArrivalWindowMs = 2000;
constexpr std::int64_t kRateReportGapMs = 1000;
// A ring with less than 10 ms waiting is topped up to 40 ms before a block.
constexpr std::uint64_t kLowWater = 480;
constexpr std::uint64_t kPrefill = 1920;

// One zeroed stereo block shared by all sources; its kPrefill frames are the most a top-up writes.
const float* silence()
{
    static const std::vector<float> block(kPrefill * 2, 0.0f);
    return block.data();
}

}  // namespace

double snapRate(double measured)
{
    double best = 0;
    // The tolerance is relative to the standard rate. For 24.5, 23.976 is taken first, 24 replaces
    // it (0.5 off against 0.524), and 25, also 0.5 off, does not.
    for (const double rate : kStandardRates)
        if (std::abs(measured - rate) / rate < kSnapTolerance &&
            (best == 0 || std::abs(measured - rate) < std::abs(measured - best)))
            best = rate;
    return best != 0 ? best : std::round(measured);
}

ParticipantSource::ParticipantSource(const InputState& input, Format start) : Source(input), start_(start)
{
    // The ring pointer is read and set atomically here and in pushMeetingAudio, which may run on
    // another thread.
    if (!std::atomic_load(&audio))
        std::atomic_store(&audio, std::make_shared<AudioRing>(2, kParticipantRingFrames));
}

ParticipantSource::~ParticipantSource() { arrivals_.clear(); }

void ParticipantSource::start() { reportStart(); }

void ParticipantSource::reportStart()
{
    reportedWidth_ = start_.width;
    reportedHeight_ = start_.height;
    // With no measured rate, sendReport falls back to the start format's.
    rate_ = 0;
    sendReport(start_.width, start_.height);
}

void ParticipantSource::showStill(FramePtr still)
{
    deliver(std::move(still));
    // Forgetting the arrivals keeps the time the still was shown out of the next measured rate.
    arrivals_.clear();
    reportStart();
}

void ParticipantSource::sendReport(int width, int height)
{
    SourceInfo info;
    info.width = width;
    info.height = height;
    info.fps = rate_ > 0 ? rate_ : start_.fps;
    report(info);
}

void ParticipantSource::showFrame(FramePtr picture, std::int64_t nowMs)
{
    if (!picture)
        return;
    if (nowMs < 0)
        nowMs = Source::steadyUs() / 1000;
    // Read before the picture is moved away by deliver.
    const int width = picture->width;
    const int height = picture->height;
    const bool sizeChanged = width != reportedWidth_ || height != reportedHeight_;
    deliver(std::move(picture));
    arrivals_.push_back(nowMs);
    while (arrivals_.size() > 2 && nowMs - arrivals_.front() > kArrivalWindowMs)
        arrivals_.pop_front();
    double measured = 0;
    // The rate counts gaps, not pictures: 31 arrivals over 1000 ms give 30. Requiring the first
    // arrival to be earlier than this one avoids a division by zero when a burst shares one
    // millisecond.
    if (arrivals_.size() >= kLeastArrivals && arrivals_.front() < nowMs)
        measured = snapRate(double(arrivals_.size() - 1) * 1000.0 / double(nowMs - arrivals_.front()));
    // A size change is reported at once; a rate change waits until more than a second after the
    // last report made here.
    const bool rateMoved =
        measured > 0 && std::abs(measured - rate_) > 0.01 && nowMs - lastReportMs_ > kRateReportGapMs;
    if (!sizeChanged && !rateMoved)
        return;
    reportedWidth_ = width;
    reportedHeight_ = height;
    if (measured > 0)
        rate_ = measured;
    lastReportMs_ = nowMs;
    sendReport(width, height);
}

void ParticipantSource::showCard(const QImage& card)
{
    deliverImage(card);
    arrivals_.clear();
    // A card of the size already reported sends nothing and keeps the measured rate.
    if (card.width() == reportedWidth_ && card.height() == reportedHeight_)
        return;
    reportedWidth_ = card.width();
    reportedHeight_ = card.height();
    rate_ = 0;
    sendReport(reportedWidth_, reportedHeight_);
}

void ParticipantSource::pushMeetingAudio(const float* samples, std::size_t frames)
{
    // The local pointer keeps the ring alive through both writes.
    const std::shared_ptr<AudioRing> ring = std::atomic_load(&audio);
    if (!ring)
        return;
    // With 100 frames waiting, 1820 of silence go in first, so the new sound starts 40 ms deep;
    // with 480 or more nothing is added.
    const std::uint64_t waiting = ring->available();
    if (waiting < kLowWater)
        ring->write(silence(), kPrefill - waiting);
    ring->write(samples, frames);
}

}  // namespace kvn::meeting
